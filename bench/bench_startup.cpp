// Start-up of the shipped program, from exec to the last pixel of the first complete paint of its maximised main
// window (board, circles and menu bar), against the floor: floor_window, the least Qt Widgets program that shows
// the same photograph maximised with a menu bar and one line of text, built with the same flags and nothing of ours
// linked. Both are started alternately, each start a new process, and measured in one run as ratios:
//  - time: on an X display the server's own notice (DAMAGE) tells when the window's whole area has been painted;
//    offscreen, where no server tells, paint_probe is preloaded into both and reports the end of that paint;
//  - peak memory (the process's peak resident set) at that paint and a second later, when the program is idle;
//  - instructions from exec to that paint, counted by callgrind, the probe ending the process there.
//
//   bench_startup [runs [instruction runs]] [--profiles DIR]     (default 15 and 3; DIR keeps callgrind's files)
//
// Uses the offscreen platform unless QT_QPA_PLATFORM is set; scripts/bench also runs it on an Xvfb display with
// a window manager (QT_QPA_PLATFORM=xcb).

#include "XWatch.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace {

constexpr qint64 Second = 1000000000;
// Only a broken start takes this long, even on a machine with every core busy.
constexpr qint64 Timeout = 60 * Second;
// How long after its first paint a start is taken to be idle.
constexpr qint64 Settle = Second;

struct Program
{
    const char *name;
    const char *path;
};
const Program Programs[] = {{"Settings", SETTINGS_BIN}, {"least program", FLOOR_BIN}};

struct Sample
{
    double milliseconds = 0;
    double peakKilobytes = 0;
    double settledKilobytes = 0; // 0 when not measured
};

// The environment of this process with the given variables added.
std::vector<std::string> environment(const std::vector<std::string> &extra)
{
    std::vector<std::string> variables(extra);
    for (char **variable = environ; *variable; ++variable)
        variables.emplace_back(*variable);
    return variables;
}

pid_t spawn(const std::vector<std::string> &arguments, const std::vector<std::string> &variables, int probeFd)
{
    std::vector<char *> argv, envp;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    for (const std::string &variable : variables)
        envp.push_back(const_cast<char *>(variable.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (probeFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, probeFd, 3);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

double peakResidentKilobytes(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble();
    return 0;
}

void stop(pid_t pid)
{
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// One start on an X display: timed until the server has the whole maximised window painted.
bool startOnX(XWatch &watch, const Program &program, bool settle, Sample &sample)
{
    watch.Forget();
    const qint64 started = NowNanoseconds();
    const pid_t pid = spawn({program.path}, environment({}), -1);
    if (pid < 0)
        return false;
    const std::optional<XWatch::Painted> painted =
        watch.WaitPainted([&](xcb_window_t window,
                              QSize size) { return watch.PidOf(window) == pid && watch.FillsWorkArea(window, size); },
                          started + Timeout);
    if (painted) {
        sample.milliseconds = (painted->nanoseconds - started) / 1e6;
        sample.peakKilobytes = peakResidentKilobytes(pid);
        if (settle) {
            // The notices keep coming while the program settles; read them so that the server is not held up.
            watch.WaitPainted({}, painted->nanoseconds + Settle);
            sample.settledKilobytes = peakResidentKilobytes(pid);
        }
    }
    stop(pid);
    return painted.has_value();
}

// One start where no window system tells: the preloaded probe says when the paint has been done.
bool startOffscreen(const Program &program, bool settle, Sample &sample)
{
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return false;
    const qint64 started = NowNanoseconds();
    const pid_t pid = spawn({program.path}, environment({"LD_PRELOAD=" PAINT_PROBE, "PAINT_PROBE_FD=3"}), report[1]);
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        return false;
    }
    char line[64] = {};
    const ssize_t length = read(report[0], line, sizeof line - 1);
    const qint64 ended = NowNanoseconds();
    close(report[0]);
    const bool painted = length > 0 && std::strncmp(line, "painted ", 8) == 0;
    if (painted) {
        sample.milliseconds = (ended - started) / 1e6;
        sample.peakKilobytes = std::atof(line + 8);
        if (settle) {
            std::this_thread::sleep_for(std::chrono::nanoseconds(Settle));
            sample.settledKilobytes = peakResidentKilobytes(pid);
        }
    }
    stop(pid);
    return painted;
}

// Instructions from exec to the first complete paint, as callgrind counts them in the started process (on X, a
// process that Qt forks is counted apart, in its own file). Keeps the profile as DIR/callgrind.<program>.<run>.out.
double instructions(const Program &program, const QString &profiles, int run)
{
    const QString name =
        QStringLiteral("%1/callgrind.%2.%3")
            .arg(profiles, QString::fromLatin1(program.name).replace(QLatin1Char(' '), QLatin1Char('_')))
            .arg(run);
    const pid_t pid = spawn({"/usr/bin/valgrind", "--tool=callgrind", "--log-file=" + name.toStdString() + ".log",
                             "--callgrind-out-file=" + name.toStdString() + ".out.%p", program.path},
                            environment({"LD_PRELOAD=" PAINT_PROBE, "PAINT_PROBE_EXIT=1"}), -1);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 0;
    QFile::remove(name + QStringLiteral(".out"));
    QFile::rename(QStringLiteral("%1.out.%2").arg(name).arg(pid), name + QStringLiteral(".out"));
    QFile log(name + QStringLiteral(".log"));
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray ours = QStringLiteral("==%1== Collected : ").arg(pid).toLatin1();
    for (const QByteArray &line : log.readAll().split('\n'))
        if (line.startsWith(ours))
            return line.mid(ours.size()).trimmed().toDouble();
    return 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The median of the ratios of the pairs, one start of each, and their lowest and highest: how far one run's
// ratio can be from another's.
QString ratios(const std::vector<double> &ours, const std::vector<double> &floor)
{
    std::vector<double> pairs;
    for (size_t index = 0; index < ours.size() && index < floor.size(); ++index)
        if (ours[index] > 0 && floor[index] > 0)
            pairs.push_back(ours[index] / floor[index]);
    std::sort(pairs.begin(), pairs.end());
    if (pairs.empty())
        return QStringLiteral("no ratio");
    return QStringLiteral("ratio %1 (pairs %2 to %3)")
        .arg(median(ours) / median(floor), 0, 'f', 3)
        .arg(pairs.front(), 0, 'f', 2)
        .arg(pairs.back(), 0, 'f', 2);
}

void print(const char *what, const char *unit, int precision, const std::vector<double> &ours,
           const std::vector<double> &floor)
{
    std::printf("%s (median of %zu): Settings %.*f %s, least program %.*f %s, %s\n", what, ours.size(), precision,
                median(ours), unit, precision, median(floor), unit, qPrintable(ratios(ours, floor)));
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<int> counts;
    QString profiles = QStringLiteral("/tmp");
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--profiles") == 0 && index + 1 < argc)
            profiles = QString::fromLocal8Bit(argv[++index]);
        else
            counts.push_back(std::max(1, std::atoi(argv[index])));
    }
    const int runs = counts.size() > 0 ? counts[0] : 15;
    const int instructionRuns = counts.size() > 1 ? counts[1] : 3;
    // Idle memory needs a second a start: a few starts tell it.
    const int settledRuns = std::min(runs, 5);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool onX = qgetenv("QT_QPA_PLATFORM") == "xcb";
    std::optional<XWatch> watch;
    if (onX) {
        watch.emplace();
        if (!watch->ok()) {
            std::fprintf(stderr, "no X display with the DAMAGE extension\n");
            return 1;
        }
    }

    std::vector<double> times[2], peaks[2], settled[2], counted[2];
    for (int run = 0; run < runs; ++run) {
        for (int side = 0; side < 2; ++side) {
            Sample sample;
            const bool settle = run < settledRuns;
            if (!(onX ? startOnX(*watch, Programs[side], settle, sample)
                      : startOffscreen(Programs[side], settle, sample))) {
                std::fprintf(stderr, "%s did not report its first complete paint\n", Programs[side].name);
                return 1;
            }
            times[side].push_back(sample.milliseconds);
            peaks[side].push_back(sample.peakKilobytes);
            if (settle)
                settled[side].push_back(sample.settledKilobytes);
        }
    }
    for (int run = 0; run < instructionRuns; ++run) {
        for (int side = 0; side < 2; ++side) {
            const double count = instructions(Programs[side], profiles, run);
            if (count <= 0) {
                std::fprintf(stderr, "callgrind counted no instructions for %s (see %s)\n", Programs[side].name,
                             qPrintable(profiles));
                return 1;
            }
            counted[side].push_back(count / 1e6);
        }
    }
    print("start-up to first complete paint", "ms", 1, times[0], times[1]);
    print("instructions to first complete paint", "M", 1, counted[0], counted[1]);
    print("peak memory at first paint", "KiB", 0, peaks[0], peaks[1]);
    print("peak memory a second after first paint", "KiB", 0, settled[0], settled[1]);
    return 0;
}
