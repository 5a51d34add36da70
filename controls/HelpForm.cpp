#include "HelpForm.h"

#include "BoardImage.h"
#include "Owner.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QWindow>

THelpForm::THelpForm(TForm *mainWindow)
    : TForm(mainWindow, Qt::Dialog | Qt::WindowStaysOnTopHint), mainWindow_(mainWindow)
{
    Owner::SetOwner(this, mainWindow);
}

void THelpForm::setVisible(bool visible)
{
    if (visible && !isVisible())
        centreOnMainWindow();
    TForm::setVisible(visible);
}

// Outer bounds on outer bounds. Until the window manager has framed this window, the main window's frame
// is the best guess for its own.
void THelpForm::centreOnMainWindow()
{
    if (!mainWindow_)
        return;
    const QRect main = mainWindow_->OuterGeometry();
    const QWindow *handle = windowHandle();
    const QMargins frame =
        handle && !handle->frameMargins().isNull() ? handle->frameMargins() : FrameMarginsOf(mainWindow_);
    const QSize outer = size().grownBy(frame);
    move(main.left() + (main.width() - outer.width()) / 2, main.top() + (main.height() - outer.height()) / 2);
}

void THelpForm::StartButtonClick(QObject *)
{
    hide();
    if (!mainWindow_)
        return;
    for (QObject *child : mainWindow_->ClientWidget()->children()) {
        if (qobject_cast<TBoardImage *>(child)) {
            SendMessage(child, WM_STARTTOUR, 0, 0);
            return;
        }
    }
}

// Start is both the default and the cancel button: Enter and Esc press it wherever the focus is.
void THelpForm::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        if (StartButton && StartButton->isVisible() && StartButton->isEnabled()) {
            StartButton->click();
            return;
        }
        break;
    default:
        break;
    }
    TForm::keyPressEvent(event);
}
