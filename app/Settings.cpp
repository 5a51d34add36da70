#include "Application.h"
#include "FormReader.h"
#include "MainForm.h"
#include "SetupCtrls.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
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
