#include "controls/HelpForm.h"

#include "controls/BoardImage.h"
#include "platform/Owner.h"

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
    if (!visible && isVisible() && framed_)
        // A window the user moved comes back there when shown again; one left where it was centred is centred anew.
        leftAt_ = geometry() != centred_ ? std::optional<QRect>(geometry()) : std::nullopt;
    if (visible && !isVisible() && leftAt_) {
        shownSize_ = size();
        framed_ = false;
        setGeometry(*leftAt_);
    } else if (visible && !isVisible()) {
        shownSize_ = size();
        framed_ = false;
        // Until the window manager has framed this window, the frame it had before, or else the main window's,
        // is the best guess for its own; Framed centres it again on the real one.
        const QWindow *handle = windowHandle();
        const QMargins frame = handle && IsPlausibleFrame(handle->frameMargins()) && !handle->frameMargins().isNull()
                                   ? handle->frameMargins()
                                   : (mainWindow_ ? FrameMarginsOf(mainWindow_) : QMargins());
        centreOnMainWindow(frame);
    }
    TForm::setVisible(visible);
}

// The first frame of a showing makes the centring exact. A later one, such as a new theme's, leaves the window
// where the user has put it; only one still where it was centred is centred again, on the new frame.
void THelpForm::Framed(const QMargins &frame)
{
    if (!framed_ && leftAt_) {
        // Framed afresh, the window may have been placed by the window manager's own rule.
        if (geometry() != *leftAt_)
            setGeometry(*leftAt_);
    } else if (!framed_ || geometry() == centred_) {
        centreOnMainWindow(frame);
    }
    framed_ = true;
}

// Outer bounds on outer bounds.
QRect CentredClientGeometry(const QRect &main, const QSize &client, const QMargins &frame)
{
    const QSize outer = client.grownBy(frame);
    const QPoint corner(main.left() + (main.width() - outer.width()) / 2,
                        main.top() + (main.height() - outer.height()) / 2);
    return QRect(corner + QPoint(frame.left(), frame.top()), client);
}

void THelpForm::centreOnMainWindow(const QMargins &frame)
{
    if (!mainWindow_)
        return;
    const QRect wanted = CentredClientGeometry(mainWindow_->OuterGeometry(), shownSize_, frame);
    centred_ = wanted;
    if (isVisible()) {
        if (geometry() != wanted)
            setGeometry(wanted);
    } else {
        move(wanted.topLeft() - QPoint(frame.left(), frame.top()));
    }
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
