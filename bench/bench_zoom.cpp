// A zoom step of the hub board against the 16.7 ms of a frame at 60 Hz, in a window of 1920 x 1080: from the key
// press (Ctrl+plus or Ctrl+minus, delivered as the window system delivers it) until the last pixel of the repaint it
// causes has been painted and flushed, with the board sized anew, every circle placed and the rings of the circles on
// the screen worked out again at the new size. Then the memory the program holds at 400% against that at 100%, with
// the whole board panned across the window once, before the steps.
//
//   bench_zoom [rounds]        (default 20; a round goes from 25% to 400% and back in steps)
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM is set.

#include "app/MainForm.h"
#include "controls/BoardHighlight.h"
#include "controls/BoardImage.h"
#include "controls/SetupCtrls.h"
#include "platform/Application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double FrameMs = 1000.0 / 60;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The resident memory of this process, in KiB.
long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Counts the paints of one window and keeps the moment the last one ended: the window paints and flushes while its
// update request (or exposure) is handled, so handled here, the moment after is known.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *window) : window_(window) { clock_.start(); }
    qint64 Now() const { return clock_.nsecsElapsed(); }
    int Paints() const { return paints_; }
    qint64 LastPaintEnd() const { return lastPaintEnd_; }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (inside_ || (event->type() != QEvent::UpdateRequest && event->type() != QEvent::Expose) ||
            (object != window_ && object != window_->windowHandle()))
            return false;
        inside_ = true;
        QCoreApplication::sendEvent(object, event);
        inside_ = false;
        ++paints_;
        lastPaintEnd_ = Now();
        return true;
    }

private:
    QWidget *window_;
    QElapsedTimer clock_;
    bool inside_ = false;
    int paints_ = 0;
    qint64 lastPaintEnd_ = 0;
};

// Received once the events posted before it, update requests included, have been handled.
class Marker : public QObject
{
public:
    bool Seen = false;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        Seen = true;
        return true;
    }
};

// Runs the event loop until the window has painted since 'paintsBefore' and nothing posted meanwhile paints again.
void settle(const PaintWatch &watch, int paintsBefore)
{
    Marker marker;
    for (int seen = paintsBefore;;) {
        marker.Seen = false;
        QCoreApplication::postEvent(&marker, new QEvent(QEvent::User), Qt::LowEventPriority);
        while (!marker.Seen)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (watch.Paints() > paintsBefore && watch.Paints() == seen)
            return;
        seen = watch.Paints();
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int rounds = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 20;
    RegisterSetupControls();
    QApplication application(argc, argv);
    TApplication::Instance()->SetOnIdle({});
    std::unique_ptr<TMainForm> form = CreateMainForm();
    form->SetWindowState(Vcl::wsNormal);
    form->SetWidth(1920);
    form->SetHeight(1080);
    form->Show();
    if (!QTest::qWaitForWindowExposed(form.get()) || !QTest::qWaitForWindowActive(form.get()))
        return 1;
    PaintWatch watch(form.get());
    application.installEventFilter(&watch);
    settle(watch, -1);
    TBoardImage *board = form->BoardImage1;
    const long naturalKiB = residentKiB();

    board->SetZoom(TBoardImage::MaxZoom);
    // Across the whole board, a window at a time.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) {
            board->Pan(QPoint(x == 0 ? 4000 : -800, y == 0 ? 4000 : (x == 0 ? -600 : 0)));
            form->repaint();
        }
    const long zoomedKiB = residentKiB();
    std::printf("resident memory: at 100%% %ld KiB, at 400%% %ld KiB, ratio %.3f\n", naturalKiB, zoomedKiB,
                double(zoomedKiB) / double(naturalKiB));
    board->SetZoom(1);
    settle(watch, watch.Paints());

    std::vector<double> steps;
    double slowest = 0;
    qreal slowestTo = 1;
    for (int round = 0; round < rounds; ++round)
        for (int direction : {1, -1}) {
            const Qt::Key key = direction > 0 ? Qt::Key_Plus : Qt::Key_Minus;
            for (qreal zoom = board->Zoom(); TBoardImage::ZoomStepFrom(zoom, direction) != zoom; zoom = board->Zoom()) {
                const int paintsBefore = watch.Paints();
                const qint64 pressed = watch.Now();
                QTest::keyPress(form->windowHandle(), key, Qt::ControlModifier);
                settle(watch, paintsBefore);
                const double ms = (watch.LastPaintEnd() - pressed) / 1e6;
                QTest::keyRelease(form->windowHandle(), key, Qt::ControlModifier);
                if (board->Zoom() != TBoardImage::ZoomStepFrom(zoom, direction)) {
                    std::fprintf(stderr, "bench_zoom: Ctrl+%s left the board at %.0f%%\n",
                                 direction > 0 ? "plus" : "minus", board->Zoom() * 100);
                    return 1;
                }
                steps.push_back(ms);
                if (ms > slowest) {
                    slowest = ms;
                    slowestTo = board->Zoom();
                }
            }
        }
    const size_t over = size_t(std::count_if(steps.begin(), steps.end(), [](double ms) { return ms > FrameMs; }));
    std::printf("zoom step, key press to last pixel painted, 25%% to 400%% and back, %zu steps (median): %.2f ms, "
                "frame %.1f ms, ratio %.3f; slowest %.2f ms (to %.0f%%); %zu of them over the frame: frame goal %s\n",
                steps.size(), median(steps), FrameMs, median(steps) / FrameMs, slowest, slowestTo * 100, over,
                over == 0 ? "met" : "missed");

    return 0;
}
