// Boards with many circles: definitions of 17, 1,000 and 5,000 circles on a 2400 x 2000 photograph, made at run
// time, and what each phase costs per circle, so that a board a hundred times bigger shows whether it keeps the
// same speed per part. Each run of each size is a fresh process (this program again with --child), so that memory
// is that board's alone.
//
//   bench_scale [runs]            (default 3 runs of each size)
//
// Phases: reading the definition; from showing the window until every circle is painted (rings and menus);
// the peak resident memory after all phases; a repaint of the whole board; a pointer entering a circle until its
// group's popup is the active window (each hover on another group, so each is that group's first).
//
// Uses the offscreen platform unless QT_QPA_PLATFORM is set.

#include "app/MainForm.h"
#include "controls/BoardHighlight.h"
#include "controls/BoardImage.h"
#include "controls/PopupForm.h"
#include "controls/SetupCtrls.h"
#include "platform/FormReader.h"
#include "platform/Screen.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr QSize PhotoSize(2400, 2000);
const int CircleCounts[] = {17, 1000, 5000};
const char *const PhaseNames[] = {"read", "show to all painted", "peak memory", "board repaint", "hover until active"};
const char *const PhaseUnits[] = {"ms", "ms", "MiB", "ms", "ms"};
// Per circle: microseconds, or KiB.
const char *const PerCircleUnits[] = {"us", "us", "KiB", "us", "us"};
constexpr int Phases = 5;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A photograph-like picture: smooth shades with fine detail, so that the decoder has real work.
void writePhotograph(const QString &path)
{
    QImage image(PhotoSize, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int(noise.bounded(24));
            line[x] = qRgb((x / 10 + grain) & 0xFF, (y / 8 + grain) & 0xFF, ((x + y) / 20 + grain) & 0xFF);
        }
    }
    image.save(path, "JPEG", 85);
}

// Groups of one to four circles with titles of their own, of the three types, at places and in sizes like the hub
// board's, so that many overlap.
QByteArray definition(int circles)
{
    static const QSize sizes[] = {{55, 44}, {106, 73}, {92, 68}, {105, 33}, {51, 26}, {122, 84},
                                  {65, 65}, {40, 40},  {70, 50}, {30, 60},  {88, 44}, {60, 60}};
    static const char *const types[] = {"htOptions", "htSettings", "htCalibration"};
    QRandomGenerator place{quint32(circles)};
    QByteArray text = "object MainForm: TMainForm\n"
                      "  Width = 1024\n  Height = 768\n  Caption = \"Scale\"\n  Menu = MainMenu1\n"

                      "  WindowState = wsMaximized\n"
                      "  object BoardImage1: TBoardImage\n"
                      "    Menu = MainMenu1\n    Picture = \"board.jpg\"\n";
    int made = 0;
    for (int group = 0; made < circles; ++group) {
        const int members = std::min(1 + group % 4, circles - made);
        for (int member = 0; member < members; ++member, ++made) {
            const QSize size = sizes[made % std::size(sizes)];
            text += QStringLiteral("    object Circle%1: TBoardHighlight\n"
                                   "      Left = %2\n      Top = %3\n      Width = %4\n      Height = %5\n"
                                   "      HighlightType = %6\n      Title = \"Part &%7\"\n    end\n")
                        .arg(made)
                        .arg(place.bounded(PhotoSize.width() - size.width()))
                        .arg(place.bounded(PhotoSize.height() - size.height()))
                        .arg(size.width())
                        .arg(size.height())
                        .arg(QLatin1String(types[group % 3]))
                        .arg(group)
                        .toUtf8();
        }
    }
    text += "  end\n"
            "  object MainMenu1: TMainMenu\n"
            "    object File1: TMenuItem\n      Caption = \"&File\"\n    end\n"
            "    object Help1: TMenuItem\n      Caption = \"&Help\"\n    end\n"
            "  end\n"
            "end\n";
    return text;
}

double peakMemoryMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// Runs the event loop, without sleeping, until the condition holds; false after 20 s.
template <class Condition> bool spinUntil(Condition condition)
{
    QElapsedTimer bound;
    bound.start();
    while (!condition()) {
        if (bound.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

int child(int argc, char **argv, const QString &file)
{
    RegisterSetupControls();
    QApplication application(argc, argv);
    // Away from every window, so that leaving a circle closes its popup.
    Screen::SetCursorPosOverride(QPoint(-1000, -1000));
    double figures[Phases] = {};

    QElapsedTimer clock;
    clock.start();
    TMainForm form;
    ReadFormFile(&form, file);
    figures[0] = clock.nsecsElapsed() / 1e6;

    TBoardImage *board = form.findChild<TBoardImage *>(QStringLiteral("BoardImage1"));
    const QList<TBoardHighlight *> circles = board->Circles();
    clock.restart();
    form.Show();
    if (!spinUntil([&] {
            return std::all_of(circles.cbegin(), circles.cend(), [](auto *circle) { return circle->FirstPaintDone(); });
        }))
        return 1;
    figures[1] = clock.nsecsElapsed() / 1e6;
    if (!spinUntil([&] { return form.isActiveWindow(); })) {
        std::fprintf(stderr, "bench_scale: the window never became active\n");
        return 1;
    }

    std::vector<double> repaints;
    for (int run = 0; run < 9; ++run) {
        clock.restart();
        board->repaint();
        repaints.push_back(clock.nsecsElapsed() / 1e6);
    }
    figures[3] = median(repaints);

    // Each hover on a group not hovered before, spread over the board.
    std::vector<double> hovers;
    const qsizetype step = std::max<qsizetype>(1, circles.size() / 9);
    for (qsizetype at = 0; at < circles.size() && hovers.size() < 9; at += step) {
        TBoardHighlight *circle = circles[at];
        clock.restart();
        SendMessage(circle, CM_MOUSEENTER, 0, 0);
        TPopupForm *popup = nullptr;
        if (!spinUntil([&] {
                for (TBoardHighlight *member : circle->Group())
                    if ((popup = member->Popup()))
                        return popup->isActiveWindow() && circle->Lit();
                return false;
            })) {
            std::fprintf(stderr, "bench_scale: no active popup after a hover\n");
            return 1;
        }
        hovers.push_back(clock.nsecsElapsed() / 1e6);
        SendMessage(circle, CM_MOUSELEAVE, 0, 0);
        // The offscreen platform gives the activation back to no window; a window manager would.
        if (spinUntil([&] { return popup->isHidden() && !circle->Lit(); }))
            form.activateWindow();
        if (!spinUntil([&] { return form.isActiveWindow(); })) {
            std::fprintf(stderr,
                         "bench_scale: the popup stayed, or the window was not active again, after the pointer left\n");
            return 1;
        }
    }
    figures[4] = median(hovers);
    figures[2] = peakMemoryMiB();

    std::printf("figures");
    for (double figure : figures)
        std::printf(" %.3f", figure);
    std::printf("\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv, QString::fromLocal8Bit(argv[2]));

    const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 3;
    QCoreApplication application(argc, argv);
    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    writePhotograph(work.filePath(QStringLiteral("board.jpg")));
    for (int circles : CircleCounts) {
        const QString file = work.filePath(QStringLiteral("scale%1.form").arg(circles));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(definition(circles)) < 0)
            return 1;
    }

    std::printf("%d runs of each size, medians (lowest..highest), photograph %dx%d\n", runs, PhotoSize.width(),
                PhotoSize.height());
    for (int circles : CircleCounts) {
        std::vector<double> samples[Phases];
        for (int run = 0; run < runs; ++run) {
            QProcess process;
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process.start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--child"), work.filePath(QStringLiteral("scale%1.form").arg(circles))});
            if (!process.waitForFinished(120000) || process.exitCode() != 0) {
                std::fprintf(stderr, "bench_scale: the child for %d circles failed\n", circles);
                return 1;
            }
            const QList<QByteArray> words = process.readAllStandardOutput().trimmed().split(' ');
            if (words.size() != Phases + 1 || words.first() != "figures")
                return 1;
            for (int phase = 0; phase < Phases; ++phase)
                samples[phase].push_back(words[phase + 1].toDouble());
        }
        for (int phase = 0; phase < Phases; ++phase) {
            const auto [low, high] = std::minmax_element(samples[phase].cbegin(), samples[phase].cend());
            const double middle = median(samples[phase]);
            std::printf("circles %d, %s: %.2f %s (%.2f..%.2f), per circle %.2f %s\n", circles, PhaseNames[phase],
                        middle, PhaseUnits[phase], *low, *high, middle / circles * (phase == 2 ? 1024 : 1000),
                        PerCircleUnits[phase]);
        }
    }
    return 0;
}
