#include "platform/Application.h"
#include "platform/FormReader.h"
#include "app/MainForm.h"
#include "controls/SetupCtrls.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

namespace {
// Ours, unlike Qt's abort when it finds no display.
constexpr int NoDisplayExitCode = 2;
} // namespace

int main(int argc, char *argv[])
{
    const QString displayProblem = TApplication::DisplayProblem(argc, argv);
    if (!displayProblem.isEmpty()) {
        std::fprintf(stderr, "no graphical display: %s\n", qPrintable(displayProblem));
        return NoDisplayExitCode;
    }
    RegisterSetupControls();
    QApplication application(argc, argv);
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
