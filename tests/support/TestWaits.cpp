#include "support/TestWaits.h"

#include "controls/BoardHighlight.h"
#include "controls/BoardImage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>

#include <algorithm>

namespace {

// Counts the events delivered while it is installed on the application, but for timers: a zero-interval timer (the
// idle hook) falls due whenever the queue is empty, for as long as it runs.
class DeliveryCounter : public QObject
{
public:
    DeliveryCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~DeliveryCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int delivered = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Timer)
            ++delivered;
        return false;
    }
};

} // namespace

bool WaitForFirstPaints(QWidget *window, const TBoardImage *board)
{
    if (!QTest::qWaitForWindowExposed(window, WaitBoundMs))
        return false;
    const auto circles = board->findChildren<TBoardHighlight *>();
    return QTest::qWaitFor(
        [&] { return std::ranges::all_of(circles, [](TBoardHighlight *circle) { return circle->FirstPaintDone(); }); },
        WaitBoundMs);
}

void DeliverPostedEvents()
{
    // One call delivers what was posted before it; what those events post waits for the next. A program that
    // kept posting for ever would be a fault of its own, which the bound turns into a finished wait.
    DeliveryCounter counter;
    for (int round = 0; round < 1000; ++round) {
        counter.delivered = 0;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (counter.delivered == 0)
            return;
    }
}
