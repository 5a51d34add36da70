// The program started where it cannot open a window: it says why in one line on the standard error stream and
// exits with its own code, where Qt would abort and blame the installation; that holds for X and Wayland, each
// looked for as its plugin would, and for a platform left to choose. Platforms other than these are Qt's to judge. Its
// help and version need no display at all, and a command line it cannot read is refused before the display is looked
// for. Runs the real program, whose path the build passes in.
#include "support/TestWaits.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <optional>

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
// compositor would have its socket, then the given NAME=value settings (NAME alone removes it). Started under the
// name given, when one is, as argv[0]; else under its path.
Run runProgram(const QStringList &settings, const QStringList &arguments,
               const std::optional<QString> &argv0 = std::nullopt)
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
    if (argv0)
        program.start(QStringLiteral("/bin/bash"),
                      QStringList{"-c", "exec -a \"$0\" \"$@\"", *argv0, QStringLiteral(SETTINGS_BINARY)} + arguments);
    else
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

// The pattern matches the whole text, across lines.
bool matchesWhole(const QString &pattern, const QString &text)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::DotMatchesEverythingOption)
        .match(text)
        .hasMatch();
}

// What the user gives is quoted in an error as the form reader quotes a definition: 40 characters, then "...".
const QString Long = QString(120 * 1024, u'x');
const QString LongQuoted = QString(40, u'x') + QStringLiteral("...");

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
        QTest::newRow("-display of 120 KB")
            << QStringList{} << QStringList{"-display", Long} << "cannot connect to X server " + LongQuoted;
        QTest::newRow("-display across lines")
            << QStringList{} << QStringList{"-display", ":1\n:2"} << "cannot connect to X server :1\\x0A:2";
        QTest::newRow("WAYLAND_DISPLAY of 120 KB")
            << QStringList{"WAYLAND_DISPLAY=" + Long} << QStringList{}
            << "DISPLAY is not set; cannot connect to Wayland display " + LongQuoted;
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
        QVERIFY2(matchesWhole(answer, run.output), qPrintable(run.output));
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
        QTest::newRow("an argument of 120 KB") << QStringList{Long} << "Unexpected argument '" + LongQuoted + "'.";
        QTest::newRow("an argument across lines") << QStringList{"a\nb"} << "Unexpected argument 'a\\x0Ab'.";
        QTest::newRow("an unknown option of 120 KB")
            << QStringList{"--" + Long} << "Unknown option '" + LongQuoted + "'.";
        // Qt would name each one whole.
        QTest::newRow("unknown options") << QStringList{"--" + Long, "-a", "-b"}
                                         << "Unknown option '" + LongQuoted + "'.";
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

    void namesItselfStartedWithoutAName_data()
    {
        QTest::addColumn<QString>("argv0");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("output"); // a pattern for the whole of the standard output
        QTest::addColumn<QString>("errors");
        const QString name = QRegularExpression::escape(programName());
        const QString version = name + u' ' + QRegularExpression::escape(QStringLiteral(SETTINGS_VERSION)) + u'\n';
        QTest::newRow("--version, empty") << "" << QStringList{"--version"} << version << QString();
        QTest::newRow("--version, a folder") << "/usr/bin/" << QStringList{"--version"} << version << QString();
        QTest::newRow("--help, empty") << "" << QStringList{"--help"}
                                       << QStringLiteral("Usage: %1 \\[options\\]\n.*").arg(name) << QString();
        QTest::newRow("unknown option, empty")
            << "" << QStringList{"-x"} << QString()
            << QStringLiteral("%1: Unknown option 'x'.\nTry '%1 --help' for more information.\n").arg(programName());
    }

    // Whoever starts it may give it no name (argv[0]); it goes by the one it was built as.
    void namesItselfStartedWithoutAName()
    {
        QFETCH(QString, argv0);
        QFETCH(QStringList, arguments);
        QFETCH(QString, output);
        QFETCH(QString, errors);
        const Run run = runProgram({}, arguments, argv0);
        QCOMPARE(run.errors, errors);
        QVERIFY2(matchesWhole(output, run.output), qPrintable(run.output));
        QCOMPARE(run.status, QProcess::NormalExit);
    }
};

QTEST_MAIN(TestNoDisplay)
#include "tst_nodisplay.moc"
