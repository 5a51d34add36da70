// A zoom step of the hub board against the 16.7 ms of a frame at 60 Hz: the board sized anew, every circle placed,
// the rings of the circles on the screen worked out again at the new size and the window repainted, measured from
// the step to the last pixel of the repaint, in a window of 1920 x 1080. Then the memory the program holds at 400%
// against that at 100%, with the whole board panned across the window once, before the steps.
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
    if (!QTest::qWaitForWindowExposed(form.get()))
        return 1;
    form->repaint();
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
    form->repaint();

    std::vector<double> steps;
    double slowest = 0;
    qreal slowestTo = 1;
    for (int round = 0; round < rounds; ++round)
        for (int direction : {1, -1}) {
            for (qreal zoom = board->Zoom(); TBoardImage::ZoomStepFrom(zoom, direction) != zoom; zoom = board->Zoom()) {
                QElapsedTimer clock;
                clock.start();
                board->SetZoom(TBoardImage::ZoomStepFrom(zoom, direction));
                form->repaint();
                const double ms = clock.nsecsElapsed() / 1e6;
                steps.push_back(ms);
                if (ms > slowest) {
                    slowest = ms;
                    slowestTo = board->Zoom();
                }
            }
        }
    std::printf("zoom step, 25%% to 400%% and back, %zu steps (median): %.2f ms, frame %.1f ms, ratio %.3f; "
                "slowest %.2f ms (to %.0f%%); %zu of them over the frame\n",
                steps.size(), median(steps), FrameMs, median(steps) / FrameMs, slowest, slowestTo * 100,
                size_t(std::count_if(steps.begin(), steps.end(), [](double ms) { return ms > FrameMs; })));

    return 0;
}
