/*
 * Declares the main window as a set of named component fields and the handlers that join them.
 * CreateMainForm makes the form, has ReadFormFile fill the fields through their properties, and
 * only then runs DoCreate, so creation code finds its components in place. The menu handlers reach
 * their windows through SetSup, which FormCreate ties to the application's idle moments. The power
 * handlers pass one state between the jumpers and the radio buttons. A definition that cannot be
 * used ends as an EFormError, which ReportLoadFailure shows and turns into exit code 2.
 */
#pragma once

#include "platform/Form.h"

#include <QPointer>

#include <memory>

// Pointers need no more than these names, and the Q_MOC_INCLUDE lines give the generated
// meta-object code the full component types. A source file that calls into a component includes
// its header itself; a component of a new class needs an entry in both places.
class EFormError;
class TBoardHighlight;
class TBoardImage;
class TMainMenu;
class TMenuItem;
class TRadioPanel;
class TSetupSupporter;
class TImage;
class TLabel;
class TRadioButton;
class TThreeJumper;

// The settings guide's main window: everything on it comes from its form definition.
class TMainForm : public TForm
{
    Q_OBJECT
    Q_MOC_INCLUDE("controls/BoardImage.h")
    Q_MOC_INCLUDE("platform/MainMenu.h")
    Q_MOC_INCLUDE("platform/MenuItem.h")
    Q_MOC_INCLUDE("controls/BoardHighlight.h")
    Q_MOC_INCLUDE("controls/RadioPanel.h")
    Q_MOC_INCLUDE("platform/Image.h")
    Q_MOC_INCLUDE("platform/Label.h")
    Q_MOC_INCLUDE("platform/RadioButton.h")
    Q_MOC_INCLUDE("controls/ThreeJumper.h")
    Q_MOC_INCLUDE("controls/SetupSupporter.h")
    // Every pixel of a window is kept in memory: 8192 square is 256 MiB, and wider than screens are.
    Q_CLASSINFO("Width range", "0..8192")
    Q_CLASSINFO("Height range", "0..8192")
    Q_CLASSINFO("ClientWidth range", "0..8192")
    Q_CLASSINFO("ClientHeight range", "0..8192")
    // Components of the definition, filled in by name when it is read.
    Q_PROPERTY(TMainMenu *MainMenu1 MEMBER MainMenu1)
    Q_PROPERTY(TMenuItem *File1 MEMBER File1)
    Q_PROPERTY(TMenuItem *Help1 MEMBER Help1)
    Q_PROPERTY(TMenuItem *Howtousethisprogram1 MEMBER Howtousethisprogram1)
    Q_PROPERTY(TMenuItem *Exit2 MEMBER Exit2)
    Q_PROPERTY(TMenuItem *TechnicalSupport1 MEMBER TechnicalSupport1)
    Q_PROPERTY(TBoardImage *BoardImage1 MEMBER BoardImage1)
    Q_PROPERTY(TRadioPanel *PowerPanel MEMBER PowerPanel)
    Q_PROPERTY(TBoardHighlight *PowerHighlight MEMBER PowerHighlight)
    Q_PROPERTY(TSetupSupporter *SetSup MEMBER SetSup)
    Q_PROPERTY(TRadioButton *BusPowerRadio MEMBER BusPowerRadio)
    Q_PROPERTY(TRadioButton *ExtPowerRadio MEMBER ExtPowerRadio)
    Q_PROPERTY(TBoardHighlight *USBUpstreamHighlight0 MEMBER USBUpstreamHighlight0)
    Q_PROPERTY(TRadioPanel *USBUpstreamPanel MEMBER USBUpstreamPanel)
    Q_PROPERTY(TThreeJumper *BusPowerJumper0 MEMBER BusPowerJumper0)
    Q_PROPERTY(TBoardHighlight *LEDUpstreamHighlight MEMBER LEDUpstreamHighlight)
    Q_PROPERTY(TRadioPanel *LEDUpstreamPanel MEMBER LEDUpstreamPanel)
    Q_PROPERTY(TBoardHighlight *DCINHighlight1 MEMBER DCINHighlight1)
    Q_PROPERTY(TRadioPanel *DCINPanel MEMBER DCINPanel)
    Q_PROPERTY(TLabel *Label1 MEMBER Label1)
    Q_PROPERTY(TLabel *Label2 MEMBER Label2)
    Q_PROPERTY(TBoardHighlight *USBUpstreamHighlight1 MEMBER USBUpstreamHighlight1)
    Q_PROPERTY(TRadioPanel *LEDFaultPanel MEMBER LEDFaultPanel)
    Q_PROPERTY(TBoardHighlight *USBDownstreamHighlight0 MEMBER USBDownstreamHighlight0)
    Q_PROPERTY(TRadioPanel *USBDownstreamPanel MEMBER USBDownstreamPanel)
    Q_PROPERTY(TThreeJumper *BusPowerJumper1 MEMBER BusPowerJumper1)
    Q_PROPERTY(TImage *Image1 MEMBER Image1)
    Q_PROPERTY(TBoardHighlight *DCINHighlight0 MEMBER DCINHighlight0)
    Q_PROPERTY(TBoardHighlight *DCINHighlight2 MEMBER DCINHighlight2)
    Q_PROPERTY(TBoardHighlight *USBDownstreamHighlight1 MEMBER USBDownstreamHighlight1)
    Q_PROPERTY(TBoardHighlight *USBDownstreamHighlight2 MEMBER USBDownstreamHighlight2)
    Q_PROPERTY(TBoardHighlight *USBDownstreamHighlight3 MEMBER USBDownstreamHighlight3)
    Q_PROPERTY(TBoardHighlight *LEDDownstreamHighlight0 MEMBER LEDDownstreamHighlight0)
    Q_PROPERTY(TBoardHighlight *LEDDownstreamHighlight1 MEMBER LEDDownstreamHighlight1)
    Q_PROPERTY(TBoardHighlight *LEDDownstreamHighlight2 MEMBER LEDDownstreamHighlight2)
    Q_PROPERTY(TBoardHighlight *LEDDownstreamHighlight3 MEMBER LEDDownstreamHighlight3)
    Q_PROPERTY(TBoardHighlight *LEDFaultHighlight MEMBER LEDFaultHighlight)
    Q_PROPERTY(TRadioPanel *LEDExternalPanel MEMBER LEDExternalPanel)
    Q_PROPERTY(TBoardHighlight *LEDExternalHighlight MEMBER LEDExternalHighlight)
    Q_PROPERTY(TRadioPanel *LEDDownstreamPanel MEMBER LEDDownstreamPanel)
public:
    // Leaves every component field null; CreateMainForm is what fills them.
    explicit TMainForm(QWidget *parent = nullptr);

    // Guarded: a component can be gone before the window is, and a handler may still run then.
    QPointer<TMainMenu> MainMenu1;
    // Field and property go in pairs: the reader finds a field through the Q_PROPERTY of its name,
    // so a component added or renamed here has to change there and in the definition too.
    QPointer<TMenuItem> File1;
    QPointer<TMenuItem> Help1;
    QPointer<TMenuItem> Howtousethisprogram1;
    QPointer<TMenuItem> Exit2;
    QPointer<TMenuItem> TechnicalSupport1;
    QPointer<TBoardImage> BoardImage1;
    QPointer<TRadioPanel> PowerPanel;
    QPointer<TBoardHighlight> PowerHighlight;
    // Null here means FormCreate installs no idle handler and the help and support menu items do
    // nothing. Its windows appear later than the supporter itself, so handlers test both pointers.
    QPointer<TSetupSupporter> SetSup;
    // The one radio button whose state BusPowerRadioClick reads: checked puts the jumpers at
    // jsRight, unchecked at jsLeft. Without it that handler leaves the jumpers alone.
    QPointer<TRadioButton> BusPowerRadio;
    // Checked by BusPowerJumperClick when a jumper is not at jsRight; its own state is never read
    // by the handlers.
    QPointer<TRadioButton> ExtPowerRadio;
    QPointer<TBoardHighlight> USBUpstreamHighlight0;
    QPointer<TRadioPanel> USBUpstreamPanel;
    // Moves together with BusPowerJumper1; if either is missing, the other is still set.
    QPointer<TThreeJumper> BusPowerJumper0;
    QPointer<TBoardHighlight> LEDUpstreamHighlight;
    QPointer<TRadioPanel> LEDUpstreamPanel;
    QPointer<TBoardHighlight> DCINHighlight1;
    QPointer<TRadioPanel> DCINPanel;
    QPointer<TLabel> Label1;
    QPointer<TLabel> Label2;
    QPointer<TBoardHighlight> USBUpstreamHighlight1;
    QPointer<TRadioPanel> LEDFaultPanel;
    QPointer<TBoardHighlight> USBDownstreamHighlight0;
    QPointer<TRadioPanel> USBDownstreamPanel;
    QPointer<TThreeJumper> BusPowerJumper1;
    QPointer<TImage> Image1;
    QPointer<TBoardHighlight> DCINHighlight0;
    QPointer<TBoardHighlight> DCINHighlight2;
    QPointer<TBoardHighlight> USBDownstreamHighlight1;
    QPointer<TBoardHighlight> USBDownstreamHighlight2;
    QPointer<TBoardHighlight> USBDownstreamHighlight3;
    QPointer<TBoardHighlight> LEDDownstreamHighlight0;
    QPointer<TBoardHighlight> LEDDownstreamHighlight1;
    QPointer<TBoardHighlight> LEDDownstreamHighlight2;
    QPointer<TBoardHighlight> LEDDownstreamHighlight3;
    QPointer<TBoardHighlight> LEDFaultHighlight;
    QPointer<TRadioPanel> LEDExternalPanel;
    QPointer<TBoardHighlight> LEDExternalHighlight;
    QPointer<TRadioPanel> LEDDownstreamPanel;

    // The ":/" prefix names a Qt resource, so the default definition is read from inside the
    // program and needs no file on disk.
    static constexpr const char *DefinitionFile = ":/MainForm.form";

public slots:
    // Being slots, the handlers are known to Qt's meta-object by name and signature, which matters
    // when renaming one. All but the two power handlers ignore the sender.
    void Howtousethisprogram1Click(QObject *sender);
    void Closehelpdialog1Click(QObject *sender);
    void DisplayClick(QObject *sender);
    // Closes this window with close() and does not quit the application directly.
    void Exit2Click(QObject *sender);
    void TechnicalSupport1Click(QObject *sender);
    // Must run after SetSup is filled, since it returns quietly without it. The idle handler holds
    // a guarded pointer to the supporter and not to the form; once the supporter is gone, the next
    // idle moment removes the handler.
    void FormCreate(QObject *sender);
    // Takes the state the sender already has and treats anything but jsRight as jsLeft. With
    // BusPowerJumper1 at jsRight, it checks BusPowerRadio and then sets both jumpers to jsRight.
    // That last step is what keeps the jumpers equal when the radio button is absent.
    void BusPowerJumperClick(QObject *sender);
    // Reads BusPowerRadio whichever radio button sent the event: a click on ExtPowerRadio that
    // leaves BusPowerRadio unchecked moves both jumpers to jsLeft. It changes no radio button
    // itself.
    void BusPowerRadioClick(QObject *sender);
};

// Builds the main window from a definition; throws EFormError when the definition is bad or leaves a field of
// the window without its component.
std::unique_ptr<TMainForm> CreateMainForm(const QString &definitionFile = TMainForm::DefinitionFile);

// Tells the user why the main window could not be built and answers the exit code for that.
int ReportLoadFailure(const EFormError &error);
