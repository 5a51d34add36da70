#pragma once

#include "controls/BoardHighlight.h"
#include "platform/Control.h"
#include "platform/MainMenu.h"

#include <QHash>
#include <QPointer>

#include <utility>

class TMenuItem;
class TPicture;

// The board photograph on the main window. It keeps itself at the picture's size, centres itself in its
// parent at every paint, remembers where the form definition put it, carries the highlight circles as
// children and starts the guided tour on WM_STARTTOUR.
//
// Tab reaches it, and with the keyboard its circles are walked: the arrow keys go from highlight group to group
// in the order of the generated menus (Right and Down on, Left and Up back, wrapping) and show each as a pointer
// entering it would, its popup shown but not activated; Enter or Space clicks the group, Esc closes its popup.
// While the board has the keyboard, a dotted frame around each circle of the walk's group shows where it is; when
// Tab brings the keyboard before the walk has begun, the frame goes round the whole board.
class TBoardImage : public TControl
{
    Q_OBJECT
    Q_MOC_INCLUDE("controls/BoardHighlight.h")
    Q_MOC_INCLUDE("platform/MainMenu.h")
    Q_MOC_INCLUDE("platform/Picture.h")
    Q_PROPERTY(TBoardHighlight *First READ First WRITE SetFirst)
    Q_PROPERTY(TMainMenu *Menu READ Menu WRITE SetMenu)
    Q_PROPERTY(bool CenterOnForm READ CenterOnForm WRITE SetCenterOnForm)
    Q_PROPERTY(bool Scale READ Scale WRITE SetScale)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(TPicture *Picture READ Picture)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
public:
    explicit TBoardImage(QObject *owner = nullptr);
    ~TBoardImage() override;

    TBoardHighlight *First() const { return first_; }
    void SetFirst(TBoardHighlight *value) { first_ = value; }
    TMainMenu *Menu() const { return menu_; }
    void SetMenu(TMainMenu *value) { menu_ = value; }
    bool CenterOnForm() const { return centerOnForm_; }
    void SetCenterOnForm(bool value) { centerOnForm_ = value; }
    bool Scale() const { return scale_; }
    void SetScale(bool value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    bool Center() const { return center_; }
    void SetCenter(bool value);
    TPicture *Picture() const { return picture_; }
    void SetPicture(const TPicture *value);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);

    // Where the definition placed the control, captured at its first paint (0 until then).
    int DesignLeft() const { return designLeft_; }
    int DesignTop() const { return designTop_; }
    bool DesignPosSaved() const { return designPosSaved_; }
    bool PaintInProgress() const { return paintInProgress_; }
    bool IsOpaque() const { return testAttribute(Qt::WA_OpaquePaintEvent); }

    // The picture's destination: the client area when stretched, centred when Center, else top-left.
    QRect PictureRect() const;
    // Always true; the picture's size on the sides that Align leaves free.
    bool CanAutoSize(int &newWidth, int &newHeight) const;
    void HandlePictureChange();

    void SetBounds(int left, int top, int width, int height) override;
    void Dispatch(TMessage &message) override;

    // The circles on the board in the order they came onto it, which is the definition's: lighting a group brings
    // its circles to the front, which reorders the children but not this.
    QList<TBoardHighlight *> Circles() const;
    // One circle of each group the walk stops at, the group's first, in the walk's order: the groups of the
    // generated menus' items menu by menu, then any other group of shown circles from the top left.
    QList<TBoardHighlight *> WalkStops() const;
    // A circle of the group the walk is on; nullptr before the first arrow key.
    TBoardHighlight *WalkedCircle() const { return walked_; }
    bool WalksOn(const TBoardHighlight *circle) const;
    // Leaves the walk's group and enters the next (direction 1) or the one before (-1).
    void Walk(int direction);
    // What the focus indicator covers, one rectangle around each circle of the walk's group, or the board's own
    // rectangle when Tab brought the keyboard before the walk began; empty while the board does not have the keyboard.
    QList<QRect> FocusFrames() const;
    // Gives the keyboard back to the board and activates its window.
    void TakeKeyboardFocus();
    // Shows in the popup of the item's group how far the tour has come, when the item is on the tour's menu.
    void MarkTourStop(const TMenuItem *item);

    // The circles of exactly TBoardHighlight on the board with that title and type, in child order. Kept from call
    // to call and brought up to date as circles come, go, change or come to the front, so that a group is found
    // without going through every child.
    QList<TBoardHighlight *> GroupMembers(const QString &title, int type) const;
    // From a circle on the board: its title or type changed, or it is going.
    void CircleChanged(const TBoardHighlight *circle);
    // From a circle on the board that moved in the z-order.
    void CircleRestacked(TBoardHighlight *circle);

signals:
    // Right after WM_STARTTOUR has taken the first circle through its entry, click and leave.
    void TourStarted();

protected:
    // Capture, centre, draw: the whole paint.
    virtual void Paint();
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool centreOnParent();
    void watchParent();
    void WMStartTour(TMessage &message);
    // What a pointer leaving the group does: its popup closes unless it is kept.
    void leaveWalkedGroup();
    void paintFocusFrames();
    void prepareCircles();

    // The children in the order they came, first of the members: the picture arrives while the board is made.
    QList<QPointer<QObject>> arrivals_;
    // Before the picture, which arrives as a child while the board is made.
    mutable bool groupsKnown_ = false;
    mutable QHash<std::pair<QString, int>, QList<TBoardHighlight *>> groups_;
    TPicture *picture_;
    QPointer<TBoardHighlight> first_;
    QPointer<TMainMenu> menu_;
    QPointer<TBoardHighlight> walked_;
    QPointer<QWidget> watchedParent_;
    // Set while the walk's group is shown as entered by the walk, until the walk leaves it.
    bool walkEntered_ = false;
    // Set while the keyboard came to the board by Tab or Backtab, kept while another window or a menu has it.
    bool tabbedIn_ = false;
    bool stretch_ = false;
    bool center_ = false;
    bool transparent_ = false;
    bool paintInProgress_ = false;
    bool scale_ = true;
    bool autoSize_ = true;
    bool centerOnForm_ = true;
    bool designPosSaved_ = false;
    bool circlesPrepared_ = false;
    int designLeft_ = 0;
    int designTop_ = 0;
};
