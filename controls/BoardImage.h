#pragma once

#include "controls/BoardHighlight.h"
#include "controls/CircleBoard.h"
#include "platform/Control.h"
#include "platform/MainMenu.h"

#include <QHash>
#include <QImage>
#include <QPointer>

#include <optional>
#include <utility>

class TMenuItem;
class TPicture;
class QPainter;
class TGraphic;

// A designed rectangle at a zoom, its edges rounded, so that rectangles that meet still meet.
QRect ZoomedRect(const QRect &designed, qreal zoom);

// The board photograph on the main window. It keeps itself at the picture's size, centres itself in its
// parent at every paint, remembers where the form definition put it, carries the highlight circles as
// children and starts the guided tour on WM_STARTTOUR.
//
// Tab reaches it, and with the keyboard its circles are walked: the arrow keys go from highlight group to group
// in the order of the generated menus (Right and Down on, Left and Up back, wrapping) and show each as a pointer
// entering it would, its popup shown but not activated; Enter or Space clicks the group, Esc closes its popup.
// While the board has the keyboard, a dotted frame around each circle of the walk's group shows where it is; when
// Tab brings the keyboard before the walk has begun, the frame goes round the whole board.
//
// The board zooms (Ctrl+wheel about the pointer, Ctrl+plus and Ctrl+minus about the window's centre, Ctrl+0 back to
// its natural size, Ctrl+9 to fit the window, a touchpad's pinch), in steps of ZoomStep between MinZoom and MaxZoom:
// the picture and every circle take their designed rectangles times the zoom, so hit testing, frames and what a
// screen reader is told follow. A board larger than its window pans (the wheel, Shift+wheel sideways, Ctrl+arrows,
// dragging the photograph) within the range that shows each of its edges; one that fits stays centred. No bar along
// an edge of its parent (the header) covers the board at rest: it moves clear of one, and shows its near edge where
// it cannot. The zoom lasts as long as the board.
class TBoardImage : public TControl, public TCircleBoard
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
    TMainMenu *Menu() const final { return menu_; }
    void SetMenu(TMainMenu *value) { menu_ = value; }
    bool CenterOnForm() const { return centerOnForm_; }
    void SetCenterOnForm(bool value) { centerOnForm_ = value; }
    bool Scale() const { return scale_; }
    void SetScale(bool value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    bool Center() const { return center_; }
    void SetCenter(bool value);
    TPicture *Picture() const final { return picture_; }
    void SetPicture(const TPicture *value);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);

    // Where the definition placed the control, captured at its first paint (0 until then).
    int DesignLeft() const final { return designLeft_; }
    int DesignTop() const final { return designTop_; }
    bool DesignPosSaved() const { return designPosSaved_; }
    bool PaintInProgress() const { return paintInProgress_; }
    bool IsOpaque() const { return testAttribute(Qt::WA_OpaquePaintEvent); }
    bool IsBoardImage() const final { return metaObject() == &staticMetaObject; }

    // The picture's destination: the client area when stretched, centred when Center, else top-left; its size times
    // the zoom.
    QRect PictureRect() const;
    // Draws the picture into PictureRect as the board's paint does, at least the part within 'area' (the board's
    // coordinates): copied where its pixels or those of the picture at twice the resolution meet the device's one to
    // one, else smoothly scaled, the same pixel wherever it is drawn.
    void DrawPicture(QPainter &painter, const QRect &area) const final;
    // Always true; the picture's size on the sides that Align leaves free.
    bool CanAutoSize(int &newWidth, int &newHeight) const;
    void HandlePictureChange();

    void SetBounds(int left, int top, int width, int height) override;
    void Dispatch(TMessage &message) override;

    // Device pixels a side of a tile of the zoomed picture, and how many tiles are kept beyond those a paint draws:
    // what a large screen shows.
    static constexpr int PictureTile = 256;
    static constexpr int MostPictureTiles = 64;

    static constexpr qreal MinZoom = 0.25;
    static constexpr qreal MaxZoom = 4;
    static constexpr qreal ZoomStep = 0.25;
    qreal Zoom() const final { return zoom_; }
    // Zooms to 'zoom' (bounded) keeping the board's point under 'anchor' (in the parent's coordinates) where it is,
    // as far as the pan allows.
    void SetZoom(qreal zoom, QPointF anchor);
    // About the centre of what the parent shows.
    void SetZoom(qreal zoom);
    // The next step up (1) or down (-1) from the zoom, bounded.
    static qreal ZoomStepFrom(qreal zoom, int direction);
    // The zoom at which the whole board shows in its parent where it is centred; within MinZoom..MaxZoom.
    qreal FitZoom() const;
    // A designed rectangle of the board's coordinates, or an offset, at the zoom: edges rounded, so that neighbours
    // still meet.
    QRect Zoomed(const QRect &designed) const final;
    QPoint Zoomed(QPoint designed) const final;
    // Whether the board is larger than what its parent shows of it at its place, on either axis.
    bool CanPan() const;
    // Moves the board by 'delta' within the range that keeps it showing its parent; true when it moved.
    bool Pan(QPoint delta);
    // Pans as little as needed for the rectangle (the board's coordinates) to show in the parent, its top left
    // first where it is larger.
    void ShowInView(const QRect &rect) final;
    // Counts the changes of zoom and pan: a popup shown again goes where the placement rule now puts it.
    int ViewChanges() const final { return viewChanges_; }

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
    void TakeKeyboardFocus() final;
    // Shows in the popup of the item's group how far the tour has come, when the item is on the tour's menu.
    void MarkTourStop(const TMenuItem *item) final;

    // The circles of exactly TBoardHighlight on the board with that title and type, in child order. Kept from call
    // to call and brought up to date as circles come, go, change or come to the front, so that a group is found
    // without going through every child.
    QList<TBoardHighlight *> GroupMembers(const QString &title, int type) const final;
    // From a circle on the board: its title or type changed, or it is going.
    void CircleChanged(const TBoardHighlight *circle) final;
    // From a circle on the board that moved in the z-order.
    void CircleRestacked(TBoardHighlight *circle) final;

signals:
    // Right after WM_STARTTOUR has taken the first circle through its entry, click and leave.
    void TourStarted();

protected:
    // Capture, centre, draw: the whole paint.
    virtual void Paint();
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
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
    bool hiddenByCircles(const QRegion &region) const;
    void prepareCircles();
    // The zoom keys and Ctrl+arrows, from the board or any control of its window that leaves them.
    bool zoomKey(QKeyEvent *event);
    void applyZoom(qreal zoom, QPointF anchor);
    QRect shownArea() const;
    bool centred() const;
    // Where the board is without a pan: centred on the parent's outer size and clear of the bars along its edges, or
    // where it was designed.
    QPoint basePlace() const;
    QSize zoomedPictureSize() const;
    // Whether the picture is drawn on a device of that ratio from a zoomed copy of it (scaled down whole or up in
    // tiles) rather than by the graphic itself.
    bool drawnZoomed(const TGraphic &graphic, qreal ratio) const;
    QList<QPoint> tilesMeeting(const QRect &area, qreal ratio) const;
    void prepareTiles(const QRegion &region, const QList<TBoardHighlight *> &stale);
    QList<TBoardHighlight *> staleCircles(const QRegion &region) const;
    void dropHiddenTiles();
    const QImage &pictureTile(const TGraphic &graphic, QPoint corner, QSize device, QSize size, qreal ratio) const;
    // The board's place for its parent: centred (or where it was designed) moved by the pan, within its range.
    QPoint placeFor(QPoint centred) const;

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
    // The parent widget, whose children beside the board are the bars that may lie along its edges.
    QPointer<QWidget> watchedArea_;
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
    qreal zoom_ = 1;
    // The board's place from the centred (or designed) one, kept within what shows each edge.
    QPoint pan_;
    int viewChanges_ = 0;
    // A wheel's or touchpad's turns toward the next zoom step, in eighths of a degree.
    int zoomTurns_ = 0;
    std::optional<QPointF> dragFrom_;
    std::optional<QRect> paintArea_;
    // The paint under way is all beneath circles that paint over it whole.
    bool paintHidden_ = false;
    // The picture at a zoom that no picture meets one to one: scaled down whole, or scaled up in tiles.
    struct TZoomedPicture
    {
        qreal zoom = 0;
        qreal ratio = 0;
        const TGraphic *graphic = nullptr;
        const TGraphic *sharper = nullptr;
        QImage whole;
        QHash<quint64, QImage> tiles;
        QList<quint64> used; // the tiles' keys, the least recently drawn first
    };
    // The zoomed picture for the board's zoom, that ratio and that graphic, begun afresh when any of them changed.
    TZoomedPicture &zoomedPictureFor(const TGraphic &graphic, qreal ratio) const;
    mutable TZoomedPicture zoomedPicture_;
};
