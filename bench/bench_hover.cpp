// Hover and Next as a person meets them, on an X display with a window manager: from the pointer's motion onto
// a circle (or the click on Next) until the X server has the whole popup painted, as its DAMAGE notices tell,
// against floor_window showing a prepared tool window of the same size at the same place on the same motion (or
// click). Each side is started anew a few times, so that each first hover counts; the later ones of a start are
// pooled. Also the GUI thread's busy time (its CPU time, as the kernel counts it) for a whole hover: pointer onto
// the circle, popup painted, pointer off again, popup hidden, until the thread sleeps.
//
//   bench_hover [starts [hovers]]       (default 3 starts of each side, 10 hovers each)
//
// Needs QT_QPA_PLATFORM=xcb and a window manager on $DISPLAY: scripts/bench runs it on Xvfb with openbox.

#include "XWatch.h"
#include "app/MainForm.h"
#include "controls/SetupCtrls.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr qint64 Millisecond = 1000000;
constexpr qint64 Timeout = 60000 * Millisecond;
constexpr xcb_keysym_t Return = 0xff0d, Escape = 0xff1b;
// How many of the tour's stops Next is timed to.
constexpr int NextStops = 4;

QRect rect(const QJsonValue &value)
{
    const QJsonArray numbers = value.toArray();
    return QRect(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt());
}

QString rectArgument(const QRect &rect)
{
    return QStringLiteral("%1,%2,%3,%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// The GUI thread's CPU time so far, in nanoseconds.
qint64 busyNanoseconds(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().split(' ').value(0).toLongLong();
}

// The GUI thread's CPU time once it has done nothing for 30 ms.
qint64 busyWhenIdle(pid_t pid)
{
    qint64 busy = busyNanoseconds(pid), quietSince = NowNanoseconds();
    while (NowNanoseconds() - quietSince < 30 * Millisecond) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const qint64 now = busyNanoseconds(pid);
        if (now != busy) {
            busy = now;
            quietSince = NowNanoseconds();
        }
    }
    return busy;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Figures
{
    std::vector<double> firstHover, laterHover, busy, next;
};

// One started process of either side, and the windows of it seen so far.
class Started
{
public:
    Started(XWatch &watch, const QString &program, const QStringList &arguments) : watch_(watch)
    {
        watch_.Forget();
        process_.setProgram(program);
        process_.setArguments(arguments);
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setStandardErrorFile(QProcess::nullDevice());
        process_.start();
        process_.waitForStarted();
        pid_ = pid_t(process_.processId());
    }
    ~Started()
    {
        process_.kill();
        process_.waitForFinished();
    }

    pid_t pid() const { return pid_; }

    // Waits for a window of the process not seen before, painted whole; the main window when maximised is true.
    std::optional<XWatch::Painted> NewWindow(bool maximised = false)
    {
        std::optional<XWatch::Painted> painted = watch_.WaitPainted(
            [&](xcb_window_t window, QSize size) {
                return !seen_.count(window) && watch_.PidOf(window) == pid_ &&
                       (!maximised || watch_.FillsWorkArea(window, size));
            },
            NowNanoseconds() + Timeout);
        if (painted)
            seen_.insert(painted->window);
        return painted;
    }

    // Waits for a given window, painted whole since it was last mapped.
    std::optional<XWatch::Painted> Window(xcb_window_t wanted)
    {
        return watch_.WaitPainted([&](xcb_window_t window, QSize) { return window == wanted; },
                                  NowNanoseconds() + Timeout);
    }

private:
    XWatch &watch_;
    QProcess process_;
    pid_t pid_ = 0;
    std::set<xcb_window_t> seen_;
};

bool fail(const char *what)
{
    std::fprintf(stderr, "bench_hover: %s\n", what);
    return false;
}

// Hovers: the pointer from a spot beside the circles onto the circle, until the popup is painted whole; then off
// again until the popup is hidden. The first time finds a window not seen before, later ones that window again.
bool hover(XWatch &watch, Started &started, QPoint circle, QPoint away, int hovers, Figures &figures, QRect *popupRect)
{
    watch.Move(away);
    busyWhenIdle(started.pid());
    xcb_window_t popup = 0;
    for (int run = 0; run < hovers; ++run) {
        const qint64 busy = busyNanoseconds(started.pid());
        const qint64 moved = NowNanoseconds();
        watch.Move(circle);
        const std::optional<XWatch::Painted> painted = run == 0 ? started.NewWindow() : started.Window(popup);
        if (!painted)
            return fail("no popup was painted after the pointer went onto the circle");
        (run == 0 ? figures.firstHover : figures.laterHover).push_back((painted->nanoseconds - moved) / 1e6);
        popup = painted->window;
        if (run == 0 && popupRect)
            *popupRect = watch.ClientRect(popup);
        busyWhenIdle(started.pid());
        watch.Move(away);
        if (!watch.WaitUnmapped(popup, NowNanoseconds() + Timeout))
            return fail("the popup stayed after the pointer moved off the circle");
        figures.busy.push_back((busyWhenIdle(started.pid()) - busy) / 1e6);
    }
    return true;
}

// Next: Return in the first window shown after the main one (the help window; in the floor, the main window)
// starts the tour; then each click on the stop's Next shows the next stop, timed until it is painted whole.
bool tour(XWatch &watch, Started &started, bool helpFirst, const std::function<QPoint(const QRect &)> &next,
          Figures &figures, std::vector<QRect> *stops)
{
    if (helpFirst && !started.NewWindow())
        return fail("no help window");
    busyWhenIdle(started.pid());
    if (!watch.Key(Return))
        return fail("no key for Return");
    std::optional<XWatch::Painted> stop = started.NewWindow();
    if (!stop)
        return fail("Return did not start the tour");
    for (int run = 0; run < NextStops; ++run) {
        const QRect client = watch.ClientRect(stop->window);
        if (stops)
            stops->push_back(client);
        busyWhenIdle(started.pid());
        watch.Move(next(client));
        busyWhenIdle(started.pid());
        const qint64 clicked = NowNanoseconds();
        watch.Click();
        stop = started.NewWindow();
        if (!stop)
            return fail("Next showed no further stop");
        figures.next.push_back((stop->nanoseconds - clicked) / 1e6);
    }
    if (stops)
        stops->push_back(watch.ClientRect(stop->window));
    busyWhenIdle(started.pid());
    watch.Key(Escape);
    return watch.WaitUnmapped(stop->window, NowNanoseconds() + Timeout) || fail("Esc left the tour's stop");
}

QJsonObject layoutReport(const QStringList &arguments)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(LAYOUT_REPORT), arguments);
    tool.waitForFinished(120000);
    return QJsonDocument::fromJson(tool.readAllStandardOutput()).object();
}

void print(const char *what, const std::vector<double> &ours, const std::vector<double> &floor)
{
    std::printf("%s (median of %zu): Settings %.2f ms (%.2f to %.2f), least program %.2f ms (%.2f to %.2f), "
                "ratio %.3f\n",
                what, ours.size(), median(ours), *std::min_element(ours.begin(), ours.end()),
                *std::max_element(ours.begin(), ours.end()), median(floor),
                *std::min_element(floor.begin(), floor.end()), *std::max_element(floor.begin(), floor.end()),
                median(ours) / median(floor));
}

} // namespace

int main(int argc, char **argv)
{
    const int starts = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 3;
    const int hovers = argc >= 3 ? std::max(2, std::atoi(argv[2])) : 10;
    if (qgetenv("QT_QPA_PLATFORM") != "xcb") {
        std::fprintf(stderr, "bench_hover runs on an X display: QT_QPA_PLATFORM=xcb\n");
        return 1;
    }
    RegisterSetupControls();
    QApplication application(argc, argv);
    XWatch watch;
    if (!watch.ok()) {
        std::fprintf(stderr, "no X display with the DAMAGE extension\n");
        return 1;
    }
    // The main window's menu bar, as tall as the program's in its own font: the client area lies below it.
    const int menuBar = CreateMainForm()->menuBar()->sizeHint().height();

    Figures ours, floor;
    QPoint circle, away;
    QRect hoverBox, popupRect;
    std::vector<QRect> stops;
    QJsonArray circles;
    for (int start = 0; start < starts; ++start) {
        {
            Started settings(watch, QStringLiteral(SETTINGS_BIN), {});
            const std::optional<XWatch::Painted> main = settings.NewWindow(true);
            if (!main)
                return 1;
            if (start == 0) {
                // Where the program puts its circles on this screen, from its own layout tool.
                const QRect client = watch.ClientRect(main->window);
                const QRect screen = QGuiApplication::primaryScreen()->geometry();
                const QRect frame = QGuiApplication::primaryScreen()->availableGeometry();
                const QJsonObject report = layoutReport(
                    {"--outer", QStringLiteral("%1x%2").arg(frame.width()).arg(frame.height()), "--client-origin",
                     QStringLiteral("%1,%2").arg(client.x()).arg(client.y() + menuBar), "--popup-frame", "0,0,0,0",
                     "--screen", QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height())});
                circles = report.value("circles").toArray();
                // The biggest circle not of the tour's type, so that the tour has not shown its popup before.
                const QString first = report.value("board").toObject().value("first").toString();
                QString tourType;
                for (const QJsonValue &value : circles)
                    if (value.toObject().value("name").toString() == first)
                        tourType = value.toObject().value("type").toString();
                for (const QJsonValue &value : circles) {
                    const QRect box = rect(value.toObject().value("box"));
                    if (value.toObject().value("type").toString() != tourType &&
                        box.width() * box.height() > hoverBox.width() * hoverBox.height())
                        hoverBox = box;
                }
                if (hoverBox.isNull())
                    return 1;
                circle = hoverBox.center();
                away = QPoint(client.x() + 10, client.bottom() - 10);
            }
            // Next in a stop's popup, where the layout tool puts it in the popup nearest in size (this process's
            // fonts can differ from the tool's by a pixel): it keeps its place from the middle of the bottom edge.
            const auto next = [&](const QRect &client) {
                const auto anchor = [](const QRect &box) { return QPoint(box.center().x(), box.bottom()); };
                QPoint offset;
                int nearest = std::numeric_limits<int>::max();
                for (const QJsonValue &value : circles) {
                    const QJsonObject popup = value.toObject().value("popup").toObject();
                    const QRect expected = rect(popup.value("client"));
                    const int distance =
                        std::abs(expected.width() - client.width()) + std::abs(expected.height() - client.height());
                    if (distance < nearest) {
                        nearest = distance;
                        offset = rect(popup.value("next")).center() - anchor(expected);
                    }
                }
                return anchor(client) + offset;
            };
            if (!tour(watch, settings, true, next, ours, start == 0 ? &stops : nullptr) ||
                !hover(watch, settings, circle, away, hovers, ours, start == 0 ? &popupRect : nullptr))
                return 1;
        }
        {
            QStringList tourArgument;
            for (const QRect &stop : stops)
                tourArgument << rectArgument(stop);
            Started least(watch, QStringLiteral(FLOOR_BIN), {"--tour", tourArgument.join(QLatin1Char(';'))});
            if (!least.NewWindow(true) ||
                !tour(
                    watch, least, false, [](const QRect &client) { return client.center(); }, floor, nullptr))
                return 1;
        }
        {
            Started least(watch, QStringLiteral(FLOOR_BIN),
                          {"--hover", rectArgument(hoverBox), "--popup", rectArgument(popupRect)});
            if (!least.NewWindow(true) || !hover(watch, least, circle, away, hovers, floor, nullptr))
                return 1;
        }
    }
    print("first hover to popup painted", ours.firstHover, floor.firstHover);
    print("later hover to popup painted", ours.laterHover, floor.laterHover);
    print("GUI thread busy per hover", ours.busy, floor.busy);
    print("Next to the next stop painted", ours.next, floor.next);
    return 0;
}
