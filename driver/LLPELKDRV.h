#pragma once

#include <cstdint>

// Run-time binding of the maker's driver library, so that the program starts and works without it.
//
// The library is found by its bare file name through the system's normal library search, never in the
// current folder: on Linux "libPELKDRV.so" (the folders of LD_LIBRARY_PATH, the cache of ldconfig,
// /lib and /usr/lib), on Windows "PELKDRV.dll" (the program's folder and the system folders).
namespace LLPELKDRV {

// The card count is the only entry point the program calls.
using TGetNumCards = std::int32_t (*)();
// The other entry points' signatures are unknown: they are resolved but never called.
using TEntryPoint = void (*)();

// Loads the library and resolves every entry point by name. Once all of them are resolved, later
// calls do nothing; until then each call loads the library again and looks up every name again.
// Without the library nothing changes.
void BindDriver();

// True once one call of BindDriver resolved all entry points.
bool DriverBound();

// One reference per entry point, empty until resolved; a reference that resolved is usable even while
// DriverBound() is false. Never call an empty one.
extern TGetNumCards GetNumCards;
extern TEntryPoint QueryCardInfo;
extern TEntryPoint QueryBARBase;
extern TEntryPoint WaitForIRQ;
extern TEntryPoint COSWaitForIRQ;
extern TEntryPoint WDGHandleIRQ;
extern TEntryPoint AbortRequest;
extern TEntryPoint CloseCard;
extern TEntryPoint WDGInit;
extern TEntryPoint WDGSetTimeout;
extern TEntryPoint WDGSetResetDuration;
extern TEntryPoint WDGPet;
extern TEntryPoint WDGReadTemp;
extern TEntryPoint WDGReadStatus;
extern TEntryPoint WDGStart;
extern TEntryPoint WDGStop;
extern TEntryPoint EmergencyReboot;
extern TEntryPoint InPortB;
extern TEntryPoint OutPortB;
extern TEntryPoint InPort;
extern TEntryPoint OutPort;
extern TEntryPoint InPortL;
extern TEntryPoint OutPortL;
extern TEntryPoint InPortDWord;
extern TEntryPoint OutPortDWord;
extern TEntryPoint RelInPortB;
extern TEntryPoint RelOutPortB;
extern TEntryPoint RelInPort;
extern TEntryPoint RelOutPort;
extern TEntryPoint RelInPortL;
extern TEntryPoint RelOutPortL;
extern TEntryPoint RelInPortDWord;
extern TEntryPoint RelOutPortDWord;

} // namespace LLPELKDRV
