#pragma once

#include "platform/Form.h"

#include <QPointer>
#include <QRect>

#include <optional>

class QPushButton;
class QTextEdit;
class TLabel;

// The client rectangle that centres a window of that client size and frame on the outer bounds `main`.
QRect CentredClientGeometry(const QRect &main, const QSize &client, const QMargins &frame);

// The help window: how the circles work, and the Start button that hides the window and begins the tour.
// Built empty; the setup supporter gives it its controls.
class THelpForm : public TForm
{
    Q_OBJECT
public:
    // A stay-on-top window of the main window, owned by it and centred on it when it is shown; where the user then
    // puts it, it stays, also when it is shown again.
    explicit THelpForm(TForm *mainWindow);

    QPointer<QTextEdit> HelpRich;
    QPointer<TLabel> HelpLabel;
    // Never made: the window closes through its Start button and its close box.
    QPointer<QPushButton> CloseButton;
    QPointer<QPushButton> StartButton;

    void setVisible(bool visible) override;

public slots:
    // Hides the window and sends the tour's start to the main window's first board image.
    void StartButtonClick(QObject *sender);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void Framed(const QMargins &frame) override;

private:
    void centreOnMainWindow(const QMargins &frame);

    QPointer<TForm> mainWindow_;
    // The size the window was shown at: until it has been framed, its reported size may be a passing one.
    QSize shownSize_;
    // Where the window was last centred: a window still there has not been moved by the user.
    QRect centred_;
    // Where the user left the window when it was last hidden, if they had moved it.
    std::optional<QRect> leftAt_;
    // Whether the window manager has framed the window in this showing yet.
    bool framed_ = false;
};
