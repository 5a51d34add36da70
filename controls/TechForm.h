#pragma once

#include "platform/Form.h"

#include <QPointer>

class QPlainTextEdit;
class QPushButton;

// The technical-support window: how to reach the company. Built empty; the setup supporter gives it its
// controls.
class TTechForm : public TForm
{
    Q_OBJECT
public:
    // A stay-on-top window of the main window, owned by it, placed by the window manager.
    explicit TTechForm(TForm *mainWindow);

    QPointer<QPlainTextEdit> TechMemo;
    QPointer<QPushButton> CloseButton;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
