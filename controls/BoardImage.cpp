#include "controls/BoardImage.h"

#include "controls/BoardHighlight.h"
#include "controls/PopupForm.h"
#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/MainMenu.h"
#include "platform/MenuItem.h"
#include "platform/Owner.h"
#include "platform/Parallel.h"
#include "platform/Picture.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QSet>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <tuple>
#include <vector>

namespace {

// The circles that act as one with this one: its group, or the circle alone when it is in none.
QList<TBoardHighlight *> membersOf(TBoardHighlight *circle)
{
    QList<TBoardHighlight *> members = circle->Group();
    return members.isEmpty() ? QList<TBoardHighlight *>{circle} : members;
}

// One popup serves a group, built by whichever member was entered first.
TPopupForm *groupPopup(TBoardHighlight *circle)
{
    for (TBoardHighlight *member : membersOf(circle))
        if (TPopupForm *popup = member->Popup())
            return popup;
    return nullptr;
}

quint64 tileKey(QPoint corner)
{
    return (quint64(quint32(corner.y())) << 32) | quint32(corner.x());
}

// The tile of the picture at 'device' pixels whose top left is 'corner', in device pixels, not yet drawn.
QImage emptyTile(QPoint corner, QSize device, qreal ratio)
{
    QImage tile(QSize(TBoardImage::PictureTile, TBoardImage::PictureTile)
                    .boundedTo(QSize(device.width() - corner.x(), device.height() - corner.y())),
                QImage::Format_ARGB32_Premultiplied);
    tile.setDevicePixelRatio(ratio);
    return tile;
}

// Draws the tile made by emptyTile for the picture drawn at 'size' (logical pixels): scaled smoothly from the graphic
// as a whole, so that its pixels are those of the picture drawn whole.
void drawTile(QImage &tile, const TGraphic &graphic, QPoint corner, QSize size)
{
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(-QPointF(corner) / tile.devicePixelRatio());
    graphic.Draw(painter, QRect(QPoint(), size));
}

} // namespace

TBoardImage::TBoardImage(QObject *owner) : TControl(nullptr), picture_(new TPicture(this))
{
    if (owner)
        Owner::SetOwner(this, owner);
    connect(picture_, &TPicture::Changed, this, [this] { HandlePictureChange(); });
    // The rings still to be rendered lie over the picture as it was at their circle's first paint.
    connect(picture_, &TPicture::Changing, this, [this] {
        for (QObject *child : children())
            if (auto *circle = qobject_cast<TBoardHighlight *>(child))
                circle->FinishRings();
    });
    QPalette background = palette();
    background.setColor(QPalette::Window, ToQColor(Colors::clBtnFace));
    setPalette(background);
    setAutoFillBackground(true);
    SetBounds(x(), y(), 105, 105);
    // Tab reaches it once its window is active (changeEvent); a click leaves the keyboard where it was.
    setFocusPolicy(Qt::NoFocus);
}

TBoardImage::~TBoardImage() = default;

void TBoardImage::SetScale(bool value)
{
    if (scale_ == value)
        return;
    scale_ = value;
    HandlePictureChange();
}

void TBoardImage::SetAutoSize(bool value)
{
    if (autoSize_ == value)
        return;
    autoSize_ = value;
    if (autoSize_)
        SetBounds(x(), y(), width(), height());
}

void TBoardImage::SetCenter(bool value)
{
    if (center_ == value)
        return;
    center_ = value;
    HandlePictureChange();
}

void TBoardImage::SetPicture(const TPicture *value)
{
    picture_->Assign(value);
}

void TBoardImage::SetStretch(bool value)
{
    if (stretch_ == value)
        return;
    stretch_ = value;
    HandlePictureChange();
}

void TBoardImage::SetTransparent(bool value)
{
    if (transparent_ == value)
        return;
    transparent_ = value;
    HandlePictureChange();
}

QRect TBoardImage::PictureRect() const
{
    if (stretch_)
        return rect();
    const QSize zoomed = zoomedPictureSize();
    const int pictureWidth = zoomed.width();
    const int pictureHeight = zoomed.height();
    if (center_)
        return QRect((width() - pictureWidth) / 2, (height() - pictureHeight) / 2, pictureWidth, pictureHeight);
    return QRect(0, 0, pictureWidth, pictureHeight);
}

bool TBoardImage::CanAutoSize(int &newWidth, int &newHeight) const
{
    const QSize zoomed = zoomedPictureSize();
    if (Align() == Vcl::alNone || Align() == Vcl::alLeft || Align() == Vcl::alRight)
        newWidth = zoomed.width();
    if (Align() == Vcl::alNone || Align() == Vcl::alTop || Align() == Vcl::alBottom)
        newHeight = zoomed.height();
    return true;
}

// With AutoSize on, the picture decides the size; an empty picture leaves the size alone.
void TBoardImage::SetBounds(int left, int top, int width, int height)
{
    if (autoSize_ && picture_->Width() > 0 && picture_->Height() > 0)
        CanAutoSize(width, height);
    TControl::SetBounds(left, top, width, height);
}

void TBoardImage::HandlePictureChange()
{
    if (autoSize_ && picture_->Width() > 0 && picture_->Height() > 0)
        SetBounds(x(), y(), zoomedPictureSize().width(), zoomedPictureSize().height());
    if (TGraphic *graphic = picture_->Graphic()) {
        if (!graphic->IsMetafileOrIcon())
            graphic->SetTransparent(transparent_);
        const bool covers = stretch_ || (graphic->Width() >= width() && graphic->Height() >= height());
        setAttribute(Qt::WA_OpaquePaintEvent, !graphic->Transparent() && covers);
        // Palette realisation is left out: every display we run on is true colour.
    } else {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
    if (!paintInProgress_)
        update();
}

void TBoardImage::paintEvent(QPaintEvent *event)
{
    paintArea_ = event->rect();
    paintHidden_ = hiddenByCircles(event->region());
    dropHiddenTiles();
    const QList<TBoardHighlight *> stale = staleCircles(event->region());
    prepareTiles(event->region(), stale);
    TBoardHighlight::RenderStaleRings(stale);
    Paint();
    paintArea_.reset();
    paintHidden_ = false;
    if (!circlesPrepared_) {
        circlesPrepared_ = true;
        prepareCircles();
    }
}

// At the board's first paint each circle the platform would paint over it if the window showed the whole board is
// prepared, in the child order it would paint them in: one the window leaves out of view is then in the menus, the
// tour and the walk all the same, in that order on any screen, its ring over the picture and the circles before it.
// A hidden circle, or one off the board, is left to its own first paint.
void TBoardImage::prepareCircles()
{
    // The circles prepared so far by the cells of a coarse grid they cover, with their place in child order: each
    // circle finds those that may lie beneath it without going through all that came before.
    constexpr int cell = 64;
    QHash<QPoint, QList<std::pair<qsizetype, TBoardHighlight *>>> cells;
    const auto cellsOf = [](const QRect &box, auto &&visit) {
        const auto down = [](int value) { return value >= 0 ? value / cell : -((-value + cell - 1) / cell); };
        for (int y = down(box.top()); y <= down(box.bottom()); ++y)
            for (int x = down(box.left()); x <= down(box.right()); ++x)
                visit(QPoint(x, y));
    };
    const QObjectList children = this->children();
    for (qsizetype index = 0; index < children.size(); ++index) {
        auto *circle = qobject_cast<TBoardHighlight *>(children[index]);
        if (!circle)
            continue;
        const QRect box = circle->geometry();
        if (box.isEmpty())
            continue;
        if (!circle->FirstPaintDone() && !circle->isHidden() && box.intersects(rect())) {
            QList<std::pair<qsizetype, TBoardHighlight *>> found;
            cellsOf(box, [&](QPoint at) { found.append(cells.value(at)); });
            std::sort(found.begin(), found.end());
            found.erase(std::unique(found.begin(), found.end()), found.end());
            QList<TBoardHighlight *> beneath;
            for (const auto &[place, earlier] : std::as_const(found))
                beneath.append(earlier);
            circle->PrepareOnce(beneath);
        }
        if (circle->FirstPaintDone())
            cellsOf(box, [&](QPoint at) { cells[at].append({index, circle}); });
    }
}

// Whether each rectangle of 'region' lies within one circle that sets every pixel of its own: the platform paints
// the circles there over the board in the same pass, as when a circle that changed is repainted, so the picture would
// only be painted over. A circle of another class may paint otherwise.
bool TBoardImage::hiddenByCircles(const QRegion &region) const
{
    const QObjectList &children = this->children();
    for (const QRect &part : region) {
        const auto hides = [&](const QObject *child) {
            if (child->metaObject() != &TBoardHighlight::staticMetaObject)
                return false;
            const auto *circle = static_cast<const TBoardHighlight *>(child);
            return circle->isVisible() && circle->geometry().contains(part) && circle->PaintsWhole();
        };
        if (std::none_of(children.begin(), children.end(), hides))
            return false;
    }
    return !region.isEmpty();
}

QList<TBoardHighlight *> TBoardImage::GroupMembers(const QString &title, int type) const
{
    if (!groupsKnown_) {
        groups_.clear();
        for (QObject *child : children())
            if (child->metaObject() == &TBoardHighlight::staticMetaObject) {
                auto *circle = static_cast<TBoardHighlight *>(child);
                groups_[{circle->Title(), int(circle->HighlightType())}].append(circle);
            }
        groupsKnown_ = true;
    }
    return groups_.value({title, type});
}

void TBoardImage::CircleChanged(const TBoardHighlight *)
{
    groupsKnown_ = false;
    groups_.clear();
}

// Lighting a group brings its circles to the front one by one: each then comes last among its group too.
void TBoardImage::CircleRestacked(TBoardHighlight *circle)
{
    if (!groupsKnown_ || circle->metaObject() != &TBoardHighlight::staticMetaObject)
        return;
    const auto found = groups_.find({circle->Title(), int(circle->HighlightType())});
    const qsizetype at = found == groups_.end() ? -1 : found->indexOf(circle);
    if (at >= 0 && children().constLast() == circle)
        found->move(at, found->size() - 1);
    else
        CircleChanged(circle);
}

// Keeps the place the control was designed at, then centres it on its parent's outer size, moved by the pan.
bool TBoardImage::centreOnParent()
{
    if (!designPosSaved_) {
        designLeft_ = x();
        designTop_ = y();
        designPosSaved_ = true;
    }
    if (!centred() && zoom_ == 1 && pan_.isNull())
        return false;
    const QPoint before = pos();
    const QPoint at = placeFor(basePlace());
    SetLeft(at.x());
    SetTop(at.y());
    return pos() != before;
}

bool TBoardImage::centred() const
{
    return centerOnForm_ && ParentControl(this);
}

// Integer division truncates toward zero, as the centring rule wants for negative offsets. A bar along an edge (the
// header across the top) never covers the board: centred partly beneath one, the board moves clear of it by as little
// as it can; longer than the room between the bars, it shows its near edge, the rest panned to. Without bars a board
// larger than its parent is cut off at both edges, as the centring rule has it.
QPoint TBoardImage::basePlace() const
{
    if (!centred())
        return QPoint(designLeft_, designTop_);
    const QSize outer = ParentOuterSize(this);
    const QRect parent = parentWidget()->rect();
    const QRect shown = shownArea();
    const auto clear = [](int place, int length, int start, int end, int shownStart, int shownEnd) {
        if (shownEnd < end)
            place = std::min(place, shownEnd - length);
        if (shownStart > start)
            place = std::max(place, shownStart);
        return place;
    };
    return QPoint(clear((outer.width() - width()) / 2, width(), parent.x(), parent.x() + parent.width(), shown.x(),
                        shown.x() + shown.width()),
                  clear((outer.height() - height()) / 2, height(), parent.y(), parent.y() + parent.height(), shown.y(),
                        shown.y() + shown.height()));
}

// The parent less the bars aligned to its edges (the header label across the top): a board beneath one would never
// show what lies under it.
QRect TBoardImage::shownArea() const
{
    const QWidget *parent = parentWidget();
    if (!parent)
        return QRect(pos(), size());
    QRect shown = parent->rect();
    for (const QObject *child : parent->children()) {
        const auto *bar = qobject_cast<const TControl *>(child);
        if (!bar || bar == this || bar->isHidden())
            continue;
        const QRect at = bar->geometry();
        switch (bar->Align()) {
        case Vcl::alTop:
            shown.setTop(std::max(shown.top(), at.bottom() + 1));
            break;
        case Vcl::alBottom:
            shown.setBottom(std::min(shown.bottom(), at.top() - 1));
            break;
        case Vcl::alLeft:
            shown.setLeft(std::max(shown.left(), at.right() + 1));
            break;
        case Vcl::alRight:
            shown.setRight(std::min(shown.right(), at.left() - 1));
            break;
        default:
            break;
        }
    }
    return shown;
}

// On each axis the board may go from where its far edge shows to where its near edge shows; a board that shows whole
// at its place has no range, and one that does not always has its place within the range.
QPoint TBoardImage::placeFor(QPoint base) const
{
    const QRect shown = shownArea();
    const auto along = [](int base, int pan, int length, int start, int shownLength) {
        const int least = std::min(base, start + shownLength - length);
        const int most = std::max(base, start);
        return std::clamp(base + pan, least, most);
    };
    return QPoint(along(base.x(), pan_.x(), width(), shown.x(), shown.width()),
                  along(base.y(), pan_.y(), height(), shown.y(), shown.height()));
}

bool TBoardImage::CanPan() const
{
    const QRect shown = shownArea();
    const QPoint base = basePlace();
    return std::min(base.x(), shown.right() + 1 - width()) < std::max(base.x(), shown.x()) ||
           std::min(base.y(), shown.bottom() + 1 - height()) < std::max(base.y(), shown.y());
}

bool TBoardImage::Pan(QPoint delta)
{
    if (delta.isNull())
        return false;
    const QPoint base = basePlace();
    const QPoint before = pos();
    pan_ += delta;
    const QPoint at = placeFor(base);
    pan_ = at - base;
    if (at == before)
        return false;
    ++viewChanges_;
    SetLeft(at.x());
    SetTop(at.y());
    return true;
}

void TBoardImage::ShowInView(const QRect &rect)
{
    const QRect shown = shownArea();
    const QRect at = rect.translated(pos());
    const auto along = [](int start, int length, int shownStart, int shownLength) {
        if (start < shownStart || length > shownLength)
            return shownStart - start;
        if (start + length > shownStart + shownLength)
            return shownStart + shownLength - (start + length);
        return 0;
    };
    Pan(QPoint(along(at.x(), at.width(), shown.x(), shown.width()),
               along(at.y(), at.height(), shown.y(), shown.height())));
}

QRect ZoomedRect(const QRect &designed, qreal zoom)
{
    if (zoom == 1)
        return designed;
    const int left = qRound(designed.x() * zoom);
    const int top = qRound(designed.y() * zoom);
    return QRect(left, top, qRound((designed.x() + designed.width()) * zoom) - left,
                 qRound((designed.y() + designed.height()) * zoom) - top);
}

QSize TBoardImage::zoomedPictureSize() const
{
    return Zoomed(QRect(0, 0, picture_->Width(), picture_->Height())).size();
}

QRect TBoardImage::Zoomed(const QRect &designed) const
{
    return ZoomedRect(designed, zoom_);
}

QPoint TBoardImage::Zoomed(QPoint designed) const
{
    return QPoint(qRound(designed.x() * zoom_), qRound(designed.y() * zoom_));
}

qreal TBoardImage::ZoomStepFrom(qreal zoom, int direction)
{
    // A zoom between steps (a fit, a pinch) goes to the step next to it in that direction.
    const qreal steps = zoom / ZoomStep;
    const qreal next = direction > 0 ? std::floor(steps + 1e-6) + 1 : std::ceil(steps - 1e-6) - 1;
    return std::clamp(next * ZoomStep, MinZoom, MaxZoom);
}

qreal TBoardImage::FitZoom() const
{
    const QSize picture(picture_->Width(), picture_->Height());
    if (picture.isEmpty())
        return zoom_;
    // Centred on the outer size, the board shows whole while neither half of it passes the edges of what the
    // parent shows: at most twice the distance from the outer centre to the nearer edge.
    const QRect shown = shownArea();
    QSize room = shown.size();
    if (centred()) {
        const QSize outer = ParentOuterSize(this);
        const auto across = [](int outer, int start, int length) {
            return std::min(outer - 2 * start, 2 * (start + length) - outer);
        };
        room =
            QSize(across(outer.width(), shown.x(), shown.width()), across(outer.height(), shown.y(), shown.height()));
    }
    qreal zoom = std::min(qreal(room.width()) / picture.width(), qreal(room.height()) / picture.height());
    // In thousandths, down to one whose rounded size fits.
    zoom = std::floor(zoom * 1000) / 1000;
    for (; zoom > MinZoom; zoom -= 0.001) {
        const QSize size = ZoomedRect(QRect(QPoint(), picture), zoom).size();
        if (size.width() <= room.width() && size.height() <= room.height())
            break;
    }
    return std::clamp(zoom, MinZoom, MaxZoom);
}

void TBoardImage::SetZoom(qreal zoom)
{
    SetZoom(zoom, QRectF(shownArea()).center());
}

void TBoardImage::SetZoom(qreal zoom, QPointF anchor)
{
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    if (zoom == zoom_)
        return;
    const QPointF designedAt = (anchor - QPointF(pos())) / zoom_;
    zoom_ = zoom;
    ++viewChanges_;
    if (autoSize_)
        SetBounds(x(), y(), width(), height());
    for (TBoardHighlight *circle : Circles())
        circle->FollowZoom();
    const QPoint base = basePlace();
    pan_ = (anchor - designedAt * zoom).toPoint() - base;
    const QPoint at = placeFor(base);
    pan_ = at - base;
    SetLeft(at.x());
    SetTop(at.y());
    update();
    // The picture at twice the resolution is read when a zoom first needs it; a fault in it is reported, and the
    // ordinary picture is drawn enlarged.
    if (TGraphic *graphic = picture_->Graphic(); graphic && zoom * devicePixelRatioF() > 1)
        graphic->LoadDoubleResolution();
}

// The parent's size is known as it is resized, before the window paints: centring then puts the photograph
// where it belongs in the window's first paint, instead of moving it in that paint and painting again a frame
// later. The paint centres too, for an outer size that changed without a resize (a frame arriving).
// The bars along the edges of what the parent shows (the header) are the board's siblings: it watches each that
// comes, and moves clear of one as it is shown, resized or hidden, before anything paints.
void TBoardImage::watchParent()
{
    QWidget *parent = ParentControl(this);
    QWidget *area = parentWidget();
    if (parent == watchedParent_ && area == watchedArea_)
        return;
    if (watchedParent_)
        watchedParent_->removeEventFilter(this);
    if (watchedArea_) {
        watchedArea_->removeEventFilter(this);
        for (QObject *sibling : watchedArea_->children())
            if (sibling != this)
                sibling->removeEventFilter(this);
    }
    watchedParent_ = parent;
    watchedArea_ = area;
    if (parent)
        parent->installEventFilter(this);
    if (area) {
        area->installEventFilter(this);
        for (QObject *sibling : area->children())
            if (sibling != this && sibling->isWidgetType())
                sibling->installEventFilter(this);
    }
}

bool TBoardImage::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == watchedParent_ && type == QEvent::Resize && isVisible())
        centreOnParent();
    if (watched == watchedArea_ && (type == QEvent::ChildAdded || type == QEvent::ChildRemoved)) {
        QObject *sibling = static_cast<QChildEvent *>(event)->child();
        if (sibling != this && type == QEvent::ChildAdded && sibling->isWidgetType())
            sibling->installEventFilter(this);
        if (sibling != this && type == QEvent::ChildRemoved) {
            sibling->removeEventFilter(this);
            if (isVisible())
                centreOnParent();
        }
    }
    if (watched != this && watched->parent() == watchedArea_ &&
        (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Resize || type == QEvent::Move) && isVisible())
        if (const auto *bar = qobject_cast<const TControl *>(watched); bar && bar->Align() != Vcl::alNone)
            centreOnParent();
    // The zoom keys work wherever the keyboard is in the board's window: what no control takes reaches the window.
    if (watched == watchedParent_ && event->type() == QEvent::KeyPress && isVisible() &&
        zoomKey(static_cast<QKeyEvent *>(event)))
        return true;
    return TControl::eventFilter(watched, event);
}

bool TBoardImage::zoomKey(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (modifiers != Qt::ControlModifier)
        return false;
    // A tenth of what shows, so that a few presses cross the window and each keeps most of the view.
    const QSize shown = shownArea().size();
    const QPoint across(std::max(16, shown.width() / 10), 0);
    const QPoint down(0, std::max(16, shown.height() / 10));
    std::function<void()> action;
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        action = [this] { SetZoom(ZoomStepFrom(zoom_, 1)); };
        break;
    case Qt::Key_Minus:
        action = [this] { SetZoom(ZoomStepFrom(zoom_, -1)); };
        break;
    case Qt::Key_0:
        action = [this] { SetZoom(1); };
        break;
    case Qt::Key_9:
        action = [this] { SetZoom(FitZoom()); };
        break;
    // Ctrl+Right shows more of the right: the board moves left.
    case Qt::Key_Left:
        action = [this, across] { Pan(across); };
        break;
    case Qt::Key_Right:
        action = [this, across] { Pan(-across); };
        break;
    case Qt::Key_Up:
        action = [this, down] { Pan(down); };
        break;
    case Qt::Key_Down:
        action = [this, down] { Pan(-down); };
        break;
    default:
        return false;
    }
    TApplication::RunHandler(action);
    event->accept();
    return true;
}

void TBoardImage::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // A notch is 120 eighths of a degree; a touchpad sends smaller turns, which add up to one.
        zoomTurns_ += event->angleDelta().y();
        const int steps = zoomTurns_ / 120;
        zoomTurns_ -= steps * 120;
        const QPointF anchor = mapToParent(event->position());
        if (steps != 0)
            TApplication::RunHandler([this, steps, anchor] {
                qreal zoom = zoom_;
                for (int step = 0; step < std::abs(steps); ++step)
                    zoom = ZoomStepFrom(zoom, steps > 0 ? 1 : -1);
                SetZoom(zoom, anchor);
            });
        event->accept();
        return;
    }
    // Three lines of 20 pixels a notch, as a scrolled list goes; a touchpad gives its pixels itself.
    QPoint delta = event->pixelDelta();
    if (delta.isNull())
        delta = event->angleDelta() * (QApplication::wheelScrollLines() * 20) / 120;
    if ((event->modifiers() & Qt::ShiftModifier) && delta.x() == 0)
        delta = QPoint(delta.y(), 0);
    bool moved = false;
    TApplication::RunHandler([&] { moved = Pan(delta); });
    event->setAccepted(moved || CanPan());
}

// The photograph is dragged where no circle is: a circle takes its own presses.
void TBoardImage::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !CanPan()) {
        TControl::mousePressEvent(event);
        return;
    }
    dragFrom_ = event->globalPosition();
    setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void TBoardImage::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragFrom_) {
        TControl::mouseMoveEvent(event);
        return;
    }
    const QPoint delta = (event->globalPosition() - *dragFrom_).toPoint();
    *dragFrom_ += QPointF(delta);
    TApplication::RunHandler([this, delta] { Pan(delta); });
    event->accept();
}

void TBoardImage::mouseReleaseEvent(QMouseEvent *event)
{
    if (!dragFrom_ || event->button() != Qt::LeftButton) {
        TControl::mouseReleaseEvent(event);
        return;
    }
    dragFrom_.reset();
    unsetCursor();
    event->accept();
}

void TBoardImage::Paint()
{
    // A move only repaints what it uncovered; the control repaints itself whole at its new place.
    const bool moved = centreOnParent();
    if (moved)
        update();
    if (paintHidden_ && !moved)
        return;
    const bool wasPainting = paintInProgress_;
    paintInProgress_ = true;
    struct Restore
    {
        bool &flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{paintInProgress_, wasPainting};
    {
        QPainter painter(this);
        DrawPicture(painter, paintArea_.value_or(rect()));
    }
    paintFocusFrames();
}

void TBoardImage::DrawPicture(QPainter &painter, const QRect &area) const
{
    TGraphic *graphic = picture_->Graphic();
    if (!graphic)
        return;
    const QRect target = PictureRect();
    const qreal ratio = painter.device()->devicePixelRatio();
    if (!drawnZoomed(*graphic, ratio)) {
        graphic->Draw(painter, target);
        return;
    }
    TZoomedPicture &zoomed = zoomedPictureFor(*graphic, ratio);
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QSize device = DeviceSize(target.size(), ratio);
    if (zoom_ * ratio < 1) {
        // Smaller than the ordinary picture: scaled down once, whole, averaging the pixels each one covers.
        if (zoomed.whole.isNull()) {
            QImage ordinary(picture_->Width(), picture_->Height(), QImage::Format_ARGB32_Premultiplied);
            ordinary.fill(Qt::transparent);
            {
                QPainter copy(&ordinary);
                graphic->Draw(copy, ordinary.rect());
            }
            zoomed.whole = ordinary.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            zoomed.whole.setDevicePixelRatio(ratio);
        }
        painter.drawImage(target.topLeft(), zoomed.whole);
    } else {
        // Larger: in tiles of the device's pixels, each worked out from its own corner, so that a pixel is the same
        // whatever part of the board is painted, and only the tiles on the screen are kept. They lie on a grid of whole
        // device pixels from the picture's corner, a half pixel rounded up: each placed on its own at a half device
        // pixel (the board at an odd place at ratio 1.5), those left of the device's origin were rounded one way and
        // those right of it the other, leaving a column between two of them unpainted.
        const QTransform toDevice = painter.deviceTransform();
        const QPointF corner = toDevice.map(QPointF(target.topLeft()));
        const QPointF origin(std::floor(corner.x() + 0.5), std::floor(corner.y() + 0.5));
        const QTransform fromDevice = toDevice.inverted();
        for (const QPoint tile : tilesMeeting(area, ratio))
            painter.drawImage(fromDevice.map(origin + QPointF(tile)),
                              pictureTile(*graphic, tile, device, target.size(), ratio));
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

// Where a picture pixel is one device pixel, or two from the picture at twice the resolution, it is copied.
bool TBoardImage::drawnZoomed(const TGraphic &graphic, qreal ratio) const
{
    return !(zoom_ == 1 || stretch_ || (zoom_ * ratio == 2 && graphic.DoubleResolution()));
}

TBoardImage::TZoomedPicture &TBoardImage::zoomedPictureFor(const TGraphic &graphic, qreal ratio) const
{
    if (zoomedPicture_.zoom != zoom_ || zoomedPicture_.ratio != ratio || zoomedPicture_.graphic != &graphic ||
        zoomedPicture_.sharper != graphic.DoubleResolution())
        zoomedPicture_ = {zoom_, ratio, &graphic, graphic.DoubleResolution(), {}, {}, {}};
    return zoomedPicture_;
}

// The corners, in device pixels of the zoomed picture, of the tiles that hold its pixels within 'area' (the board's
// coordinates), row by row.
QList<QPoint> TBoardImage::tilesMeeting(const QRect &area, qreal ratio) const
{
    const QRect target = PictureRect();
    const QRect part = area.intersected(target);
    const QRect wanted =
        QRectF(QPointF(part.translated(-target.topLeft()).topLeft()) * ratio, QSizeF(part.size()) * ratio)
            .toAlignedRect()
            .intersected(QRect(QPoint(), DeviceSize(target.size(), ratio)));
    QList<QPoint> corners;
    if (wanted.isEmpty())
        return corners;
    for (int row = wanted.top() / PictureTile; row <= wanted.bottom() / PictureTile; ++row)
        for (int column = wanted.left() / PictureTile; column <= wanted.right() / PictureTile; ++column)
            corners.append(QPoint(column * PictureTile, row * PictureTile));
    return corners;
}

// The tiles this paint draws, beneath the board's own pixels and beneath the rings of the stale circles, made before
// any is drawn, all at once: scaling them is most of what a zoom step costs, and each is worked out alone.
void TBoardImage::prepareTiles(const QRegion &region, const QList<TBoardHighlight *> &stale)
{
    TGraphic *graphic = picture_->Graphic();
    const qreal ratio = devicePixelRatioF();
    if (!graphic || !drawnZoomed(*graphic, ratio) || zoom_ * ratio < 1)
        return;
    TZoomedPicture &zoomed = zoomedPictureFor(*graphic, ratio);
    QList<QRect> areas;
    if (!paintHidden_)
        areas.append(region.boundingRect());
    for (const TBoardHighlight *circle : stale)
        areas.append(circle->geometry());
    QSet<quint64> needed;
    QList<QPoint> missing;
    for (const QRect &area : std::as_const(areas))
        for (const QPoint corner : tilesMeeting(area, ratio)) {
            const quint64 key = tileKey(corner);
            if (!needed.contains(key) && !zoomed.tiles.contains(key))
                missing.append(corner);
            needed.insert(key);
        }
    if (missing.isEmpty())
        return;
    const QRect target = PictureRect();
    const QSize device = DeviceSize(target.size(), ratio);
    // Made here, so that their memory comes from this thread's heap and goes back to it with them.
    std::vector<QImage> made;
    for (const QPoint corner : std::as_const(missing))
        made.push_back(emptyTile(corner, device, ratio));
    // The first one drawn here: a graphic may work out what it keeps for drawing when it is first drawn, and the
    // others then only read it.
    drawTile(made[0], *graphic, missing[0], target.size());
    RunInParallel(int(missing.size()) - 1,
                  [&](int index) { drawTile(made[size_t(index) + 1], *graphic, missing[index + 1], target.size()); });
    for (qsizetype index = 0; index < missing.size(); ++index) {
        zoomed.tiles.insert(tileKey(missing[index]), std::move(made[size_t(index)]));
        zoomed.used.append(tileKey(missing[index]));
    }
    // Beyond the bound, what this paint does not draw goes, the tiles drawn longest ago first.
    for (auto key = zoomed.used.begin(); zoomed.tiles.size() > MostPictureTiles && key != zoomed.used.end();) {
        if (needed.contains(*key)) {
            ++key;
            continue;
        }
        zoomed.tiles.remove(*key);
        key = zoomed.used.erase(key);
    }
}

// The circles whose paint after the board's in 'region' renders their rings again, in child order.
QList<TBoardHighlight *> TBoardImage::staleCircles(const QRegion &region) const
{
    // Every paint asks this of every circle, and most lie outside the region: whether the rings are stale (the
    // circle's density and its board's zoom) is asked last.
    QList<TBoardHighlight *> circles;
    for (QObject *child : children())
        if (auto *circle = qobject_cast<TBoardHighlight *>(child); circle && circle->isVisible() &&
                                                                   region.intersects(circle->geometry()) &&
                                                                   circle->FirstPaintDone() && circle->RingsStale())
            circles.append(circle);
    return circles;
}

// Only the tiles of the part of the board its parent shows are kept, and none of a zoom or density the board is no
// longer drawn at: a pan renders those it brings into view.
void TBoardImage::dropHiddenTiles()
{
    if (zoomedPicture_.tiles.isEmpty() && zoomedPicture_.whole.isNull())
        return;
    const TGraphic *graphic = picture_->Graphic();
    const qreal ratio = devicePixelRatioF();
    if (!graphic || !drawnZoomed(*graphic, ratio)) {
        zoomedPicture_ = {};
        return;
    }
    zoomedPictureFor(*graphic, ratio);
    const QRect target = PictureRect();
    const QRect shown = shownArea().translated(-pos()).intersected(target).translated(-target.topLeft());
    const QRect device =
        QRectF(QPointF(shown.topLeft()) * zoomedPicture_.ratio, QSizeF(shown.size()) * zoomedPicture_.ratio)
            .toAlignedRect();
    for (auto tile = zoomedPicture_.tiles.begin(); tile != zoomedPicture_.tiles.end();) {
        const QPoint corner(int(tile.key() & 0xFFFFFFFFu), int(tile.key() >> 32));
        if (QRect(corner, QSize(PictureTile, PictureTile)).intersects(device)) {
            ++tile;
            continue;
        }
        zoomedPicture_.used.removeOne(tile.key());
        tile = zoomedPicture_.tiles.erase(tile);
    }
}

const QImage &TBoardImage::pictureTile(const TGraphic &graphic, QPoint corner, QSize device, QSize size,
                                       qreal ratio) const
{
    const quint64 key = tileKey(corner);
    zoomedPicture_.used.removeOne(key);
    zoomedPicture_.used.append(key);
    auto found = zoomedPicture_.tiles.find(key);
    if (found != zoomedPicture_.tiles.end())
        return *found;
    while (zoomedPicture_.used.size() > MostPictureTiles)
        zoomedPicture_.tiles.remove(zoomedPicture_.used.takeFirst());
    QImage tile = emptyTile(corner, device, ratio);
    drawTile(tile, graphic, corner, size);
    return *zoomedPicture_.tiles.insert(key, std::move(tile));
}

// Around each circle, on the board's own pixels only: the circles lie above the board, so no ring changes, not
// even where a frame passes beneath another circle. White under black dots shows on any photograph.
void TBoardImage::paintFocusFrames()
{
    const QList<QRect> frames = FocusFrames();
    if (frames.isEmpty())
        return;
    QPainter painter(this);
    for (const QRect &frame : frames) {
        // A rectangle's outline runs along its left and top edges and one past its right and bottom ones.
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.drawRect(frame.adjusted(1, 1, -2, -2));
    }
}

QList<TBoardHighlight *> TBoardImage::Circles() const
{
    QList<TBoardHighlight *> circles;
    for (const QPointer<QObject> &child : arrivals_)
        if (auto *circle = qobject_cast<TBoardHighlight *>(child.data()); circle && circle->parent() == this)
            circles.append(circle);
    return circles;
}

QList<TBoardHighlight *> TBoardImage::WalkStops() const
{
    struct Stop
    {
        TBoardHighlight *circle;
        std::tuple<int, int, int, int> order; // menu, item; then top, left for a group without an item
    };
    QList<Stop> stops;
    // A circle of exactly the class joins the stop of its title and type; one of a derived class is a stop alone.
    QSet<std::pair<QString, int>> groupsWithStops;
    for (TBoardHighlight *circle : Circles()) {
        if (circle->isHidden())
            continue;
        const std::pair<QString, int> group{circle->Title(), int(circle->HighlightType())};
        if (circle->metaObject() == &TBoardHighlight::staticMetaObject && groupsWithStops.contains(group))
            continue;
        groupsWithStops.insert(group);
        Stop stop{circle, {INT_MAX, INT_MAX, circle->y(), circle->x()}};
        if (const TMenuItem *item = circle->TitleItem()) {
            const TMenuItem *menu = item->Parent();
            const TMenuItem *bar = menu ? menu->Parent() : nullptr;
            if (bar)
                stop.order = {bar->IndexOf(menu), menu->IndexOf(item), 0, 0};
        }
        stops.append(stop);
    }
    std::stable_sort(stops.begin(), stops.end(), [](const Stop &a, const Stop &b) { return a.order < b.order; });
    QList<TBoardHighlight *> circles;
    for (const Stop &stop : std::as_const(stops))
        circles.append(stop.circle);
    return circles;
}

bool TBoardImage::WalksOn(const TBoardHighlight *circle) const
{
    return walked_ && circle && (circle == walked_ || walked_->InGroupWith(circle));
}

void TBoardImage::Walk(int direction)
{
    const QList<TBoardHighlight *> stops = WalkStops();
    if (stops.isEmpty())
        return;
    const qsizetype count = stops.size();
    qsizetype at = -1;
    for (qsizetype i = 0; i < count && at < 0; ++i)
        if (WalksOn(stops[i]))
            at = i;
    const qsizetype next = at < 0 ? (direction > 0 ? 0 : count - 1) : ((at + direction) % count + count) % count;
    leaveWalkedGroup();
    walked_ = stops[next];
    // Into view before it is entered: its popup is placed from where the board is.
    QRect group;
    for (TBoardHighlight *member : membersOf(walked_))
        if (!member->isHidden())
            group |= member->geometry().adjusted(-2, -2, 2, 2);
    ShowInView(group);
    update();
    {
        TProcessState::TQuietShow quiet(TApplication::Instance()->State());
        walkEntered_ = true;
        SendMessage(walked_, CM_MOUSEENTER, 0, 0);
    }
    if (walked_ && hasFocus() && QAccessible::isActive()) {
        QAccessibleEvent focus(walked_.data(), QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

void TBoardImage::leaveWalkedGroup()
{
    if (!walked_ || !walkEntered_)
        return;
    walkEntered_ = false;
    TPopupForm *popup = groupPopup(walked_);
    if (popup && popup->Shown() &&
        !(TBoardHighlight::OwnerCircle(popup) && TBoardHighlight::OwnerCircle(popup)->Pinned()))
        popup->Close();
}

QList<QRect> TBoardImage::FocusFrames() const
{
    QList<QRect> frames;
    if (!hasFocus())
        return frames;
    if (!walked_)
        return tabbedIn_ ? QList<QRect>{rect()} : frames;
    for (TBoardHighlight *member : membersOf(walked_))
        if (!member->isHidden())
            frames.append(member->geometry().adjusted(-2, -2, 2, 2));
    return frames;
}

void TBoardImage::TakeKeyboardFocus()
{
    if (!isVisible())
        return;
    setFocus(Qt::OtherFocusReason);
    window()->activateWindow();
}

void TBoardImage::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+arrows pan; the walk takes the arrows alone.
    if (zoomKey(event))
        return;
    const auto onWalk = [&](const std::function<void()> &action) {
        TApplication::RunHandler(action);
        event->accept();
    };
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
        onWalk([this] { Walk(1); });
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        onWalk([this] { Walk(-1); });
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (walked_) {
            onWalk([this] { walked_->Click(); });
            return;
        }
        break;
    case Qt::Key_Escape:
        if (TPopupForm *popup = walked_ ? groupPopup(walked_) : nullptr; popup && popup->Shown()) {
            onWalk([popup] { popup->Close(); });
            return;
        }
        break;
    default:
        break;
    }
    TControl::keyPressEvent(event);
}

// The board takes the keyboard when asked (Tab, Esc in a popup, a program), never by itself: a window coming to
// the front gives the keyboard to its first tab stop, which would otherwise be the board, and asking for the
// keyboard asks for the window's activation again, after whatever window was activated meanwhile. So it is no tab
// stop while its window is inactive, unless it has the keyboard there, and becomes one once its window is active.
bool TBoardImage::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        const auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            const qreal zoom = zoom_ * (1 + gesture->value());
            const QPointF anchor = mapToParent(gesture->position());
            TApplication::RunHandler([this, zoom, anchor] { SetZoom(zoom, anchor); });
            return true;
        }
    }
    if (event->type() == QEvent::ParentChange)
        watchParent();
    // A child is told apart only later: at its arrival it may still be under construction.
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved)
        CircleChanged(nullptr);
    if (event->type() == QEvent::ChildAdded)
        arrivals_.append(static_cast<QChildEvent *>(event)->child());
    else if (event->type() == QEvent::ChildRemoved)
        arrivals_.removeIf([gone = static_cast<QChildEvent *>(event)->child()](const QPointer<QObject> &child) {
            return child.isNull() || child == gone;
        });
    if (event->type() == QEvent::WindowActivate)
        QTimer::singleShot(0, this, [this] {
            if (isActiveWindow())
                setFocusPolicy(Qt::TabFocus);
        });
    else if (event->type() == QEvent::WindowDeactivate && window()->focusWidget() != this)
        setFocusPolicy(Qt::NoFocus);
    return TControl::event(event);
}

// The whole board is repainted on a focus change only when a frame comes or goes. The keyboard given back by a
// program (Esc in a popup) or a window's activation shows no frame of its own: those come to a mouse user too.
void TBoardImage::focusInEvent(QFocusEvent *event)
{
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        tabbedIn_ = true;
    if (walked_ || tabbedIn_)
        update();
}

void TBoardImage::focusOutEvent(QFocusEvent *event)
{
    if (walked_ || tabbedIn_)
        update();
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        tabbedIn_ = false;
    // The keyboard going elsewhere is the walk's pointer leaving, unless a menu opened over the board or the group's
    // own popup took it.
    if (event->reason() == Qt::PopupFocusReason || !walked_ || !walkEntered_)
        return;
    TPopupForm *popup = groupPopup(walked_);
    if (popup && QApplication::activeWindow() == popup)
        return;
    TApplication::RunHandler([this] { leaveWalkedGroup(); });
}

void TBoardImage::Dispatch(TMessage &message)
{
    if (message.Msg == WM_STARTTOUR)
        WMStartTour(message);
    else
        TControl::Dispatch(message);
}

void TBoardImage::WMStartTour(TMessage &message)
{
    if (!first_)
        return;
    ShowInView(first_->geometry());
    first_->MouseEnter(message);
    first_->Click();
    first_->MouseLeave(message);
    if (first_)
        MarkTourStop(first_->TitleItem());
    emit TourStarted();
}

// Counted from the tour's first stop, the board's First circle, in the order Next goes.
void TBoardImage::MarkTourStop(const TMenuItem *item)
{
    const TMenuItem *firstItem = first_ ? first_->TitleItem() : nullptr;
    const TMenuItem *menu = firstItem ? firstItem->Parent() : nullptr;
    if (!item || !menu || item->Parent() != menu)
        return;
    const int count = menu->Count();
    const int step = (menu->IndexOf(item) - menu->IndexOf(firstItem) + count) % count + 1;
    for (QObject *child : children()) {
        auto *circle = qobject_cast<TBoardHighlight *>(child);
        if (!circle || circle->TitleItem() != item)
            continue;
        if (TPopupForm *popup = groupPopup(circle); popup && popup->Shown()) {
            popup->ShowTourProgress(step, count);
            return;
        }
    }
}
