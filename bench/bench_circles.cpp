// The highlight circles' costs, each against a floor measured in the same run:
//  - rendering the three ring bitmaps of all seventeen circles of the hub board against a plain copy of the
//    same background pixels;
//  - a pointer entering a ring until its popup is on screen (built the first time, shown again later),
//    against showing an equally sized empty window.
//
//   bench_circles [repeats]        (default 200)
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM is set.

#include "controls/BoardHighlight.h"
#include "controls/BoardImage.h"
#include "app/MainForm.h"
#include "platform/Picture.h"
#include "controls/HelpForm.h"
#include "controls/PopupForm.h"
#include "controls/SetupCtrls.h"
#include "controls/SetupSupporter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int repeats = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 200;
    RegisterSetupControls();
    QApplication application(argc, argv);
    std::unique_ptr<TMainForm> form = CreateMainForm();
    const QList<TBoardHighlight *> circles = form->BoardImage1->findChildren<TBoardHighlight *>();
    QImage background(600, 524, QImage::Format_RGB32);
    {
        QPainter painter(&background);
        form->BoardImage1->Picture()->Graphic()->Draw(painter, background.rect());
    }

    // Ring rendering: the same work the circles do at their first paint, three bitmaps each.
    std::vector<double> ringTimes, copyTimes;
    volatile quint32 sink = 0;
    for (int run = 0; run < repeats; ++run) {
        QElapsedTimer clock;
        clock.start();
        for (TBoardHighlight *circle : circles) {
            const std::pair<float, bool> rings[] = {
                {circle->RestStrength(), false}, {circle->HotStrength(), true}, {circle->WarmStrength(), false}};
            for (const auto &[strength, hot] : rings) {
                QImage image = background.copy(circle->geometry());
                RenderRing(image, strength, circle->RingColor(), hot);
                sink = sink + image.pixel(0, 0);
            }
        }
        ringTimes.push_back(clock.nsecsElapsed() / 1e3);
        clock.restart();
        for (TBoardHighlight *circle : circles) {
            for (int bitmap = 0; bitmap < 3; ++bitmap) {
                QImage image = background.copy(circle->geometry());
                image.detach();
                sink = sink + image.pixel(0, 0);
            }
        }
        copyTimes.push_back(clock.nsecsElapsed() / 1e3);
    }
    const double ring = median(ringTimes), copy = median(copyTimes);
    std::printf("ring bitmaps of all %lld circles (median of %d): %.1f us, plain copy %.1f us, ratio %.2f\n",
                qsizetype(circles.size()), repeats, ring, copy, ring / copy);

    // Hover to popup shown.
    form->Show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return 1;
    // The hovers are timed alone: the supporter builds its windows at the first idle moment and shows the help
    // window at its first tick, which would otherwise land in whichever hover was being timed.
    const TSetupSupporter *supporter = form->SetSup;
    if (!supporter || !QTest::qWaitFor([&] { return supporter->HelpForm && supporter->HelpForm->isVisible(); }) ||
        !QTest::qWaitForWindowExposed(supporter->HelpForm))
        return 1;
    QTest::qWait(100);
    const int hovers = std::max(5, repeats / 10);
    std::vector<double> first, again, floor;
    TBoardHighlight *circle = form->LEDUpstreamHighlight;
    for (int run = 0; run < hovers; ++run) {
        QElapsedTimer clock;
        clock.start();
        SendMessage(circle, CM_MOUSEENTER, 0, 0);
        if (!QTest::qWaitForWindowExposed(circle->Popup()))
            return 1;
        (run == 0 ? first : again).push_back(clock.nsecsElapsed() / 1e6);
        const QSize size = circle->Popup()->size();
        circle->Popup()->close();
        QApplication::processEvents();

        QWidget plain;
        plain.setWindowFlags(Qt::Tool);
        plain.resize(size);
        clock.restart();
        plain.show();
        if (!QTest::qWaitForWindowExposed(&plain))
            return 1;
        floor.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("hover to popup shown: first (builds it) %.2f ms, again %.2f ms (median of %d), "
                "plain window shown %.2f ms, ratio again/plain %.2f\n",
                first.front(), median(again), hovers - 1, median(floor), median(again) / median(floor));
    return sink == 42 ? 1 : 0;
}
