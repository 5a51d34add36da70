// A stand-in for the maker's driver library: it exports the entry points by name and reports a fixed
// card count. STAND_IN_CARDS sets the count; STAND_IN_WITHOUT_EMERGENCY_REBOOT leaves one export out. A faulty
// driver's GetNumCards throws (STAND_IN_THROWS: a two-line message; STAND_IN_THROWS_BYTES: a message of that
// many bytes; STAND_IN_THROWS_OTHER: no standard exception) or blocks (STAND_IN_BLOCKS_SECONDS, then counts
// STAND_IN_CARDS; STAND_IN_BLOCKS_FOREVER).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>

extern "C" {

// How often GetNumCards was entered and how often it returned or threw, for a test to wait on.
std::atomic<int> StandInCallsEntered{0};
std::atomic<int> StandInCallsLeft{0};

std::int32_t GetNumCards()
{
    ++StandInCallsEntered;
    struct Leaving
    {
        ~Leaving() { ++StandInCallsLeft; }
    } leaving;
#if defined(STAND_IN_THROWS)
    throw std::runtime_error("the card table cannot be read\nno card answers");
#elif defined(STAND_IN_THROWS_BYTES)
    throw std::runtime_error(std::string(STAND_IN_THROWS_BYTES, 'x'));
#elif defined(STAND_IN_THROWS_OTHER)
    throw 42;
#elif defined(STAND_IN_BLOCKS_FOREVER)
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
#else
#if defined(STAND_IN_BLOCKS_SECONDS)
    std::this_thread::sleep_for(std::chrono::seconds(STAND_IN_BLOCKS_SECONDS));
#endif
    return STAND_IN_CARDS;
#endif
}

// The program never calls these, so any signature does.
#define STAND_IN_ENTRY_POINT(name)                                                                                     \
    void name() {}

STAND_IN_ENTRY_POINT(QueryCardInfo)
STAND_IN_ENTRY_POINT(QueryBARBase)
STAND_IN_ENTRY_POINT(WaitForIRQ)
STAND_IN_ENTRY_POINT(COSWaitForIRQ)
STAND_IN_ENTRY_POINT(WDGHandleIRQ)
STAND_IN_ENTRY_POINT(AbortRequest)
STAND_IN_ENTRY_POINT(CloseCard)
STAND_IN_ENTRY_POINT(WDGInit)
STAND_IN_ENTRY_POINT(WDGSetTimeout)
STAND_IN_ENTRY_POINT(WDGSetResetDuration)
STAND_IN_ENTRY_POINT(WDGPet)
STAND_IN_ENTRY_POINT(WDGReadTemp)
STAND_IN_ENTRY_POINT(WDGReadStatus)
STAND_IN_ENTRY_POINT(WDGStart)
STAND_IN_ENTRY_POINT(WDGStop)
#ifndef STAND_IN_WITHOUT_EMERGENCY_REBOOT
STAND_IN_ENTRY_POINT(EmergencyReboot)
#endif
STAND_IN_ENTRY_POINT(InPortB)
STAND_IN_ENTRY_POINT(OutPortB)
STAND_IN_ENTRY_POINT(InPort)
STAND_IN_ENTRY_POINT(OutPort)
STAND_IN_ENTRY_POINT(InPortL)
STAND_IN_ENTRY_POINT(OutPortL)
STAND_IN_ENTRY_POINT(InPortDWord)
STAND_IN_ENTRY_POINT(OutPortDWord)
STAND_IN_ENTRY_POINT(RelInPortB)
STAND_IN_ENTRY_POINT(RelOutPortB)
STAND_IN_ENTRY_POINT(RelInPort)
STAND_IN_ENTRY_POINT(RelOutPort)
STAND_IN_ENTRY_POINT(RelInPortL)
STAND_IN_ENTRY_POINT(RelOutPortL)
STAND_IN_ENTRY_POINT(RelInPortDWord)
STAND_IN_ENTRY_POINT(RelOutPortDWord)

} // extern "C"
