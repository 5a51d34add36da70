#include "controls/BoardImage.h"

#include "controls/BoardHighlight.h"
#include "controls/PopupForm.h"
#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/MainMenu.h"
#include "platform/MenuItem.h"
#include "platform/Owner.h"
#include "platform/Picture.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <functional>
#include <tuple>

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
    const int pictureWidth = picture_->Width();
    const int pictureHeight = picture_->Height();
    if (center_)
        return QRect((width() - pictureWidth) / 2, (height() - pictureHeight) / 2, pictureWidth, pictureHeight);
    return QRect(0, 0, pictureWidth, pictureHeight);
}

bool TBoardImage::CanAutoSize(int &newWidth, int &newHeight) const
{
    if (Align() == Vcl::alNone || Align() == Vcl::alLeft || Align() == Vcl::alRight)
        newWidth = picture_->Width();
    if (Align() == Vcl::alNone || Align() == Vcl::alTop || Align() == Vcl::alBottom)
        newHeight = picture_->Height();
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
        SetBounds(x(), y(), picture_->Width(), picture_->Height());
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

void TBoardImage::paintEvent(QPaintEvent *)
{
    Paint();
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

// Keeps the place the control was designed at, then centres it on its parent's outer size.
bool TBoardImage::centreOnParent()
{
    if (!designPosSaved_) {
        designLeft_ = x();
        designTop_ = y();
        designPosSaved_ = true;
    }
    if (!centerOnForm_ || !ParentControl(this))
        return false;
    const QSize outer = ParentOuterSize(this);
    // Integer division truncates toward zero, as the centring rule wants for negative offsets.
    const QPoint before = pos();
    SetLeft((outer.width() - width()) / 2);
    SetTop((outer.height() - height()) / 2);
    return pos() != before;
}

// The parent's size is known as it is resized, before the window paints: centring then puts the photograph
// where it belongs in the window's first paint, instead of moving it in that paint and painting again a frame
// later. The paint centres too, for an outer size that changed without a resize (a frame arriving).
void TBoardImage::watchParent()
{
    QWidget *parent = ParentControl(this);
    if (parent == watchedParent_)
        return;
    if (watchedParent_)
        watchedParent_->removeEventFilter(this);
    watchedParent_ = parent;
    if (parent)
        parent->installEventFilter(this);
}

bool TBoardImage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == watchedParent_ && event->type() == QEvent::Resize && isVisible())
        centreOnParent();
    return TControl::eventFilter(watched, event);
}

void TBoardImage::Paint()
{
    // A move only repaints what it uncovered; the control repaints itself whole at its new place.
    if (centreOnParent())
        update();
    const bool wasPainting = paintInProgress_;
    paintInProgress_ = true;
    struct Restore
    {
        bool &flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{paintInProgress_, wasPainting};
    if (TGraphic *graphic = picture_->Graphic()) {
        QPainter painter(this);
        graphic->Draw(painter, PictureRect());
    }
    paintFocusFrames();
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
    update();
    {
        TPopupForm::TQuietShow quiet;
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
    if (popup && popup->Shown() && !(popup->OwnerCircle() && popup->OwnerCircle()->Pinned()))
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
