// The program started where it cannot open a window: it says why in one line on the standard error stream and
// exits with its own code, where Qt would abort and blame the installation; that holds for X and Wayland, each
// looked for as its plugin would, and for a platform left to choose. Platforms other than these are Qt's to judge. Its
// help and version need no display at all, and a command line it cannot read is refused before the display is looked
// for. Runs the real program, whose path the build passes in.
#include "TestWaits.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

namespace {

constexpr int NoDisplayExitCode = 2;
constexpr int UsageExitCode = 1;

struct Run
{
    QProcess::ExitStatus status;
    int code;
    QString errors;
    QString output;
};

// The test's own environment without any display or platform choice, with an empty runtime folder where a Wayland
// compositor would have its socket, then the given NAME=value settings (NAME alone removes it).
Run runProgram(const QStringList &settings, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        environment.remove(QString::fromLatin1(name));
    const QTemporaryDir runtime;
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    for (const QString &setting : settings)
        if (setting.contains(u'='))
            environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        else
            environment.remove(setting);
    QProcess program;
    program.setProcessEnvironment(environment);
    // Where Qt aborts, no core file is left behind.
    program.setChildProcessModifier([] {
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
    });
    program.start(QStringLiteral(SETTINGS_BINARY), arguments);
    if (!program.waitForFinished(WaitBoundMs)) {
        program.kill();
        program.waitForFinished(WaitBoundMs);
        return {QProcess::CrashExit, -1, QStringLiteral("still running"), {}};
    }
    return {program.exitStatus(), program.exitCode(), QString::fromLocal8Bit(program.readAllStandardError()),
            QString::fromLocal8Bit(program.readAllStandardOutput())};
}

// The name the program goes by in what it prints: its file's.
QString programName()
{
    return QFileInfo(QStringLiteral(SETTINGS_BINARY)).fileName();
}

} // namespace

class TestNoDisplay : public QObject
{
    Q_OBJECT
private slots:
    void saysWhyAndExits_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no DISPLAY") << QStringList{} << QStringList{} << "DISPLAY is not set";
        QTest::newRow("empty DISPLAY") << QStringList{"DISPLAY="} << QStringList{} << "DISPLAY is not set";
        QTest::newRow("X asked for, no DISPLAY")
            << QStringList{"QT_QPA_PLATFORM=xcb"} << QStringList{} << "DISPLAY is not set";
        QTest::newRow("no X server at DISPLAY")
            << QStringList{"DISPLAY=:9999"} << QStringList{} << "cannot connect to X server :9999";
        QTest::newRow("X asked for by argument over another platform")
            << QStringList{"QT_QPA_PLATFORM=offscreen", "DISPLAY=:9999"} << QStringList{"-platform", "xcb"}
            << "cannot connect to X server :9999";
        QTest::newRow("no X server at -display")
            << QStringList{} << QStringList{"-display", ":9998"} << "cannot connect to X server :9998";
        // Qt would try Wayland first in these, then X.
        QTest::newRow("no compositor at WAYLAND_DISPLAY")
            << QStringList{"WAYLAND_DISPLAY=no-such-wayland-socket"} << QStringList{}
            << "DISPLAY is not set; cannot connect to Wayland display no-such-wayland-socket";
        QTest::newRow("no compositor at WAYLAND_DISPLAY, no X server at DISPLAY")
            << QStringList{"WAYLAND_DISPLAY=no-such-wayland-socket", "DISPLAY=:9999"} << QStringList{}
            << "cannot connect to X server :9999; cannot connect to Wayland display no-such-wayland-socket";
        QTest::newRow("no compositor at a WAYLAND_DISPLAY path")
            << QStringList{"WAYLAND_DISPLAY=/nonexistent/wayland-1", "XDG_RUNTIME_DIR"} << QStringList{}
            << "DISPLAY is not set; cannot connect to Wayland display /nonexistent/wayland-1";
        QTest::newRow("Wayland session without a compositor")
            << QStringList{"XDG_SESSION_TYPE=wayland"} << QStringList{}
            << "DISPLAY is not set; cannot connect to Wayland display wayland-0";
        QTest::newRow("Wayland session without a compositor or a runtime folder")
            << QStringList{"XDG_SESSION_TYPE=wayland", "XDG_RUNTIME_DIR"} << QStringList{}
            << "DISPLAY is not set; cannot find Wayland display wayland-0: XDG_RUNTIME_DIR is not set";
        QTest::newRow("Wayland asked for, no compositor")
            << QStringList{"QT_QPA_PLATFORM=wayland", "DISPLAY=:9999"} << QStringList{}
            << "cannot connect to Wayland display wayland-0";
        QTest::newRow("Wayland asked for by argument, no compositor")
            << QStringList{"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=no-such-wayland-socket"}
            << QStringList{"-platform", "wayland-egl"} << "cannot connect to Wayland display no-such-wayland-socket";
        QTest::newRow("X, then Wayland asked for, neither there")
            << QStringList{"QT_QPA_PLATFORM=xcb;wayland"} << QStringList{}
            << "DISPLAY is not set; cannot connect to Wayland display wayland-0";
        QTest::newRow("Wayland, then X asked for, neither there")
            << QStringList{"QT_QPA_PLATFORM=wayland;xcb", "DISPLAY=:9999"} << QStringList{}
            << "cannot connect to Wayland display wayland-0; cannot connect to X server :9999";
    }

    void saysWhyAndExits()
    {
        QFETCH(QStringList, settings);
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        const Run run = runProgram(settings, arguments);
        QCOMPARE(run.errors, QStringLiteral("no graphical display: ") + reason + u'\n');
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.code, NoDisplayExitCode);
    }

    void otherPlatformsAreLeftToQt_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("another platform") << QStringList{"QT_QPA_PLATFORM=no-such-platform"} << QStringList{};
        QTest::newRow("another platform by argument")
            << QStringList{"DISPLAY=:9999"} << QStringList{"-platform", "no-such-platform"};
        QTest::newRow("another platform after X and Wayland")
            << QStringList{"QT_QPA_PLATFORM=xcb;wayland;no-such-platform"} << QStringList{};
    }

    // None of these can open a window either, but Qt is the one to say so.
    void otherPlatformsAreLeftToQt()
    {
        QFETCH(QStringList, settings);
        QFETCH(QStringList, arguments);
        const Run run = runProgram(settings, arguments);
        QVERIFY2(!run.errors.contains(QStringLiteral("no graphical display")), qPrintable(run.errors));
        QVERIFY2(run.errors.contains(QStringLiteral("platform plugin")), qPrintable(run.errors));
        QVERIFY(run.status != QProcess::NormalExit || run.code != NoDisplayExitCode);
    }

    void answersWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("answer"); // a pattern for the whole of the standard output
        const QString usage = QStringLiteral("Usage: \\S*%1 \\[options\\]\n.*\n  -v, --version .*")
                                  .arg(QRegularExpression::escape(programName()));
        const QString version = QRegularExpression::escape(programName() + u' ' + QStringLiteral(SETTINGS_VERSION));
        QTest::newRow("--help") << QStringList{"--help"} << usage;
        QTest::newRow("-h") << QStringList{"-h"} << usage;
        QTest::newRow("--version") << QStringList{"--version"} << version + u'\n';
        QTest::newRow("-v") << QStringList{"-v"} << version + u'\n';
        // Qt's own options, with their values, are no unknown options.
        QTest::newRow("after Qt's options")
            << QStringList{"-platform", "xcb", "--display", ":9999", "-style=Fusion", "-reverse", "--version"}
            << version + u'\n';
    }

    void answersWithoutDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, answer);
        const Run run = runProgram({}, arguments);
        QCOMPARE(run.errors, QString());
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(answer),
                                    QRegularExpression::DotMatchesEverythingOption)
                     .match(run.output)
                     .hasMatch(),
                 qPrintable(run.output));
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.code, 0);
    }

    void refusesWhatItCannotRead_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << "Unknown option 'frobnicate'.";
        QTest::newRow("unknown single-dash option") << QStringList{"-frobnicate"} << "Unknown option 'frobnicate'.";
        QTest::newRow("unknown option after help")
            << QStringList{"--help", "--frobnicate"} << "Unknown option 'frobnicate'.";
        QTest::newRow("Qt's option without its value") << QStringList{"-display"} << "Missing value after '-display'.";
        QTest::newRow("an argument") << QStringList{"board.form"} << "Unexpected argument 'board.form'.";
    }

    // Refused before the display is looked for: the one thing wrong is said, and nothing else.
    void refusesWhatItCannotRead()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        const Run run = runProgram({}, arguments);
        QCOMPARE(run.errors,
                 QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(programName(), reason));
        QCOMPARE(run.output, QString());
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.code, UsageExitCode);
    }
};

QTEST_MAIN(TestNoDisplay)
#include "TestWaits.h"
#include "tst_nodisplay.moc"
