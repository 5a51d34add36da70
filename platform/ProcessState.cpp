/*
 * Resets by assigning a default-constructed object, which drops the FramePublished callback too.
 */
#include "platform/ProcessState.h"

void TProcessState::Reset()
{
    *this = TProcessState();
}
