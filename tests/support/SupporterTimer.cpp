#include "support/SupporterTimer.h"

#include "controls/SetupSupporter.h"
#include "platform/Messages.h"
#include "support/TestWaits.h"

#include <QAbstractEventDispatcher>
#include <QList>
#include <QTest>

namespace SupporterTimer {

namespace {

// The timers of the supporter and of the objects it keeps, its hidden window among them.
QList<QAbstractEventDispatcher::TimerInfo> timersOf(const TSetupSupporter &supporter)
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(supporter.thread());
    if (!dispatcher)
        return {};
    QList<QObject *> objects = supporter.findChildren<QObject *>();
    objects.prepend(const_cast<TSetupSupporter *>(&supporter));
    QList<QAbstractEventDispatcher::TimerInfo> timers;
    for (QObject *object : objects)
        timers += dispatcher->registeredTimers(object);
    return timers;
}

} // namespace

void Tick(TSetupSupporter &supporter)
{
    TMessage message{WM_TIMER, 1, 0, 0};
    supporter.WndProc(message);
}

std::optional<int> RunningPeriod(const TSetupSupporter &supporter)
{
    const QList<QAbstractEventDispatcher::TimerInfo> timers = timersOf(supporter);
    if (timers.isEmpty())
        return std::nullopt;
    return timers.first().interval;
}

bool WaitUntilDue(const TSetupSupporter &supporter)
{
    const QList<QAbstractEventDispatcher::TimerInfo> timers = timersOf(supporter);
    if (timers.isEmpty())
        return false;
    const int id = timers.first().timerId;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(supporter.thread());
    // A tick that falls due while its timer's last one is still being handled is passed over, and the timer is
    // set a period on: the time left grows instead of running out.
    int left = dispatcher->remainingTime(id);
    bool due = false;
    // The answer is whether the tick fell due; a wait that ran out leaves it false.
    (void)QTest::qWaitFor(
        [&] {
            const int now = dispatcher->remainingTime(id);
            due = now > left;
            left = now;
            return due || now < 0;
        },
        WaitBoundMs);
    return due;
}

} // namespace SupporterTimer
