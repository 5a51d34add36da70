#pragma once

#include "platform/Form.h"

#include <QPointer>

class QPlainTextEdit;
class QPushButton;

// The installed-cards window: one line per card that the maker's driver library counts. Built empty; the
// setup supporter gives it its controls.
class TPCIForm : public TForm
{
    Q_OBJECT
public:
    // Outer width of a new empty window: the Close button is centred on it before the window is fitted.
    static constexpr int InitialWidth = 320;
    static constexpr int InitialHeight = 240;

    // A stay-on-top window of the main window, owned by it, placed by the window manager.
    explicit TPCIForm(TForm *mainWindow);

    QPointer<QPlainTextEdit> PCIMemo;
    QPointer<QPushButton> CloseButton;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
