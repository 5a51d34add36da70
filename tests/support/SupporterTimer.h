#pragma once

#include <optional>

class TSetupSupporter;

// The supporter's timer as a test drives it: a tick is delivered at once, the way the timer delivers it, and
// whether the timer runs is read from the event dispatcher, so that no test waits for a period to pass.
namespace SupporterTimer {

// One tick through the hidden window's message handler.
void Tick(TSetupSupporter &supporter);

// The period of the timer the supporter's hidden window holds; none while it holds no timer.
std::optional<int> RunningPeriod(const TSetupSupporter &supporter);

// Waits, while a tick is being handled, until the running timer's next tick has fallen due and the event loop has
// passed it over: only for a test of what a due tick does then. False when no timer runs or the bound passes.
bool WaitUntilDue(const TSetupSupporter &supporter);

} // namespace SupporterTimer
