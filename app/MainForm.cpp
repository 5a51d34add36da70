#include "MainForm.h"

#include "Application.h"
#include "FormReader.h"

#include <QCoreApplication>

#include <cstdio>

TMainForm::TMainForm(QWidget *parent) : TForm(parent) {}

void TMainForm::Howtousethisprogram1Click(QObject *) {}

void TMainForm::Exit2Click(QObject *)
{
    close();
}

void TMainForm::TechnicalSupport1Click(QObject *) {}

void TMainForm::FormCreate(QObject *) {}

std::unique_ptr<TMainForm> CreateMainForm(const QString &definitionFile)
{
    auto form = std::make_unique<TMainForm>();
    ReadFormFile(form.get(), definitionFile);
    form->DoCreate();
    return form;
}

int ReportLoadFailure(const EFormError &error)
{
    const QString message = QStringLiteral("The settings window cannot be built.\n\n%1").arg(error.Message());
    std::fprintf(stderr, "%s\n", qPrintable(message));
    TApplication::Instance()->MessageBox(message, QStringLiteral("Setup"), QMessageBox::Critical);
    return 2;
}
