#include "controls/PopupForm.h"

#include "controls/RadioPanel.h"
#include "platform/Anchors.h"
#include "platform/Application.h"
#include "platform/Owner.h"
#include "platform/Screen.h"
#include "platform/WindowFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>

#include <cstdlib>
#include <utility>

namespace {

constexpr int DefaultMemoHeight = 58;
constexpr int StatusHeight = 19;
constexpr int ButtonWidth = 58;
constexpr int ButtonHeight = 25;
// States in which a window is not at its own size and place; a popup never stays in one.
constexpr Qt::WindowStates NotOwnGeometry = Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;

TProcessState &state()
{
    return TApplication::Instance()->State();
}

// Without the window manager's word, the frame of another of the program's windows in its normal state is the best
// guess: window managers frame such windows alike.
QMargins frameOfAnotherWindow(const QWidget *except)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget != except && qobject_cast<TForm *>(widget) && widget->isVisible() &&
            !(widget->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
            if (const std::optional<QMargins> frame = KnownFrameOf(widget))
                return *frame;
    return {};
}

} // namespace

// The first popup is sized and placed for the frame the window manager says it will get, so that it opens where
// and as large as it belongs rather than moving once framed. A window manager answers at once or not at all, and
// the program does not wait for it meanwhile: the popup is shown once the answer is in or its bound has passed.
bool TPopupForm::askFrame()
{
    if (state().FrameForecastsUnanswered)
        return false;
    // The popup's own native window only: winId() would make every other child of the main window native too.
    create();
    return WindowFrame::Forecast(
        windowHandle(), WindowFrame::FrameForecastWaitMs, this,
        [this](std::optional<QMargins> frame) { TApplication::RunHandler([this, frame] { frameForecast(frame); }); });
}

void TPopupForm::frameForecast(std::optional<QMargins> frame)
{
    awaitingFrame_ = false;
    if (!frame) {
        state().FrameForecastsUnanswered = true;
        frame = frameOfAnotherWindow(this);
    }
    if (IsPlausibleFrame(*frame) && *frame != assumedFrame_)
        fitFrame(*frame);
    showPending();
}

TPopupLayout PopupLayout(QSize client, int memoHeight)
{
    const int cw = client.width();
    const int ch = client.height();
    TPopupLayout layout;
    layout.status = QRect(0, ch - StatusHeight, cw, StatusHeight);
    layout.previous = QRect(6, ch - 44, ButtonWidth, ButtonHeight);
    layout.next = QRect((cw - ButtonWidth) / 2, ch - 44, ButtonWidth, ButtonHeight);
    layout.done = QRect(cw - 64, ch - 44, ButtonWidth, ButtonHeight);
    layout.memo = QRect(6, layout.done.top() - 6 - memoHeight, cw - 12, memoHeight);
    return layout;
}

QSize PopupClientSize(bool hasPanel, QSize panelSize, int memoHeight, QMargins frame)
{
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();
    QSize client = hasPanel ? QSize(panelSize.width(), panelSize.height() + 32 + memoHeight + StatusHeight)
                            : QSize(194 - frameWidth, DefaultMemoHeight + 64 + StatusHeight - frameHeight);
    return client.expandedTo(
        QSize(TPopupForm::MinimumOuterWidth - frameWidth, TPopupForm::MinimumOuterHeight - frameHeight));
}

TPopupForm::TPopupForm(QWidget *owner, const TPopupData &data)
    : TForm(owner->window(), Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                 Qt::WindowCloseButtonHint),
      tag_(data.tag), place_(data.place)
{
    Owner::SetOwner(this, owner);
    setObjectName(QStringLiteral("PopupForm"));
    pointerWatch_.setInterval(WindowFrame::PointerWatchIntervalMs);
    connect(&pointerWatch_, &QTimer::timeout, this, [this] {
        if (!closeOnLeave_ || !isVisible())
            pointerWatch_.stop();
        else if (!OuterGeometryOf(this).contains(Screen::CursorPos()))
            close();
    });
}

void TPopupForm::SetCloseOnLeave(bool value)
{
    closeOnLeave_ = value;
    if (value && isVisible())
        pointerWatch_.start();
    else
        pointerWatch_.stop();
}

QRect PopupClientGeometry(QPoint frameCorner, QSize client, QMargins frame, QRect screen)
{
    const QSize outer = client.grownBy(frame);
    const auto keepOn = [](int at, int length, int screenStart, int screenLength) {
        if (at < screenStart)
            return screenStart;
        if (at + length > screenStart + screenLength)
            return screenStart + screenLength - length;
        return at;
    };
    const QPoint corner(keepOn(frameCorner.x(), outer.width(), screen.x(), screen.width()),
                        keepOn(frameCorner.y(), outer.height(), screen.y(), screen.height()));
    return QRect(corner + QPoint(frame.left(), frame.top()), client);
}

TPopupForm *TPopupForm::Build(QWidget *owner, const TPopupData &data)
{
    auto *popup = new TPopupForm(owner, data);
    TRadioPanel *panel = data.panel;
    int memoHeight = DefaultMemoHeight;
    QSize panelSize;
    if (panel) {
        memoHeight = panel->MemoHeight();
        popup->onActivate_ = panel->OnActivate();
        popup->onDeactivate_ = panel->OnDeactivate();
        panel->SetBounds(0, 0, panel->Width(), panel->Height());
        panelSize = panel->size();
        panel->setParent(popup->ClientWidget());
        panel->setVisible(true);
        panel->SetAnchors(panel->FinalAnchors());
        panel->SetInPopup(true);
        popup->focusTarget_ = panel;
        popup->panel_ = panel;
    }
    popup->SetCaption(data.caption);
    popup->hasPanel_ = panel;
    popup->panelSize_ = panelSize;
    popup->memoHeight_ = memoHeight;
    popup->placeControls(data.text);
    if (panel)
        panel->SetPopupMemo(popup->memo_);
    else
        popup->focusTarget_ = popup->doneButton_;
    popup->fitFrame(state().LastPopupFrame);
    popup->pendingShow_ = data.quiet ? ShowQuietly : ShowFocused;
    return popup;
}

void TPopupForm::Open()
{
    awaitingFrame_ = state().LastPopupFrame.isNull() && askFrame();
    if (!awaitingFrame_)
        showPending();
}

// Sizes and places the window, which is not shown yet, and its controls for a frame of that size.
void TPopupForm::fitFrame(const QMargins &frame)
{
    assumedFrame_ = frame;
    const QRect wanted = wantedGeometry(frame);
    setMinimumSize(wanted.size());
    resize(wanted.size());
    // The controls are placed against the final client area, before the window's layout has run.
    ClientWidget()->setGeometry(QRect(QPoint(0, 0), wanted.size()));
    // The window's own rectangle is asked for, not its frame's corner: a window placed by its frame corner is
    // placed by a frame the window system has yet to learn.
    setGeometry(wanted);
    using namespace Vcl;
    const TPopupLayout layout = PopupLayout(wanted.size(), memoHeight_);
    const auto put = [](QWidget *control, const QRect &box, TAnchors anchors) {
        control->setGeometry(box);
        AnchorChild(control, anchors);
    };
    put(status_, layout.status, akLeft | akRight | akBottom);
    put(previousButton_, layout.previous, akLeft | akBottom);
    put(nextButton_, layout.next, akBottom);
    put(doneButton_, layout.done, akRight | akBottom);
    put(memo_, layout.memo, akLeft | akTop | akRight | akBottom);
    // The panel takes the client area's top-left corner.
    if (panel_)
        put(panel_, QRect(QPoint(0, 0), panelSize_), panel_->FinalAnchors());
}

void TPopupForm::showPending()
{
    const TPendingShow how = std::exchange(pendingShow_, ShowNone);
    if (how == ShowNone)
        return;
    if (how == ShowQuietly) {
        showQuietly();
    } else {
        show();
        FocusPopup();
    }
    // The pointer may have gone into the popup's place before the window was there.
    if (closeOnLeave_)
        pointerWatch_.start();
    emit PopupShown();
}

bool TPopupForm::ShowPending() const
{
    return awaitingFrame_ && pendingShow_ != ShowNone;
}

bool TPopupForm::Shown() const
{
    return isVisible() || ShowPending();
}

void TPopupForm::Close()
{
    if (!ShowPending()) {
        close();
        return;
    }
    pendingShow_ = ShowNone;
    emit closing();
}

void TPopupForm::placeControls(const QString &text)
{
    QWidget *client = ClientWidget();
    status_ = new QStatusBar(client);
    status_->setObjectName(QStringLiteral("PopupStatus"));
    tourProgress_ = new QLabel(status_);
    tourProgress_->setObjectName(QStringLiteral("TourProgress"));
    status_->addWidget(tourProgress_);
    tourProgress_->hide();

    const auto button = [&](const char *name, const QString &caption, void (TPopupForm::*requested)()) {
        auto *pushButton = new QPushButton(caption, client);
        pushButton->setObjectName(QLatin1String(name));
        pushButton->setAccessibleName(caption);
        connect(pushButton, &QPushButton::clicked, this, requested);
        return pushButton;
    };
    previousButton_ = button("PreviousButton", tr("Previous"), &TPopupForm::previousRequested);
    nextButton_ = button("NextButton", tr("Next"), &TPopupForm::nextRequested);
    doneButton_ = button("DoneButton", tr("Done"), &TPopupForm::doneRequested);

    memo_ = new QPlainTextEdit(client);
    memo_->setObjectName(QStringLiteral("StatusMemo"));
    memo_->setAccessibleName(windowTitle());
    memo_->setReadOnly(true);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (hasPanel_)
        memo_->setPlainText(text);
}

QRect TPopupForm::wantedGeometry(const QMargins &frame) const
{
    return PopupClientGeometry(place_.corner, PopupClientSize(hasPanel_, panelSize_, memoHeight_, frame), frame,
                               place_.screen);
}

// The first size and place were reckoned with a guessed frame. The real one replaces it here, and the window
// goes where it was meant to: not where the window manager's first reports put it for a moment, which is how
// a popup came to open in the screen's corner.
void TPopupForm::Framed(const QMargins &frame)
{
    state().LastPopupFrame = frame;
    if (frameKnown_ && firstGeometry_) {
        // Framed anew while the first place is still held: the place follows the new frame.
        const QRect wanted = wantedGeometry(frame);
        setMinimumSize(wanted.size());
        firstGeometry_ = wanted;
        holdFirstGeometry();
        return;
    }
    if (frameKnown_) {
        // Shown again: the window manager may have placed it by its own rule while framing it afresh.
        if (showingAgain_ && lastGeometry_ && geometry().topLeft() != lastGeometry_->topLeft())
            setGeometry(*lastGeometry_);
        showingAgain_ = false;
        return;
    }
    frameKnown_ = true;
    // The user cannot have moved or resized the window yet.
    const QRect wanted = wantedGeometry(frame);
    setMinimumSize(wanted.size());
    firstGeometry_ = wanted;
    firstGeometryClock_.start();
    holdFirstGeometry();
}

void TPopupForm::holdFirstGeometry()
{
    if (!firstGeometry_ || !isVisible())
        return;
    if (firstGeometryClock_.elapsed() > WindowFrame::FirstPlaceHoldMs ||
        firstGeometryRequests_ >= WindowFrame::FirstPlaceMostRequests) {
        firstGeometry_.reset();
        return;
    }
    if (geometry() == *firstGeometry_ || geometry() == lastGeometryRequest_)
        return;
    // Window managers differ in whether they read a requested position as the frame's or the client's, and Qt's
    // guess can be wrong: what came of the last request shows the difference, and the next one makes up for it.
    // A difference larger than a frame is one of the passing reports, not a reading of the request.
    QRect request = *firstGeometry_;
    const QPoint difference = lastGeometryRequest_.topLeft() - geometry().topLeft();
    if (firstGeometryRequests_ > 0 && geometry().size() == lastGeometryRequest_.size() &&
        std::abs(difference.x()) <= MaximumFrameSide && std::abs(difference.y()) <= MaximumFrameSide)
        request.translate(difference);
    ++firstGeometryRequests_;
    lastGeometryRequest_ = request;
    setGeometry(request);
}

// A hidden window keeps its native window, but the window manager frames it anew when it is mapped again and
// places it where it was only when told again.
void TPopupForm::ShowAgain(const TPopupPlace &place, bool quiet)
{
    pendingShow_ = quiet ? ShowQuietly : ShowFocused;
    // Not shown yet: it is, as asked now, once the window manager has answered.
    if (awaitingFrame_)
        return;
    // Zoomed or panned since it was placed, the board has taken the panel's designed place elsewhere: the popup
    // goes there, at the size it had.
    if (isHidden() && place.viewChanges != place_.viewChanges) {
        place_ = place;
        lastGeometry_ = PopupClientGeometry(place_.corner, lastGeometry_.value_or(geometry()).size(),
                                            state().LastPopupFrame, place_.screen);
        // A first place still held gives way to this one.
        if (firstGeometry_)
            firstGeometry_ = lastGeometry_;
    }
    // The window's own rectangle, not its frame's: the frame is unknown while the window is unmapped.
    if (isHidden() && lastGeometry_)
        setGeometry(*lastGeometry_);
    showingAgain_ = isHidden();
    showPending();
}

void TPopupForm::FocusPopup()
{
    if (awaitingFrame_) {
        if (pendingShow_ != ShowNone)
            pendingShow_ = ShowFocused;
        return;
    }
    quietReturn_ = nullptr;
    // Before the request, which a window manager would otherwise answer by leaving the keyboard where it is.
    allowKeyboard();
    raise();
    activateWindow();
    if (focusTarget_)
        focusTarget_->setFocus(Qt::ActiveWindowFocusReason);
}

// The window system reads the wish from the window when it maps it: the window is told it for this showing only.
void TPopupForm::showQuietly()
{
    static const char *const withoutActivating = "_q_showWithoutActivating";
    quietReturn_ = QApplication::activeWindow();
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    create();
    windowHandle()->setProperty(withoutActivating, true);
    // Qt asks with _NET_WM_USER_TIME 0, which not every window manager reads: some focus any window of the
    // application that has the keyboard as they map it. The input hint asks them all; it is withheld only until the
    // window is mapped, so that a click or a later request still gives the popup the keyboard.
    if (!isVisible()) {
        windowHandle()->installEventFilter(this);
        WindowFrame::SetTakesKeyboard(windowHandle(), false);
        keyboardWithheld_ = true;
    }
    show();
    raise();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    windowHandle()->setProperty(withoutActivating, QVariant());
}

void TPopupForm::allowKeyboard()
{
    if (std::exchange(keyboardWithheld_, false))
        WindowFrame::SetTakesKeyboard(windowHandle(), true);
}

void TPopupForm::ShowTourProgress(int step, int count)
{
    if (!tourProgress_)
        return;
    //: The tour's progress in the status bar: the stop's number and how many stops there are.
    tourProgress_->setText(tr("Step %1 of %2").arg(step).arg(count));
    tourProgress_->show();
}

QString TPopupForm::TourProgress() const
{
    return tourProgress_ && !tourProgress_->isHidden() ? tourProgress_->text() : QString();
}

void TPopupForm::Dispatch(TMessage &message)
{
    if (message.Msg == WM_ACTIVATE) {
        const bool active = (message.WParam & 0xFFFF) != WA_INACTIVE;
        emit activeChanged(active);
        if (active)
            RaiseNotifyEvent(onActivate_, this);
        else
            RaiseNotifyEvent(onDeactivate_, this);
        message.Result = 0;
        // Shown without the keyboard and activated by no click of the user's, as the pointer is elsewhere: the
        // keyboard goes back where it was.
        if (active && quietReturn_ && !OuterGeometryOf(this).contains(Screen::CursorPos()))
            QTimer::singleShot(0, quietReturn_, [window = quietReturn_] {
                if (window)
                    window->activateWindow();
            });
        return;
    }
    if (message.Msg == CM_MOUSELEAVE && closeOnLeave_ && !OuterGeometryOf(this).contains(Screen::CursorPos())) {
        close();
        return;
    }
    TForm::Dispatch(message);
}

bool TPopupForm::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Leave: {
        TMessage message{CM_MOUSELEAVE, 0, 0, 0};
        Dispatch(message);
        break;
    }
    case QEvent::Move:
    case QEvent::Resize:
        if (firstGeometry_)
            QTimer::singleShot(0, this, [this] { holdFirstGeometry(); });
        break;
    case QEvent::KeyPress:
        // Esc closes the popup, as Done does, and the keyboard goes back to the board the circle is on.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            close();
            emit escapePressed();
            return true;
        }
        break;
    default:
        break;
    }
    return TForm::event(event);
}

// Exposed once the window manager has mapped the window, and so has made up its mind about the keyboard: the
// requests it reads after that, the input hint's change among them, come later.
bool TPopupForm::eventFilter(QObject *watched, QEvent *event)
{
    if (keyboardWithheld_ && watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed())
        allowKeyboard();
    return TForm::eventFilter(watched, event);
}

// A window manager may maximise or minimise any window it frames, whatever the window asks for (openbox offers
// both on every tool window that can be resized). The popup goes back to its normal state at once, which the window
// manager answers by putting it back where and as large as it was.
void TPopupForm::changeEvent(QEvent *event)
{
    TForm::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & NotOwnGeometry))
        QTimer::singleShot(0, this, [this] {
            if (windowState() & NotOwnGeometry)
                setWindowState(windowState() & ~NotOwnGeometry);
        });
}

void TPopupForm::hideEvent(QHideEvent *event)
{
    pointerWatch_.stop();
    quietReturn_ = nullptr;
    // Hidden before it was mapped: the next showing may be one that gives it the keyboard.
    allowKeyboard();
    // A hidden label stays in the accessible tree, where a screen reader still reads its text: the word goes too.
    if (tourProgress_) {
        tourProgress_->hide();
        tourProgress_->clear();
    }
    // Before the window manager has framed it, the window's geometry may be one of its passing reports; while it is
    // maximised or minimised, it is not the popup's own.
    if (frameKnown_ && !(windowState() & NotOwnGeometry))
        lastGeometry_ = geometry();
    TForm::hideEvent(event);
}

void TPopupForm::closeEvent(QCloseEvent *event)
{
    emit closing();
    // An accepted close makes Qt destroy the native window; a popup is only hidden, and keeps its window.
    event->ignore();
    hide();
    emit PopupClosed();
}
