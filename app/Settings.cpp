#include "app/Language.h"
#include "app/MainForm.h"
#include "controls/SetupCtrls.h"
#include "platform/Application.h"
#include "platform/Echo.h"
#include "platform/FormReader.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

#include <cstdio>
#include <cstring>
#include <optional>

#ifdef Q_OS_LINUX
#include <climits>
#include <unistd.h>
#endif

namespace {
// Ours, unlike Qt's abort when it finds no display.
constexpr int NoDisplayExitCode = 2;
// A command line the program does not understand, as with Qt's own parser.
constexpr int UsageExitCode = 1;

// Qt's own options, which QApplication takes off the command line before the program sees it. They are listed only
// so that they are not taken for unknown ones; the X-only aliases count, since X is where the program runs.
struct QtOption
{
    const char *name;
    bool takesValue;
};
constexpr QtOption QtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"session", true},
    {"style", true},
    {"stylesheet", true},
    {"qmljsdebugger", true},
    {"display", true},
    {"name", true},
    {"visual", true},
    {"geometry", true},
    {"icon", true},
    {"title", true},
    {"reverse", false},
    {"nograb", false},
    {"dograb", false},
    {"testability", false},
    {"widgetcount", false},
};

// Answers --help and --version, and refuses a command line it cannot read, before anything needs a display; empty
// when the program is to start. Only an answer makes a (display-less) application object, for its name.
std::optional<int> AnswerCommandLine(int &argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    // Read as Qt reads its own: -display and --display are the same option.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Explains how to set up the Portavo USB hub board.\n"
                       "Qt's own options, such as -platform, -display and -style, are accepted as well."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help and exits."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays the version and exits."));
    parser.addOption(help);
    parser.addOption(version);
    for (const QtOption &qtOption : QtOptions) {
        QCommandLineOption option(QString::fromLatin1(qtOption.name));
        if (qtOption.takesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    // What the user typed is quoted clipped, and only the first thing wrong, where Qt would quote every unknown
    // option whole; the parser's own errors quote only the options it knows.
    QString error;
    const bool parsed = parser.parse(arguments);
    if (!parser.unknownOptionNames().isEmpty())
        error = QStringLiteral("Unknown option '%1'.").arg(Echo(parser.unknownOptionNames().constFirst()));
    else if (!parsed)
        error = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        error = QStringLiteral("Unexpected argument '%1'.").arg(Echo(parser.positionalArguments().constFirst()));
    else if (!parser.isSet(help) && !parser.isSet(version))
        return std::nullopt;

    QCoreApplication application(argc, argv);
    const QByteArray name = Echo(QCoreApplication::applicationName()).toLocal8Bit();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", name.constData(), qPrintable(error),
                     name.constData());
        return UsageExitCode;
    }
    if (parser.isSet(help))
        std::fputs(qPrintable(parser.helpText()), stdout);
    else
        std::printf("%s %s\n", name.constData(), qPrintable(QCoreApplication::applicationVersion()));
    return EXIT_SUCCESS;
}

// Qt names the program by the file name in argv[0], which whoever starts it may leave out ("" or a folder); then
// it goes by the name of its file, the installed one or the build tree's, as the system knows it, and by the
// installed name where the system cannot say.
void NameProgram(int argc, char *argv[])
{
    static char installedName[] = SETTINGS_INSTALLED_NAME;
    if (argc < 1)
        return;
    const char *slash = std::strrchr(argv[0], '/');
    if (*(slash ? slash + 1 : argv[0]) != '\0')
        return;
    argv[0] = installedName;
#ifdef Q_OS_LINUX
    static char file[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", file, sizeof file - 1);
    if (length > 0) {
        file[length] = '\0';
        char *name = std::strrchr(file, '/');
        argv[0] = name ? name + 1 : file;
    }
#endif
}
} // namespace

int main(int argc, char *argv[])
{
    NameProgram(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(SETTINGS_VERSION));
    // The desktop entry, the AppStream metadata and the icons are installed under this id: the window system is
    // told it, so that the desktop matches our windows to them.
    QGuiApplication::setDesktopFileName(QStringLiteral(SETTINGS_APP_ID));
    if (const std::optional<int> exitCode = AnswerCommandLine(argc, argv))
        return *exitCode;

    const QString displayProblem = TApplication::ChooseDisplay(argc, argv);
    if (!displayProblem.isEmpty()) {
        std::fprintf(stderr, "no graphical display: %s\n", qPrintable(displayProblem));
        return NoDisplayExitCode;
    }
    for (const QString &dropped : TApplication::DropUnusableScaleFactors())
        std::fprintf(stderr, "%s\n", qPrintable(dropped));
    RegisterSetupControls();
    QApplication application(argc, argv);
    InstallTranslations(application);
    // Made first, so that its keyboard conventions hold in every window the program shows.
    TApplication::Instance();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon.png")));

    std::unique_ptr<TMainForm> mainForm;
    try {
        mainForm = CreateMainForm();
    } catch (const EFormError &error) {
        return ReportLoadFailure(error);
    }
    mainForm->Show();
    return QApplication::exec();
}
