#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Run-time binding of the maker's driver library, so that the program starts and works without it.
//
// The library is found by its bare file name where the system's library search would find it, never in the
// current folder: on Linux "libPELKDRV.so" in the absolute folders of LD_LIBRARY_PATH, then the files the
// loader's cache lists, then the default folders (/lib, /usr/lib and their multiarch and 64-bit kin); on
// Windows "PELKDRV.dll" in the program's folder and the system folders. Only a regular file is loaded: opening
// a named pipe or a device to read it could wait for ever. A library that is absent is no fault and nothing is
// said; one that is found but is no regular file, does not load, or lacks an entry point, is named with the
// reason in one line on the standard error stream.
namespace LLPELKDRV {

// No machine holds more cards of this kind than this, and the calibration list has room for no more: a
// larger count comes from a faulty driver.
constexpr int MaxCards = 256;

// How long the card count may take. A sound driver reads its cards from the kernel in a moment, even on a
// loaded machine or under valgrind; waiting longer than this at start-up would look like a hang.
constexpr std::chrono::milliseconds AnswerBound(2000);

// A reason as the one line on the standard error stream says it: at most ReasonLength bytes (and the rest of a
// character cut there), then "...", with control bytes as \xNN, so that the line stays one short line whatever a
// driver's own message holds. (The binding may use nothing of ours, so not the platform's Echo, whose style this
// follows.)
constexpr std::size_t ReasonLength = 500;
std::string ReasonLine(std::string_view reason);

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

// The number of installed cards GetNumCards gives; 0 without it and for a negative count. It is asked on a
// thread of its own and waited for at most AnswerBound. A count above MaxCards, anything GetNumCards throws,
// and no answer within the bound are driver faults: each is said on the standard error stream and counts as
// 0. A driver that gave no answer in time is not asked again; its thread is left to it and does not keep the
// program from ending.
int CardCount();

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

#ifndef _WIN32
// The search on Linux, exposed for its tests.

// The kind of library this program can load, as ldconfig names it ("libc6,x86-64"); empty for a build whose
// kind is not known here.
extern const std::string_view LibraryKind;

// The loader's cache as "/sbin/ldconfig -p" lists it; empty when that cannot be run.
std::string CacheListing();

// The files such a listing gives for fileName, in its order, of the given kind (of every kind when kind is
// empty), leaving out the variants for particular processors.
std::vector<std::string> CachedLibraryFiles(std::string_view listing, std::string_view fileName, std::string_view kind);
#endif

} // namespace LLPELKDRV
