#include "LLPELKDRV.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <type_traits>

namespace LLPELKDRV {

TGetNumCards GetNumCards = nullptr;
TEntryPoint QueryCardInfo = nullptr;
TEntryPoint QueryBARBase = nullptr;
TEntryPoint WaitForIRQ = nullptr;
TEntryPoint COSWaitForIRQ = nullptr;
TEntryPoint WDGHandleIRQ = nullptr;
TEntryPoint AbortRequest = nullptr;
TEntryPoint CloseCard = nullptr;
TEntryPoint WDGInit = nullptr;
TEntryPoint WDGSetTimeout = nullptr;
TEntryPoint WDGSetResetDuration = nullptr;
TEntryPoint WDGPet = nullptr;
TEntryPoint WDGReadTemp = nullptr;
TEntryPoint WDGReadStatus = nullptr;
TEntryPoint WDGStart = nullptr;
TEntryPoint WDGStop = nullptr;
TEntryPoint EmergencyReboot = nullptr;
TEntryPoint InPortB = nullptr;
TEntryPoint OutPortB = nullptr;
TEntryPoint InPort = nullptr;
TEntryPoint OutPort = nullptr;
TEntryPoint InPortL = nullptr;
TEntryPoint OutPortL = nullptr;
TEntryPoint InPortDWord = nullptr;
TEntryPoint OutPortDWord = nullptr;
TEntryPoint RelInPortB = nullptr;
TEntryPoint RelOutPortB = nullptr;
TEntryPoint RelInPort = nullptr;
TEntryPoint RelOutPort = nullptr;
TEntryPoint RelInPortL = nullptr;
TEntryPoint RelOutPortL = nullptr;
TEntryPoint RelInPortDWord = nullptr;
TEntryPoint RelOutPortDWord = nullptr;

namespace {

bool driverBound = false;

#ifdef _WIN32
using LibraryHandle = HMODULE;

// The default folders leave out the current folder, where a planted library would otherwise be found.
LibraryHandle LoadDriverLibrary()
{
    return LoadLibraryExW(L"PELKDRV.dll", nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

TEntryPoint LookUp(LibraryHandle library, const char *name)
{
    return reinterpret_cast<TEntryPoint>(GetProcAddress(library, name));
}
#else
using LibraryHandle = void *;

// A name without a slash is searched for in the usual library folders, not in the current folder.
LibraryHandle LoadDriverLibrary()
{
    return dlopen("libPELKDRV.so", RTLD_NOW | RTLD_LOCAL);
}

TEntryPoint LookUp(LibraryHandle library, const char *name)
{
    return reinterpret_cast<TEntryPoint>(dlsym(library, name));
}
#endif

} // namespace

void BindDriver()
{
    if (driverBound)
        return;
    // The handle is deliberately never closed: the resolved references stay in use for the rest of the run.
    const LibraryHandle library = LoadDriverLibrary();
    if (!library)
        return;

    bool complete = true;
    auto resolve = [&](const char *name, auto &reference) {
        reference = reinterpret_cast<std::remove_reference_t<decltype(reference)>>(LookUp(library, name));
        complete = complete && reference != nullptr;
    };
    resolve("GetNumCards", GetNumCards);
    resolve("QueryCardInfo", QueryCardInfo);
    resolve("QueryBARBase", QueryBARBase);
    resolve("WaitForIRQ", WaitForIRQ);
    resolve("COSWaitForIRQ", COSWaitForIRQ);
    resolve("WDGHandleIRQ", WDGHandleIRQ);
    resolve("AbortRequest", AbortRequest);
    resolve("CloseCard", CloseCard);
    resolve("WDGInit", WDGInit);
    resolve("WDGSetTimeout", WDGSetTimeout);
    resolve("WDGSetResetDuration", WDGSetResetDuration);
    resolve("WDGPet", WDGPet);
    resolve("WDGReadTemp", WDGReadTemp);
    resolve("WDGReadStatus", WDGReadStatus);
    resolve("WDGStart", WDGStart);
    resolve("WDGStop", WDGStop);
    resolve("EmergencyReboot", EmergencyReboot);
    resolve("InPortB", InPortB);
    resolve("OutPortB", OutPortB);
    resolve("InPort", InPort);
    resolve("OutPort", OutPort);
    resolve("InPortL", InPortL);
    resolve("OutPortL", OutPortL);
    resolve("InPortDWord", InPortDWord);
    resolve("OutPortDWord", OutPortDWord);
    resolve("RelInPortB", RelInPortB);
    resolve("RelOutPortB", RelOutPortB);
    resolve("RelInPort", RelInPort);
    resolve("RelOutPort", RelOutPort);
    resolve("RelInPortL", RelInPortL);
    resolve("RelOutPortL", RelOutPortL);
    resolve("RelInPortDWord", RelInPortDWord);
    resolve("RelOutPortDWord", RelOutPortDWord);
    driverBound = complete;
}

bool DriverBound()
{
    return driverBound;
}

} // namespace LLPELKDRV
