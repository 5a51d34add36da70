#include "app/MainForm.h"

#include "controls/HelpForm.h"
#include "controls/SetupSupporter.h"
#include "controls/TechForm.h"
#include "controls/ThreeJumper.h"
#include "platform/Application.h"
#include "platform/FormReader.h"
#include "platform/RadioButton.h"

#include <QCoreApplication>
#include <QPointer>

#include <cstdio>
#include <initializer_list>

namespace {

void setJumperStates(std::initializer_list<TThreeJumper *> jumpers, TThreeJumper::TJumperState state)
{
    for (TThreeJumper *jumper : jumpers)
        if (jumper)
            jumper->SetJumperState(state);
}

} // namespace

TMainForm::TMainForm(QWidget *parent) : TForm(parent) {}

// The Help menu's windows are the setup supporter's; before its first idle moment they do not exist yet.
void TMainForm::Howtousethisprogram1Click(QObject *)
{
    if (SetSup && SetSup->HelpForm)
        SetSup->HelpForm->show();
}

void TMainForm::Closehelpdialog1Click(QObject *)
{
    if (SetSup && SetSup->HelpForm)
        SetSup->HelpForm->hide();
}

void TMainForm::DisplayClick(QObject *)
{
    if (SetSup && SetSup->PCIForm)
        SetSup->PCIForm->show();
}

void TMainForm::Exit2Click(QObject *)
{
    close();
}

void TMainForm::TechnicalSupport1Click(QObject *)
{
    if (SetSup && SetSup->TechForm)
        SetSup->TechForm->show();
}

// The supporter builds its windows once the program runs, at the first idle moment.
void TMainForm::FormCreate(QObject *)
{
    if (!SetSup)
        return;
    TApplication::Instance()->SetOnIdle([supporter = QPointer<TSetupSupporter>(SetSup)] {
        if (supporter)
            supporter->AppIdle();
        else
            TApplication::Instance()->SetOnIdle({});
    });
}

// The two power jumpers and the two power radio buttons always show the same power source: the cap on the
// VBUS pair (jsRight) is bus power, on the VEXT pair (jsLeft) external power. A definition may bind these
// handlers to any event and leave out any of the four controls: they act only on a sender of the right class,
// and only on the controls that exist.
void TMainForm::BusPowerJumperClick(QObject *sender)
{
    const auto *jumper = qobject_cast<TThreeJumper *>(sender);
    if (!jumper)
        return;
    const TThreeJumper::TJumperState state =
        jumper->JumperState() == TThreeJumper::jsRight ? TThreeJumper::jsRight : TThreeJumper::jsLeft;
    // Checking a radio button runs BusPowerRadioClick inside; both reach the same state.
    if (TRadioButton *radio = state == TThreeJumper::jsRight ? BusPowerRadio : ExtPowerRadio)
        radio->SetChecked(true);
    setJumperStates({BusPowerJumper0, BusPowerJumper1}, state);
}

void TMainForm::BusPowerRadioClick(QObject *sender)
{
    if (!qobject_cast<TRadioButton *>(sender) || !BusPowerRadio)
        return;
    setJumperStates({BusPowerJumper0, BusPowerJumper1},
                    BusPowerRadio->Checked() ? TThreeJumper::jsRight : TThreeJumper::jsLeft);
}

std::unique_ptr<TMainForm> CreateMainForm(const QString &definitionFile)
{
    auto form = std::make_unique<TMainForm>();
    // A component renamed or left out of the definition would leave its field empty, and what uses it silently off.
    ReadFormFile(form.get(), definitionFile, TUnboundFields::Refused);
    form->DoCreate();
    return form;
}

int ReportLoadFailure(const EFormError &error)
{
    //: %1 is the reader's own report (in English): the definition's file, the line and what is wrong there.
    const QString message = TMainForm::tr("The settings window cannot be built.\n\n%1").arg(error.Message());
    std::fprintf(stderr, "%s\n", qPrintable(message));
    TApplication::Instance()->MessageBox(message, TMainForm::tr("Setup"), QMessageBox::Critical);
    return 2;
}
