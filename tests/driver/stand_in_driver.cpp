// A stand-in for the maker's driver library: it exports the entry points by name and reports a fixed
// card count. STAND_IN_CARDS sets the count; STAND_IN_WITHOUT_EMERGENCY_REBOOT leaves one export out.
#include <cstdint>

extern "C" {

std::int32_t GetNumCards()
{
    return STAND_IN_CARDS;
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
