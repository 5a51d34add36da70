#pragma once

#include "platform/Form.h"

#include <QElapsedTimer>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class TRadioPanel;

// Where the popup's controls go, for a client area of the given size (memoHeight: the memo's height).
struct TPopupLayout
{
    QRect status;
    QRect previous;
    QRect next;
    QRect done;
    QRect memo;
};
TPopupLayout PopupLayout(QSize client, int memoHeight);

// The client size the popup wants: the panel's size plus room for memo, buttons and status bar, or the
// fixed outer size of a popup without a panel. Both are then raised to the smallest outer size allowed.
QSize PopupClientSize(bool hasPanel, QSize panelSize, int memoHeight, QMargins frame);

// The popup's client rectangle on the screen: a client area of the given size in the frame, with the frame's
// corner at frameCorner, moved left or up to end at the far edges of the screen (the monitor's rectangle in desktop
// coordinates), and never past its near ones.
QRect PopupClientGeometry(QPoint frameCorner, QSize client, QMargins frame, QRect screen);

// Where a popup goes: the corner of its frame on the screen as the placement rule gives it, before it is kept on
// the screen; the monitor it is kept on; and the count of zooms and pans of the board the corner was reckoned for.
struct TPopupPlace
{
    QPoint corner;
    QRect screen;
    int viewChanges = 0;
};

// What a popup is made of, as the one who asks for it works it out.
struct TPopupData
{
    QString caption;
    // Taken into the popup, at its top left, for the rest of the run; none for a popup of text alone.
    TRadioPanel *panel = nullptr;
    // The memo's text, shown with a panel only.
    QString text;
    TPopupPlace place;
    int tag = 0;
    // Shown without being activated, the keyboard left where it is.
    bool quiet = false;
};

// A highlight group's popup: a stay-on-top tool window with the group's info panel, its text in a memo,
// Previous, Next and Done buttons for the tour, and a status bar. Built once, hidden when closed.
class TPopupForm : public TForm
{
    Q_OBJECT
public:
    static constexpr int MinimumOuterWidth = 194;
    static constexpr int MinimumOuterHeight = 122;

    // Builds the popup, not shown yet (Open shows it); owner owns it, and the Qt parent is owner's window.
    static TPopupForm *Build(QWidget *owner, const TPopupData &data);

    bool CloseOnLeave() const { return closeOnLeave_; }
    // While set, the popup closes as soon as the pointer is off the window, frame included.
    void SetCloseOnLeave(bool value);
    int Tag() const { return tag_; }
    QStatusBar *PopupStatus() const { return status_; }
    QPlainTextEdit *Memo() const { return memo_; }

    // Shows a popup just built. The first popup may come on the screen a moment later, once the window manager has
    // said what frame it will get (ShowPending); it counts as shown meanwhile.
    void Open();
    // Shows a built popup again, in front, where it was; at place when the board was zoomed or panned since the popup
    // was placed (place.viewChanges differs), at the size it had.
    void ShowAgain(const TPopupPlace &place, bool quiet);
    // Gives the popup the input focus, which makes it the active window.
    void FocusPopup();
    // Built or shown again, and held back until the window manager has said what frame it will get.
    bool ShowPending() const;
    // On the screen, or about to be.
    bool Shown() const;
    // Closes the popup; one still held back is not shown at all.
    void Close();

    // The status bar's word on where the guided tour is ("Step 2 of 7"), an accessible label shown only while the
    // popup is a stop the tour reached; hiding the popup clears it.
    void ShowTourProgress(int step, int count);
    QString TourProgress() const;

    void Dispatch(TMessage &message) override;

signals:
    // The tour's buttons.
    void previousRequested();
    void nextRequested();
    void doneRequested();
    // The window became the active one, or stopped being it.
    void activeChanged(bool active);
    // Esc closed the popup; the keyboard belongs where it came from.
    void escapePressed();
    // The popup closes, before it is hidden (or, while still held back, instead of being shown).
    void closing();
    // Right after the window is shown, built or again; a popup's first one comes inside Open, or once the window
    // manager has said what frame it will get.
    void PopupShown();
    // Right after the window has closed, after closing.
    void PopupClosed();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void Framed(const QMargins &frame) override;

private:
    enum TPendingShow
    {
        ShowNone,
        ShowFocused,
        ShowQuietly
    };

    TPopupForm(QWidget *owner, const TPopupData &data);
    // Makes the controls; fitFrame places them.
    void placeControls(const QString &text);
    void fitFrame(const QMargins &frame);
    // Where the window belongs for a frame of that size, by the placement rule and on the screen.
    QRect wantedGeometry(const QMargins &frame) const;
    void holdFirstGeometry();
    // Asks the window manager what frame the window will get; false when it cannot be asked.
    bool askFrame();
    // Its answer, or nothing once it is plain that none will come.
    void frameForecast(std::optional<QMargins> frame);
    // Shows the window as the last request to show it said, if any is left.
    void showPending();
    // Shows the window without activating it.
    void showQuietly();
    // Lets the window manager give the window the keyboard again, once it has mapped the window quietly shown.
    void allowKeyboard();

    bool closeOnLeave_ = false;
    // The window sees the pointer leave its client area, but not its frame: from the frame the pointer can go
    // anywhere unseen, so while the popup is to close on leaving, the pointer is watched.
    QTimer pointerWatch_;
    int tag_ = 0;
    QStatusBar *status_ = nullptr;
    QLabel *tourProgress_ = nullptr;
    QPlainTextEdit *memo_ = nullptr;
    QPushButton *previousButton_ = nullptr;
    QPushButton *nextButton_ = nullptr;
    QPushButton *doneButton_ = nullptr;
    QPointer<TRadioPanel> panel_;
    QPointer<QWidget> focusTarget_;
    // While shown without being activated: the window that had the keyboard then, which gets it back when the
    // window system activates the popup all the same (some activate every window they map).
    QPointer<QWidget> quietReturn_;
    // Mapped without the window manager's leave to give it the keyboard, and not yet given that leave again.
    bool keyboardWithheld_ = false;
    TNotifyEvent onActivate_;
    TNotifyEvent onDeactivate_;
    // What the size and place were computed from, so that they can be made exact once the window manager has
    // framed the window and its frame's size is known.
    bool hasPanel_ = false;
    QSize panelSize_;
    int memoHeight_ = 0;
    TPopupPlace place_;
    QMargins assumedFrame_;
    // From asking the window manager what frame the window will get until its answer or the bound.
    bool awaitingFrame_ = false;
    TPendingShow pendingShow_ = ShowNone;
    bool frameKnown_ = false;
    // The first place and size, asked for once the frame was known. For a moment after that, a move or resize
    // that the window manager's own requests crossed with ours is answered with ours again, a few times at most.
    std::optional<QRect> firstGeometry_;
    QRect lastGeometryRequest_;
    int firstGeometryRequests_ = 0;
    QElapsedTimer firstGeometryClock_;
    // Where the window was when it was last hidden (the user may have moved or resized it).
    std::optional<QRect> lastGeometry_;
    // Set from showing a hidden popup again until the window manager has framed it anew.
    bool showingAgain_ = false;
};
