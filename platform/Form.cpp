#include "platform/Form.h"

#include "platform/Font.h"
#include "platform/MainMenu.h"
#include "platform/WindowFrame.h"

#include <QApplication>
#include <QEvent>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <algorithm>

namespace {

// As maximised leaves a window: its frame over all of the screen's available area.
bool CoversAvailableArea(const QWidget *window)
{
    return window->screen() && OuterGeometryOf(window).contains(window->screen()->availableGeometry());
}

} // namespace

TForm::TForm(QWidget *parent, Qt::WindowFlags flags) : QMainWindow(parent, flags)
{
    // Made here, not in the initialiser list: making children sends events that read the members.
    client_ = new QWidget(this);
    font_ = new TFont(this);
    client_->setObjectName(QStringLiteral("qt_client_area"));
    client_->setAutoFillBackground(true);
    setCentralWidget(client_);
    SetColor(color_);
    setFont(font_->ToQFont());
    connect(font_, &TFont::Changed, this, [this] { setFont(font_->ToQFont()); });
    // The window manager's word that it has framed a window, or framed it anew for another state, is the
    // moment to place the window by its frame. One watch serves every window of the program; each form sets it
    // again, so that it holds after the program's state has been reset.
    WindowFrame::OnPublished([](QWindow *window) {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<TForm *>(widget); form && form->windowHandle() == window) {
                form->checkFramed();
                form->applyOuterBounds();
            }
    });
}

TForm::~TForm() = default;

void TForm::SetCaption(const QString &value)
{
    setWindowTitle(value);
    setAccessibleName(value);
}

Vcl::TWindowState TForm::WindowState() const
{
    if (!isVisible())
        return windowState_;
    if (isMaximized())
        return Vcl::wsMaximized;
    if (isMinimized())
        return Vcl::wsMinimized;
    return Vcl::wsNormal;
}

void TForm::SetWindowState(Vcl::TWindowState value)
{
    windowState_ = value;
    if (isVisible())
        Show();
}

QRect TForm::OuterGeometry() const
{
    return OuterGeometryOf(this);
}

void TForm::SetLeft(int value)
{
    setOuterBounds(QRect(value, Top(), Width(), Height()));
}

void TForm::SetTop(int value)
{
    setOuterBounds(QRect(Left(), value, Width(), Height()));
}

void TForm::SetWidth(int value)
{
    setOuterBounds(QRect(Left(), Top(), value, Height()));
}

void TForm::SetHeight(int value)
{
    setOuterBounds(QRect(Left(), Top(), Width(), value));
}

// The frame belongs to the window manager and is known only once it has framed the window in its normal
// state; until then the window's own size stands in for the outer size, and the difference is made good
// when the window is first shown normal (at start or when the user restores it).
void TForm::setOuterBounds(const QRect &bounds)
{
    setGeometry(bounds.marginsRemoved(FrameMarginsOf(this)));
    pendingOuterBounds_ = bounds;
    outerBoundsClock_.invalidate();
    scheduleOuterBounds();
}

// The window manager frames the window for its normal state when it shows it or restores it, and tells
// the frame's size along with the new geometry: the bounds are applied on each move or resize that follows,
// for a short while only, since after that moves and resizes are the user's.
void TForm::scheduleOuterBounds()
{
    if (!pendingOuterBounds_ || !isVisible() || (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        return;
    outerBoundsClock_.start();
}

void TForm::applyOuterBounds()
{
    if (!pendingOuterBounds_ || !outerBoundsClock_.isValid() || !isVisible() ||
        (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        return;
    // A window that has left the maximised state but still covers the available area has not been given a size of
    // its normal state yet, and the state may be a passing one (mutter publishes none for a moment as it maps a
    // window maximised): a request then is ignored unanswered, and Qt keeps a size the window does not have.
    if (leftMaximised_) {
        if (CoversAvailableArea(this))
            return;
        leftMaximised_ = false;
    }
    if (outerBoundsClock_.elapsed() > WindowFrame::OuterBoundsSettleMs) {
        pendingOuterBounds_.reset();
        return;
    }
    const QRect wanted = pendingOuterBounds_->marginsRemoved(FrameMarginsOf(this));
    if (geometry() != wanted)
        setGeometry(wanted);
}

bool TForm::event(QEvent *event)
{
    // Where the window manager publishes frames, it says when it has framed the window (see the constructor);
    // elsewhere Qt learns of the frame along with a new geometry, so it is read once the event has been handled.
    if (!framedWith_ &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show))
        QTimer::singleShot(0, this, [this] { checkFramed(); });
    TMessage message;
    if (MessageFromEvent(event, message) && message.Msg == WM_ACTIVATE)
        Dispatch(message);
    if (pendingOuterBounds_ && outerBoundsClock_.isValid() &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        QTimer::singleShot(0, this, [this] { applyOuterBounds(); });
    if (screenAreaClock_.isValid() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        QTimer::singleShot(0, this, [this] { keepOnScreen(); });
    return QMainWindow::event(event);
}

void TForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        const Qt::WindowStates old = static_cast<QWindowStateChangeEvent *>(event)->oldState();
        leftMaximised_ = (old & Qt::WindowMaximized) && !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized));
        scheduleOuterBounds();
    }
}

void TForm::showEvent(QShowEvent *event)
{
    // Sent before Qt maps the native window, so what is set here is what the window manager first reads.
    // A tool window belongs to the window it stands beside: taskbars and window switchers list that one only.
    if (QWindow *handle = windowHandle(); handle && windowType() == Qt::Tool)
        WindowFrame::KeepOutOfTaskbars(handle);
    QMainWindow::showEvent(event);
    scheduleOuterBounds();
    followScreen();
    // A window manager makes a newly shown window the active one; without one the window that had the keyboard
    // keeps it, and keys meant for the new window go there.
    if (!WindowFrame::WindowManagerRunning() && !testAttribute(Qt::WA_ShowWithoutActivating))
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                activateWindow();
        });
}

// A screen that shrinks, or gains a panel, can leave a window partly off it: the window manager sees to maximised
// windows, and to others only as far as keeping some part of them on the screen.
void TForm::followScreen()
{
    if (QWindow *handle = windowHandle())
        connect(handle, &QWindow::screenChanged, this, &TForm::followScreen, Qt::UniqueConnection);
    if (screen_ == screen())
        return;
    if (screen_)
        disconnect(screen_, nullptr, this, nullptr);
    screen_ = screen();
    if (screen_)
        connect(screen_, &QScreen::availableGeometryChanged, this, &TForm::screenAreaChanged);
}

void TForm::screenAreaChanged()
{
    screenAreaClock_.start();
    keepOnScreen();
    fillScreenWithoutWindowManager();
}

// A maximised window fills the screen's available area; without a window manager nobody else makes it so.
void TForm::fillScreenWithoutWindowManager()
{
    if (isVisible() && isMaximized() && screen() && !WindowFrame::WindowManagerRunning())
        coverAvailableArea();
}

void TForm::coverAvailableArea()
{
    setGeometry(screen()->availableGeometry());
    WindowFrame::CoverExactly(windowHandle(), screen()->availableGeometry());
}

namespace {

// Outer bounds moved only as far as needed to lie within the area; bounds larger than the area keep their top left
// corner, and so the title bar, on it.
QRect keptWithin(const QRect &outer, const QRect &area)
{
    const int left = std::max(area.left(), std::min(outer.left(), area.left() + area.width() - outer.width()));
    const int top = std::max(area.top(), std::min(outer.top(), area.top() + area.height() - outer.height()));
    return QRect(QPoint(left, top), outer.size());
}

} // namespace

void TForm::keepOnScreen()
{
    if (!screenAreaClock_.isValid())
        return;
    if (screenAreaClock_.elapsed() > WindowFrame::ScreenChangeSettleMs) {
        screenAreaClock_.invalidate();
        return;
    }
    if (!isVisible() || !screen_ ||
        (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        return;
    const QRect outer = OuterGeometry();
    const QRect kept = keptWithin(outer, screen_->availableGeometry());
    if (kept != outer)
        setGeometry(geometry().translated(kept.topLeft() - outer.topLeft()));
}

void TForm::hideEvent(QHideEvent *event)
{
    framedWith_.reset();
    QMainWindow::hideEvent(event);
    // Without a window manager the keyboard goes to nobody when the active window goes; one would give it to the
    // window this one stands beside.
    QWidget *beside = parentWidget() ? parentWidget()->window() : nullptr;
    if (beside && windowHandle() && QGuiApplication::focusWindow() == windowHandle() &&
        !WindowFrame::WindowManagerRunning())
        QTimer::singleShot(0, beside, [beside] {
            const QWindow *focus = QGuiApplication::focusWindow();
            if (beside->isVisible() && (!focus || !focus->isVisible()))
                beside->activateWindow();
        });
}

void TForm::checkFramed()
{
    if (!isVisible())
        return;
    // A window manager can publish an empty frame while it is still taking the window on, before it decorates
    // it: that is no frame to place a window by.
    const std::optional<QMargins> frame = KnownFrameOf(this);
    if (!frame || frame->isNull() || frame == framedWith_)
        return;
    framedWith_ = frame;
    Framed(*frame);
}

int TForm::ClientWidth() const
{
    return client_->width();
}

void TForm::SetClientWidth(int value)
{
    resize(value, height());
}

int TForm::ClientHeight() const
{
    return client_->height();
}

void TForm::SetClientHeight(int value)
{
    const int menuHeight = menuWidget() && menuWidget()->isVisible() ? menuWidget()->sizeHint().height() : 0;
    resize(width(), value + menuHeight);
}

void TForm::SetColor(TColor value)
{
    color_ = value;
    QPalette palette = client_->palette();
    palette.setColor(QPalette::Window, ToQColor(value));
    client_->setPalette(palette);
}

void TForm::SetMenu(TMainMenu *value)
{
    if (menu_ == value)
        return;
    if (menu_)
        menu_->AttachTo(nullptr);
    menu_ = value;
    if (menu_)
        menu_->AttachTo(menuBar());
}

void TForm::Show()
{
    switch (windowState_) {
    case Vcl::wsMaximized:
        // Without a window manager nobody maximises it: it is mapped at the size maximised gives, rather than grown
        // after, when its controls would move under a pointer resting where they were.
        if (!WindowFrame::WindowManagerRunning() && screen()) {
            winId();
            coverAvailableArea();
        }
        showMaximized();
        fillScreenWithoutWindowManager();
        break;
    case Vcl::wsMinimized:
        showMinimized();
        break;
    case Vcl::wsNormal:
        showNormal();
        break;
    }
}

void TForm::DoCreate()
{
    RaiseNotifyEvent(onCreate_, this);
}

void TForm::Dispatch(TMessage &) {}

bool IsPlausibleFrame(const QMargins &frame)
{
    for (const int side : {frame.left(), frame.top(), frame.right(), frame.bottom()})
        if (side < 0 || side > MaximumFrameSide)
            return false;
    return true;
}

QMargins FrameMarginsOf(const QWidget *window)
{
    return KnownFrameOf(window).value_or(QMargins());
}

std::optional<QMargins> KnownFrameOf(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    if (!handle || !window->isVisible())
        return std::nullopt;
    std::optional<QMargins> frame = WindowFrame::Published(handle);
    if (!frame) {
        // Not framed yet, where the window manager publishes its frames; otherwise Qt's figure is all there is,
        // and a window without a frame cannot be told from one not framed yet.
        if (WindowFrame::WindowManagerPublishesFrames())
            return std::nullopt;
        frame = handle->frameMargins();
        if (frame->isNull())
            return std::nullopt;
    }
    if (!IsPlausibleFrame(*frame))
        return std::nullopt;
    return frame;
}

QRect OuterGeometryOf(const QWidget *window)
{
    return window->geometry().marginsAdded(FrameMarginsOf(window));
}

QSize ParentOuterSize(const QWidget *control)
{
    const QWidget *parent = ParentControl(control);
    if (!parent)
        return {};
    if (parent->isWindow()) {
        const QRect outer = OuterGeometryOf(parent);
        // A maximised window's frame can reach past the screen's available area (some window managers put its
        // borders beyond the edges and beneath a panel): what is centred on is the part of it that is seen. By size
        // alone: the window's place may not be known yet while it is maximised.
        if ((parent->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) && parent->screen())
            return outer.size().boundedTo(parent->screen()->availableGeometry().size());
        return outer.size();
    }
    return parent->size();
}

QWidget *ParentControl(const QWidget *control)
{
    QWidget *parent = control->parentWidget();
    if (parent && parent->objectName() == QLatin1String("qt_client_area"))
        if (auto *form = qobject_cast<TForm *>(parent->parentWidget()))
            return form;
    return parent;
}

void ShowInFront(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}
