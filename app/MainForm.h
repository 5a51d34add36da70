#pragma once

#include "Form.h"

#include <memory>

class EFormError;
class TBoardImage;
class TMainMenu;
class TMenuItem;

// The settings guide's main window: everything on it comes from its form definition.
class TMainForm : public TForm
{
    Q_OBJECT
    Q_MOC_INCLUDE("BoardImage.h")
    Q_MOC_INCLUDE("MainMenu.h")
    Q_MOC_INCLUDE("MenuItem.h")
    // Components of the definition, filled in by name when it is read.
    Q_PROPERTY(TMainMenu *MainMenu1 MEMBER MainMenu1)
    Q_PROPERTY(TMenuItem *File1 MEMBER File1)
    Q_PROPERTY(TMenuItem *Help1 MEMBER Help1)
    Q_PROPERTY(TMenuItem *Howtousethisprogram1 MEMBER Howtousethisprogram1)
    Q_PROPERTY(TMenuItem *Exit2 MEMBER Exit2)
    Q_PROPERTY(TMenuItem *TechnicalSupport1 MEMBER TechnicalSupport1)
    Q_PROPERTY(TBoardImage *BoardImage1 MEMBER BoardImage1)
public:
    explicit TMainForm(QWidget *parent = nullptr);

    TMainMenu *MainMenu1 = nullptr;
    TMenuItem *File1 = nullptr;
    TMenuItem *Help1 = nullptr;
    TMenuItem *Howtousethisprogram1 = nullptr;
    TMenuItem *Exit2 = nullptr;
    TMenuItem *TechnicalSupport1 = nullptr;
    TBoardImage *BoardImage1 = nullptr;

    static constexpr const char *DefinitionFile = ":/MainForm.form";

public slots:
    void Howtousethisprogram1Click(QObject *sender);
    void Exit2Click(QObject *sender);
    void TechnicalSupport1Click(QObject *sender);
    void FormCreate(QObject *sender);
};

// Builds the main window from a definition; throws EFormError when the definition is bad.
std::unique_ptr<TMainForm> CreateMainForm(const QString &definitionFile = TMainForm::DefinitionFile);

// Tells the user why the main window could not be built and answers the exit code for that.
int ReportLoadFailure(const EFormError &error);
