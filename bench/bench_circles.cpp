// The highlight circles' rings: rendering the three bitmaps of all seventeen circles of the hub board against a
// plain copy of the same background pixels, measured in the same run. The first round, in which the blend factors
// of each circle size are worked out, is what start-up pays: it is timed in new processes that do nothing else, the
// median of several; the later rounds in this one.
//
//   bench_circles [repeats]        (default 200)
//
// Hovers are measured under X by bench_hover.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM is set.

#include "app/MainForm.h"
#include "controls/BoardHighlight.h"
#include "controls/BoardImage.h"
#include "controls/SetupCtrls.h"
#include "platform/Picture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

volatile quint32 sink = 0;

// The three bitmaps of every circle, copied from the background and blended, in microseconds.
double renderRings(const QList<TBoardHighlight *> &circles, const QImage &background)
{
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
    return clock.nsecsElapsed() / 1e3;
}

// The floor: the same pixels copied alone.
double copyPixels(const QList<TBoardHighlight *> &circles, const QImage &background)
{
    QElapsedTimer clock;
    clock.start();
    for (TBoardHighlight *circle : circles) {
        for (int bitmap = 0; bitmap < 3; ++bitmap) {
            QImage image = background.copy(circle->geometry());
            image.detach();
            sink = sink + image.pixel(0, 0);
        }
    }
    return clock.nsecsElapsed() / 1e3;
}

// First rounds, each in a new process that does nothing else, the rings' and the copy's in turns.
bool firstRounds(const char *self, int processes, std::vector<double> &ours, std::vector<double> &copies)
{
    for (int process = 0; process < 2 * processes; ++process) {
        const bool copy = process % 2;
        QProcess child;
        child.start(QString::fromLocal8Bit(self),
                    {QStringLiteral("--first-round"), copy ? QStringLiteral("copy") : QStringLiteral("rings")});
        if (!child.waitForFinished(60000) || child.exitCode() != 0)
            return false;
        (copy ? copies : ours).push_back(child.readAllStandardOutput().trimmed().toDouble());
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool firstRoundChild = argc >= 3 && std::strcmp(argv[1], "--first-round") == 0;
    const int repeats = argc >= 2 && !firstRoundChild ? std::max(1, std::atoi(argv[1])) : 200;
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
    if (firstRoundChild) {
        const bool copy = std::strcmp(argv[2], "copy") == 0;
        std::printf("%.1f\n", copy ? copyPixels(circles, background) : renderRings(circles, background));
        return 0;
    }
    std::vector<double> firstRings, firstCopies;
    if (!firstRounds(argv[0], 9, firstRings, firstCopies))
        return 1;
    std::vector<double> ringTimes, copyTimes;
    for (int run = 0; run < repeats; ++run) {
        ringTimes.push_back(renderRings(circles, background));
        copyTimes.push_back(copyPixels(circles, background));
    }
    const double ring = median(ringTimes), copy = median(copyTimes);
    std::printf("first round of all %lld circles' ring bitmaps (median of %zu processes): %.1f us, plain copy %.1f us, "
                "ratio %.2f\n",
                qsizetype(circles.size()), firstRings.size(), median(firstRings), median(firstCopies),
                median(firstRings) / median(firstCopies));
    std::printf("ring bitmaps of all %lld circles (median of %d): %.1f us, plain copy %.1f us, ratio %.2f\n",
                qsizetype(circles.size()), repeats, ring, copy, ring / copy);

    return sink == 42u ? 1 : 0;
}
