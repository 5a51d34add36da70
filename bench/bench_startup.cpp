// Start-up to the first complete paint of the main window, against the least Qt Widgets program that shows the
// same: the photograph centred in a maximised main window with a menu bar (File, Help) and one line of text, so
// that it loads fonts too. Measured in one run as a ratio. Each start is a fresh process (this program started
// again with --child), timed from before the spawn until the child reports its first complete paint at the
// window's maximised size.
//
//   bench_startup [runs]          (default 31 runs of each, alternating)
//
// Uses the offscreen platform unless QT_QPA_PLATFORM is set; scripts/bench also runs it on an Xvfb display with
// a window manager (QT_QPA_PLATFORM=xcb).

#include "controls/BoardImage.h"
#include "app/MainForm.h"
#include "controls/SetupCtrls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A child's clock from the top of main, and the times at which it finished each of its phases.
QElapsedTimer sinceMain;
std::vector<double> phases;

void endPhase()
{
    phases.push_back(sinceMain.nsecsElapsed() / 1e6);
}

// Reports when the watched widget is painted where it will stay, then quits. The moment is taken, and reported, as
// the paint begins: reporting it later, from the event loop, would also count whatever the loop runs first (the
// program's idle work, say), which comes after the first paint.
class FirstPaintProbe : public QObject
{
public:
    FirstPaintProbe(QWidget *watched, std::function<bool()> settled) : watched_(watched), settled_(std::move(settled))
    {
        watched_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (object == watched_ && event->type() == QEvent::Paint && !done_ && settled_()) {
            done_ = true;
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            phases.push_back(sinceMain.nsecsElapsed() / 1e6);
            // Said at once, for the parent's clock too.
            std::printf("painted %ld", usage.ru_maxrss);
            for (double phase : phases)
                std::printf(" %.2f", phase);
            std::printf("\n");
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    QWidget *watched_;
    std::function<bool()> settled_;
    bool done_ = false;
};

// Whether a window has taken the size it is maximised to: the screen's available area, frame included.
bool atMaximisedSize(const QWidget *window)
{
    return window->frameGeometry().size() == window->screen()->availableGeometry().size();
}

int runSettings(int argc, char **argv)
{
    RegisterSetupControls();
    QApplication application(argc, argv);
    endPhase();
    // The first text measured loads the font database and the default font; doing it here, as the first label
    // would a moment later, tells that cost apart from building the window.
    (void)QFontMetrics(QApplication::font()).height();
    endPhase();
    std::unique_ptr<TMainForm> form = CreateMainForm();
    endPhase();
    form->Show();
    TBoardImage *image = form->BoardImage1;
    FirstPaintProbe probe(image, [&] {
        const QSize outer = ParentOuterSize(image);
        return atMaximisedSize(form.get()) &&
               image->pos() == QPoint((outer.width() - image->width()) / 2, (outer.height() - image->height()) / 2);
    });
    return QApplication::exec();
}

int runBare(int argc, char **argv, const char *photograph)
{
    QApplication application(argc, argv);
    endPhase();
    (void)QFontMetrics(QApplication::font()).height();
    endPhase();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Setup"));
    window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Exit"), &window, &QWidget::close);
    window.menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&Technical Support"));
    QWidget central;
    central.setStyleSheet(QStringLiteral("background: white"));
    QVBoxLayout layout(&central);
    QLabel text(QStringLiteral("Move the pointer over a circle to learn about that part of the board."));
    QLabel picture;
    picture.setPixmap(QPixmap(QString::fromLocal8Bit(photograph)));
    picture.setAlignment(Qt::AlignCenter);
    layout.addWidget(&text);
    layout.addWidget(&picture, 1);
    window.setCentralWidget(&central);
    endPhase();
    window.showMaximized();
    FirstPaintProbe probe(&picture, [&] { return atMaximisedSize(&window); });
    return QApplication::exec();
}

struct Sample
{
    double milliseconds;
    long peakKilobytes;
    std::vector<double> phases; // as the child reported them, milliseconds from the top of its main
};

bool spawn(const char *self, const QStringList &arguments, Sample &sample)
{
    QProcess child;
    QElapsedTimer clock;
    clock.start();
    child.start(QString::fromLocal8Bit(self), arguments);
    if (!child.waitForReadyRead(30000))
        return false;
    QByteArray line = child.readLine();
    while (!line.startsWith("painted") && child.waitForReadyRead(30000))
        line = child.readLine();
    sample.milliseconds = clock.nsecsElapsed() / 1e6;
    const QList<QByteArray> fields = line.trimmed().split(' ');
    sample.peakKilobytes = fields.value(1).toLong();
    for (qsizetype field = 2; field < fields.size(); ++field)
        sample.phases.push_back(fields[field].toDouble());
    child.waitForFinished(30000);
    return line.startsWith("painted");
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool addPhases(const Sample &sample, std::vector<std::vector<double>> &phases)
{
    if (sample.phases.size() + 1 != phases.size())
        return false;
    phases[0].push_back(sample.milliseconds - sample.phases.back());
    for (size_t phase = 0; phase < sample.phases.size(); ++phase)
        phases[phase + 1].push_back(sample.phases[phase] - (phase ? sample.phases[phase - 1] : 0.0));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    sinceMain.start();
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        if (std::strcmp(argv[2], "settings") == 0)
            return runSettings(1, argv);
        return runBare(1, argv, argc >= 4 ? argv[3] : SOURCE_DIR "/resources/board.jpg");
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 31;
    QCoreApplication application(argc, argv);
    std::vector<double> settingsTimes, bareTimes, settingsMemory, bareMemory;
    // Per phase of a start, the time it took: the process and its libraries before main, then each phase the
    // child reported (QApplication, the font database and first font, the window built, shown to first paint).
    std::vector<std::vector<double>> settingsPhases(5), barePhases(5);
    for (int run = 0; run < runs; ++run) {
        Sample settings{}, bare{};
        if (!spawn(argv[0], {"--child", "settings"}, settings) || !spawn(argv[0], {"--child", "bare"}, bare)) {
            std::fprintf(stderr, "a child did not report its first paint\n");
            return 1;
        }
        if (!addPhases(settings, settingsPhases) || !addPhases(bare, barePhases)) {
            std::fprintf(stderr, "a child did not report its start-up phases\n");
            return 1;
        }
        settingsTimes.push_back(settings.milliseconds);
        bareTimes.push_back(bare.milliseconds);
        settingsMemory.push_back(double(settings.peakKilobytes));
        bareMemory.push_back(double(bare.peakKilobytes));
    }
    const double ours = median(settingsTimes), floor = median(bareTimes);
    std::printf(
        "start-up to first complete paint (median of %d): Settings %.1f ms, bare Qt window %.1f ms, ratio %.2f\n", runs,
        ours, floor, ours / floor);
    std::printf("peak memory at first paint: Settings %.0f KiB, bare Qt window %.0f KiB, ratio %.2f\n",
                median(settingsMemory), median(bareMemory), median(settingsMemory) / median(bareMemory));
    const char *names[] = {"process and libraries", "QApplication", "font database and first font",
                           "window built", "shown to first paint"};
    for (size_t phase = 0; phase < settingsPhases.size(); ++phase)
        std::printf("phase %s (median): Settings %.1f ms, bare Qt window %.1f ms\n", names[phase],
                    median(settingsPhases[phase]), median(barePhases[phase]));
    return 0;
}
