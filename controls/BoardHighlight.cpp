#include "controls/BoardHighlight.h"

#include "controls/CircleBoard.h"
#include "controls/PopupForm.h"
#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/MainMenu.h"
#include "platform/MenuItem.h"
#include "platform/Owner.h"
#include "platform/Parallel.h"
#include "platform/Picture.h"
#include "platform/Screen.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

struct TypeRow
{
    TColor ringColor;
    float rest, warm, hot;
    const char *caption;
    const char *menuStem;
    // Captions of the menus this one goes before, translated as the definition's own menus are.
    QList<const char *> insertBefore;
};

// The menus' captions, translated where they are compared and shown.
const char *const SettingsMenu = QT_TRANSLATE_NOOP("TBoardHighlight", "&Settings");
const char *const OptionsMenu = QT_TRANSLATE_NOOP("TBoardHighlight", "&Options");
const char *const CalibrationMenu = QT_TRANSLATE_NOOP("TBoardHighlight", "&Calibration");
//: Must match the Help menu's caption in the form definition's translation.
const char *const HelpMenu = QT_TRANSLATE_NOOP("TBoardHighlight", "&Help");

const TypeRow &typeRow(TBoardHighlight::THighlightType type)
{
    static const TypeRow rows[] = {
        {TColor{0x00FF0000}, 0.25f, 0.5f, 1.0f, OptionsMenu, "Options", {HelpMenu}},
        {TColor{0x0000FFFF}, 0.5f, 0.75f, 1.0f, SettingsMenu, "Settings", {CalibrationMenu, OptionsMenu, HelpMenu}},
        {TColor{0x000000FF}, 0.5f, 0.75f, 1.0f, CalibrationMenu, "Calibration", {OptionsMenu, HelpMenu}},
    };
    return rows[qBound(0, int(type), 2)];
}

// Of that very class, not of one derived from it.
template <class T> bool isExactly(const QObject *object)
{
    return object && object->metaObject() == &T::staticMetaObject;
}

// The circles that link each info panel, so that a panel's link is checked without going through every sibling.
QMultiHash<const TRadioPanel *, TBoardHighlight *> &panelLinks()
{
    static QMultiHash<const TRadioPanel *, TBoardHighlight *> links;
    return links;
}

// The parent's child controls in their paint order, which the z-order walk changes as it goes.
QList<QWidget *> childControls(const QWidget *parent)
{
    QList<QWidget *> controls;
    for (QObject *child : parent->children())
        if (child->isWidgetType())
            controls.append(static_cast<QWidget *>(child));
    return controls;
}

} // namespace

QString MakeIdentifier(const QString &text)
{
    const auto isLetter = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
    qsizetype start = 0;
    while (start < text.size() && !isLetter(text.at(start)))
        ++start;
    QString result;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (i == start || isLetter(c) || (c >= u'0' && c <= u'9'))
            result += c;
    }
    return result;
}

TBoardHighlight::TBoardHighlight(QObject *owner) : TControl(nullptr)
{
    if (owner)
        Owner::SetOwner(this, owner);
    SetBounds(x(), y(), 65, 65);
    SetHighlightType(htSettings);
}

// While the board goes, its circles all go with it (it is no board image any longer then) and nothing is left to
// render for.
TBoardHighlight::~TBoardHighlight()
{
    // The popup goes after the circle's own part: nothing it says may reach the circle then.
    if (popup_)
        popup_->disconnect(this);
    panelLinks().remove(linkedPanel_, this);
    if (TCircleBoard *board = Board()) {
        finishDependents();
        board->CircleChanged(this);
    }
}

void TBoardHighlight::SetHighlightType(THighlightType value)
{
    if (highlightType_ == value)
        return;
    highlightType_ = value;
    const TypeRow &row = typeRow(value);
    ringColor_ = row.ringColor;
    restStrength_ = row.rest;
    warmStrength_ = row.warm;
    hotStrength_ = row.hot;
    if (TCircleBoard *board = Board())
        board->CircleChanged(this);
    update();
}

void TBoardHighlight::SetTitle(const QString &value)
{
    if (title_ == value)
        return;
    title_ = value;
    displayTitle_ = StripAmpersands(value);
    nameStem_ = MakeIdentifier(value);
    setAccessibleName(displayTitle_);
    if (TCircleBoard *board = Board())
        board->CircleChanged(this);
}

// A panel belongs to one highlight group: a circle of another group may not take it.
void TBoardHighlight::SetRadioPanel(TRadioPanel *value)
{
    if (radioPanel_ == value)
        return;
    if (!value) {
        SetRadioPanelDirect(nullptr);
        return;
    }
    if (QWidget *parent = parentWidget()) {
        for (auto link = panelLinks().constFind(value); link != panelLinks().cend() && link.key() == value; ++link) {
            const TBoardHighlight *other = *link;
            if (other != this && other->parentWidget() == parent && other->radioPanel_ == value &&
                (other->title_ != title_ || other->highlightType_ != highlightType_))
                return;
        }
    }
    SetRadioPanelDirect(value);
}

void TBoardHighlight::SetRadioPanelDirect(TRadioPanel *value)
{
    if (radioPanel_ == value)
        return;
    panelLinks().remove(linkedPanel_, this);
    radioPanel_ = value;
    linkedPanel_ = value;
    if (value)
        panelLinks().insert(value, this);
}

const QImage &TBoardHighlight::ShownBitmap() const
{
    return bitmapFor(hovered_, lit_);
}

const QImage &TBoardHighlight::bitmapFor(bool hovered, bool lit) const
{
    if (hovered && lit)
        return HotBitmap();
    if (hovered || lit)
        return WarmBitmap();
    return restBitmap_;
}

const QImage &TBoardHighlight::WarmBitmap() const
{
    if (warmBitmap_.isNull() && beneath_)
        renderLater(warmBitmap_, beneath_->warmStrength, false);
    return warmBitmap_;
}

const QImage &TBoardHighlight::HotBitmap() const
{
    if (hotBitmap_.isNull() && beneath_)
        renderLater(hotBitmap_, beneath_->hotStrength, true);
    return hotBitmap_;
}

void TBoardHighlight::renderLater(QImage &bitmap, float strength, bool hot) const
{
    bitmap = backgroundOf(*beneath_);
    RenderRing(bitmap, strength, beneath_->ringColor, hot);
    if (!warmBitmap_.isNull() && !hotBitmap_.isNull())
        const_cast<TBoardHighlight *>(this)->beneath_.reset();
}

void TBoardHighlight::FinishRings()
{
    if (!beneath_)
        return;
    WarmBitmap();
    HotBitmap();
}

void TBoardHighlight::finishDependents()
{
    const QList<QPointer<TBoardHighlight>> dependents = std::exchange(dependents_, {});
    // One whose rings are stale is made anew over the new bitmaps before it is shown or lies beneath another.
    for (const QPointer<TBoardHighlight> &dependent : dependents)
        if (dependent && !dependent->RingsStale())
            dependent->FinishRings();
}

TCircleBoard *TBoardHighlight::Board() const
{
    return TCircleBoard::Of(this);
}

bool TBoardHighlight::InGroupWith(const TBoardHighlight *other) const
{
    return isExactly<TBoardHighlight>(other) && other->parentWidget() == parentWidget() && other->title_ == title_ &&
           other->highlightType_ == highlightType_;
}

QList<TBoardHighlight *> TBoardHighlight::Group() const
{
    QList<TBoardHighlight *> members;
    if (!parentIsBoardImage())
        return members;
    if (isExactly<TBoardHighlight>(this))
        return Board()->GroupMembers(title_, highlightType_);
    for (QWidget *child : childControls(parentWidget())) {
        auto *circle = qobject_cast<TBoardHighlight *>(child);
        if (circle == this || (circle && InGroupWith(circle)))
            members.append(circle);
    }
    return members;
}

QSize DeviceSize(QSize size, qreal ratio)
{
    // The small allowance keeps a product such as 10 x 1.1 from counting a pixel that its rounding error alone would
    // add.
    const auto cover = [ratio](int logical) { return int(std::ceil(double(logical) * ratio - 1e-6)); };
    return QSize(cover(size.width()), cover(size.height()));
}

QSize RingDeviceSize(QSize size, qreal ratio)
{
    return DeviceSize(size, ratio).boundedTo(QSize(MaxRingSize, MaxRingSize));
}

// What lies beneath the circle at its first paint: the board image's picture and the siblings painted
// before it, so overlapping rings show through each other as they do on screen. In device pixels, at the
// circle's device pixel ratio: the picture at twice the resolution where there is one. 'earlier', when given,
// holds every sibling before it that may lie beneath it.
TBoardHighlight::TBeneath TBoardHighlight::recordBeneath(qreal ratio, const QList<TBoardHighlight *> *earlier) const
{
    TBeneath beneath;
    beneath.deviceSize = RingDeviceSize(size(), ratio);
    beneath.ratio = ratio;
    beneath.warmStrength = warmStrength_;
    beneath.hotStrength = hotStrength_;
    beneath.ringColor = ringColor_;
    QWidget *parent = parentWidget();
    beneath.fill = parent ? parent->palette().color(QPalette::Window) : palette().color(QPalette::Window);
    beneath.at = pos();
    if (!parent)
        return beneath;
    if (auto *board = dynamic_cast<TCircleBoard *>(parent); board && board->Picture()->Graphic()) {
        beneath.board = parent;
        beneath.area = geometry();
    }
    const auto take = [&](TBoardHighlight *sibling) {
        if (sibling && sibling->firstPaintDone_ && sibling->isVisible() && sibling->geometry().intersects(geometry())) {
            // One out of view has not painted since the zoom changed; its rings beneath this one's are made first.
            if (sibling->RingsStale())
                sibling->RenderBitmaps();
            beneath.layers.append({sibling, sibling->pos(), sibling->hovered_, sibling->lit_});
        }
    };
    if (earlier) {
        for (TBoardHighlight *sibling : *earlier)
            take(sibling);
        return beneath;
    }
    for (QWidget *child : childControls(parent)) {
        if (child == this)
            break;
        take(qobject_cast<TBoardHighlight *>(child));
    }
    return beneath;
}

QImage TBoardHighlight::backgroundOf(const TBeneath &beneath) const
{
    QImage background(beneath.deviceSize, QImage::Format_RGB32);
    background.setDevicePixelRatio(beneath.ratio);
    background.fill(beneath.fill);
    if (!beneath.board && beneath.layers.isEmpty())
        return background;
    QPainter painter(&background);
    painter.translate(-beneath.at);
    if (const auto *board = dynamic_cast<const TCircleBoard *>(beneath.board.data()))
        board->DrawPicture(painter, beneath.area);
    for (const TBeneath::Layer &layer : beneath.layers)
        if (layer.circle)
            painter.drawImage(layer.at, layer.circle->bitmapFor(layer.hovered, layer.lit));
    return background;
}

// The rest ring at once. On a board image the warm and hot ones wait until they are first shown (a board of
// thousands of circles shows few of them), over the same background: the circles beneath this one render theirs
// first when their bitmaps are about to change or go.
void TBoardHighlight::RenderBitmaps(const QList<TBoardHighlight *> *earlier)
{
    renderBackground(earlier);
    RenderRing(restBitmap_, restStrength_, ringColor_, false);
}

// All of the rest ring but its own arithmetic: the bitmap holds what lies beneath until the ring is blended in.
void TBoardHighlight::renderBackground(const QList<TBoardHighlight *> *earlier)
{
    finishDependents();
    ringRatio_ = devicePixelRatioF();
    ringZoom_ = boardZoom();
    beneath_ = recordBeneath(ringRatio_, earlier);
    restBitmap_ = backgroundOf(*beneath_);
    warmBitmap_ = QImage();
    hotBitmap_ = QImage();
    if (!Board()) {
        FinishRings();
        return;
    }
    for (const TBeneath::Layer &layer : std::as_const(beneath_->layers))
        layer.circle->dependents_.append(this);
}

// Rings of fewer pixels in all are blended on the calling thread alone: a quarter of a millisecond's work.
constexpr qint64 ParallelRingPixels = 256 * 1024;

// In child order each circle's background is made as its paint would make it; the rings of those made since a circle
// that lies over one of them, or over a stale one that its background would render first, are blended in together
// before its background is made: what lies beneath a ring is always finished.
void TBoardHighlight::RenderStaleRings(const QList<TBoardHighlight *> &circles)
{
    QList<TBoardHighlight *> blending;
    const auto blend = [&blending] {
        const auto ring = [&blending](int index) {
            TBoardHighlight *circle = blending[index];
            RenderRing(circle->restBitmap_, circle->restStrength_, circle->ringColor_, false);
        };
        qint64 pixels = 0;
        for (const TBoardHighlight *circle : std::as_const(blending))
            pixels += qint64(circle->restBitmap_.width()) * circle->restBitmap_.height();
        // Fewer pixels are blended sooner than other threads are woken.
        if (pixels < ParallelRingPixels)
            for (int index = 0; index < int(blending.size()); ++index)
                ring(index);
        else
            RunInParallel(int(blending.size()), ring);
        blending.clear();
    };
    for (TBoardHighlight *circle : circles) {
        if (!circle->firstPaintDone_ || !circle->RingsStale())
            continue;
        QWidget *parent = circle->parentWidget();
        if (!blending.isEmpty() && parent)
            for (QWidget *child : childControls(parent)) {
                if (child == circle)
                    break;
                auto *sibling = qobject_cast<TBoardHighlight *>(child);
                if (sibling && sibling->firstPaintDone_ && sibling->isVisible() &&
                    sibling->geometry().intersects(circle->geometry()) &&
                    (sibling->RingsStale() || blending.contains(sibling))) {
                    blend();
                    break;
                }
            }
        circle->renderBackground(nullptr);
        blending.append(circle);
    }
    blend();
}

void TBoardHighlight::PrepareOnFirstPaint(const QList<TBoardHighlight *> *earlier)
{
    RenderBitmaps(earlier);
    if (TCircleBoard *board = Board()) {
        boardMenu_ = board->Menu();
        RegisterInMenu();
    } else {
        boardMenu_ = nullptr;
    }
}

void TBoardHighlight::PrepareOnce()
{
    if (firstPaintDone_)
        return;
    PrepareOnFirstPaint(nullptr);
    firstPaintDone_ = true;
}

void TBoardHighlight::PrepareOnce(const QList<TBoardHighlight *> &earlier)
{
    if (firstPaintDone_)
        return;
    PrepareOnFirstPaint(&earlier);
    firstPaintDone_ = true;
}

bool TBoardHighlight::event(QEvent *event)
{
    if (event->type() == QEvent::ZOrderChange)
        if (TCircleBoard *board = Board())
            board->CircleRestacked(this);
    return TControl::event(event);
}

void TBoardHighlight::paintEvent(QPaintEvent *)
{
    if (!firstPaintDone_) {
        PrepareOnce();
    } else if (RingsStale()) {
        // The window went to a screen of another density, or the board was zoomed: the rings are worked out again
        // for the pixels the circle covers now.
        RenderBitmaps();
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), ShownBitmap());
}

// Its RGB32 bitmap holds what lies beneath the ring too. Not before the bitmap is made, nor for a circle larger than
// its ring can be, nor at a fractional density, whose device pixels the rectangle may only touch.
bool TBoardHighlight::PaintsWhole() const
{
    const qreal ratio = devicePixelRatioF();
    if (!firstPaintDone_ || ratio != std::floor(ratio))
        return false;
    const QSize device = size() * ratio;
    // A stale bitmap is made again for the size the circle has at its next paint; a change of size alone keeps it.
    const QSize bitmap = RingsStale() ? RingDeviceSize(size(), ratio) : restBitmap_.size();
    return bitmap.width() >= device.width() && bitmap.height() >= device.height();
}

// A change of size alone leaves the rings as they were made; a zoom is a new look at the same board.
bool TBoardHighlight::RingsStale() const
{
    return devicePixelRatioF() != ringRatio_ || boardZoom() != ringZoom_;
}

qreal TBoardHighlight::boardZoom() const
{
    const TCircleBoard *board = Board();
    return board ? board->Zoom() : 1;
}

QRect TBoardHighlight::Bounds() const
{
    return designed_.value_or(geometry());
}

void TBoardHighlight::SetBounds(int left, int top, int width, int height)
{
    const TCircleBoard *board = Board();
    if (!designed_ && (!board || board->Zoom() == 1)) {
        TControl::SetBounds(left, top, width, height);
        return;
    }
    designed_ = QRect(left, top, qMax(0, width), qMax(0, height));
    const QRect zoomed = board ? board->Zoomed(*designed_) : *designed_;
    TControl::SetBounds(zoomed.x(), zoomed.y(), zoomed.width(), zoomed.height());
}

void TBoardHighlight::FollowZoom()
{
    const TCircleBoard *board = Board();
    const qreal zoom = boardZoom();
    if (!designed_ && zoom == 1)
        return;
    const QRect design = designed_.value_or(geometry());
    // Back at the natural size, the widget's geometry is the design again.
    if (zoom == 1)
        designed_.reset();
    else
        designed_ = design;
    const QRect zoomed = board ? board->Zoomed(design) : design;
    TControl::SetBounds(zoomed.x(), zoomed.y(), zoomed.width(), zoomed.height());
}

void TBoardHighlight::mousePressEvent(QMouseEvent *event)
{
    pressed_ = event->button() == Qt::LeftButton;
    TControl::mousePressEvent(event);
}

void TBoardHighlight::mouseReleaseEvent(QMouseEvent *event)
{
    const bool clicked = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    TControl::mouseReleaseEvent(event);
    if (clicked)
        Click();
}

void TBoardHighlight::Dispatch(TMessage &message)
{
    if (message.Msg == CM_MOUSEENTER)
        MouseEnter(message);
    else if (message.Msg == CM_MOUSELEAVE)
        MouseLeave(message);
    else
        TControl::Dispatch(message);
}

void TBoardHighlight::MouseEnter(TMessage &message)
{
    if (hovered_)
        return;
    hovered_ = true;
    update();
    if (createPopup_)
        ShowPopup();
    if (message.WParam == 1 || !parentIsBoardImage())
        return;
    for (TBoardHighlight *member : Group())
        SendMessage(member, CM_MOUSEENTER, 1, 0);
}

void TBoardHighlight::MouseLeave(TMessage &message)
{
    if (!hovered_)
        return;
    if (popup_ && !pinned_) {
        if (OuterGeometryOf(popup_).contains(Screen::CursorPos())) {
            popup_->SetCloseOnLeave(true);
            PinGroup();
        } else {
            closePopup();
        }
    }
    if (message.WParam == 1 || !parentIsBoardImage())
        return;
    for (TBoardHighlight *member : Group())
        SendMessage(member, CM_MOUSELEAVE, 1, 0);
}

void TBoardHighlight::Click()
{
    if (!RaiseNotifyEvent(onClick_, this))
        return;
    emit Clicked();
    // The pointer can rest on the circle while its group's popup is closed (Esc, the close box), and no entry
    // comes until it moves: the click stands for one, so that the popup it keeps is on the screen.
    if (!hovered_)
        SendMessage(this, CM_MOUSEENTER, 0, 0);
    PinGroup();
}

void TBoardHighlight::PinGroup()
{
    if (popup_) {
        pinned_ = true;
        SetMenuChecked(true);
    }
    if (parentIsBoardImage())
        for (TBoardHighlight *member : Group())
            member->PinPopup();
}

void TBoardHighlight::PinPopup()
{
    if (!popup_)
        return;
    pinned_ = true;
    SetMenuChecked(true);
    popup_->FocusPopup();
}

void TBoardHighlight::SetLit(bool value, bool propagate)
{
    lit_ = value;
    raise();
    update();
    if (!propagate || !parentIsBoardImage())
        return;
    // The others in their child order, each brought to the front in turn: they end on top in that order, after this.
    for (TBoardHighlight *member : Group())
        if (member != this)
            member->SetLit(value, false);
}

void TBoardHighlight::ClearHover()
{
    hovered_ = false;
    update();
}

void TBoardHighlight::ShowPopup()
{
    const bool quiet = TApplication::Instance()->State().QuietShows > 0;
    if (popup_) {
        if (popup_->isHidden())
            pinned_ = false;
        popup_->ShowAgain(popupPlace(popupPanelPlace_), quiet);
        return;
    }
    // One popup serves the group: another member may have built it already.
    for (TBoardHighlight *member : Group())
        if (member != this && member->popup_)
            return;
    pinned_ = false;
    TPopupData data;
    data.caption = displayTitle_;
    data.panel = radioPanel_;
    data.text = PopupText(this);
    // Taken before the popup takes the panel away from where the definition put it.
    popupPanelPlace_ = radioPanel_ ? std::optional<QPoint>(radioPanel_->pos()) : std::nullopt;
    data.place = popupPlace(popupPanelPlace_);
    data.tag = int(highlightType_);
    data.quiet = quiet;
    popup_ = TPopupForm::Build(this, data);
    connect(popup_, &TPopupForm::previousRequested, this, &TBoardHighlight::PreviousClick);
    connect(popup_, &TPopupForm::nextRequested, this, &TBoardHighlight::NextClick);
    connect(popup_, &TPopupForm::doneRequested, this, &TBoardHighlight::DoneClick);
    connect(popup_, &TPopupForm::closing, this, &TBoardHighlight::PopupClose);
    connect(popup_, &TPopupForm::activeChanged, this, [this](bool active) { SetLit(active, true); });
    connect(popup_, &TPopupForm::escapePressed, this, [this] {
        if (TCircleBoard *board = Board())
            board->TakeKeyboardFocus();
    });
    popup_->Open();
}

// The designed place is in the main window's client area; the popup is a window of its own and needs the same place
// on the screen, wherever the main window is.
TPopupPlace TBoardHighlight::popupPlace(std::optional<QPoint> panelPlace) const
{
    const QPoint placement = PopupPlacement(this, panelPlace);
    QWidget *board = parentWidget();
    QWidget *area = board ? board->parentWidget() : nullptr;
    const TCircleBoard *image = Board();
    // On a desktop of several monitors, the popup belongs on the one its board is on.
    return {area ? area->mapToGlobal(placement) : placement, Screen::GeometryOf(board ? board : window()),
            image ? image->ViewChanges() : 0};
}

QPoint PopupPlacement(const TBoardHighlight *circle)
{
    const TRadioPanel *panel = circle->RadioPanel();
    return PopupPlacement(circle, panel ? std::optional<QPoint>(panel->pos()) : std::nullopt);
}

QPoint PopupPlacement(const TBoardHighlight *circle, std::optional<QPoint> panelPlace)
{
    const QWidget *board = circle->parentWidget();
    if (panelPlace) {
        // The panel's offset from the board's designed place, at the board's zoom.
        if (const TCircleBoard *image = circle->Board())
            return board->pos() + image->Zoomed(*panelPlace - QPoint(image->DesignLeft(), image->DesignTop()));
        return board ? board->pos() : QPoint();
    }
    return board ? QPoint(board->x(), board->y() + board->height() + 38) : QPoint();
}

QString PopupText(const TBoardHighlight *circle)
{
    const TRadioPanel *panel = circle ? circle->RadioPanel() : nullptr;
    return panel ? panel->Lines().join(u'\n') : QString();
}

TBoardHighlight *TBoardHighlight::OwnerCircle(const TPopupForm *popup)
{
    return qobject_cast<TBoardHighlight *>(Owner::OwnerOf(popup));
}

void TBoardHighlight::closePopup()
{
    if (!popup_)
        return;
    // A window that is already hidden gets no close event; its mark and its group's hover are cleared all the
    // same, so that they always follow what is on the screen.
    if (popup_->isHidden() && !popup_->ShowPending())
        PopupClose();
    else
        popup_->Close();
}

void TBoardHighlight::PopupClose()
{
    SetMenuChecked(false);
    if (popup_)
        popup_->SetCloseOnLeave(false);
    ClearHover();
    if (parentIsBoardImage())
        for (TBoardHighlight *member : Group())
            member->ClearHover();
}

void TBoardHighlight::PreviousClick()
{
    stepTour(-1);
}

void TBoardHighlight::NextClick()
{
    stepTour(+1);
}

void TBoardHighlight::DoneClick()
{
    closePopup();
    emit TourStep(tsDone);
}

// Next and Previous walk the title items of the circle's own type menu and wrap at both ends.
void TBoardHighlight::stepTour(int direction)
{
    TMenuItem *item = TitleItem();
    if (!item)
        return;
    TMenuItem *typeMenu = item->Parent();
    const int count = typeMenu->Count();
    TMenuItem *neighbour = typeMenu->Item((typeMenu->IndexOf(item) + direction + count) % count);
    const QPointer<TMenuItem> stop = neighbour;
    const TNotifyEvent action = neighbour->OnClick();
    closePopup();
    if (RaiseNotifyEvent(action, this)) {
        if (TCircleBoard *board = Board())
            board->MarkTourStop(stop);
        emit TourStep(direction < 0 ? tsPrevious : tsNext);
    }
}

QString TBoardHighlight::TypeMenuCaption(THighlightType type)
{
    return tr(typeRow(type).caption);
}

void TBoardHighlight::RegisterInMenu()
{
    if (!boardMenu_)
        return;
    const TypeRow &row = typeRow(highlightType_);
    const QString caption = TypeMenuCaption(highlightType_);
    TMenuItem *items = boardMenu_->Items();
    QObject *owner = Owner::OwnerOf(boardMenu_);
    if (!owner)
        owner = boardMenu_;

    TMenuItem *typeMenu = items->Find(caption);
    if (typeMenu) {
        if (typeMenu->Find(title_))
            return;
    } else {
        typeMenu = new TMenuItem(owner);
        typeMenu->setObjectName(Owner::UniqueName(owner, QString::fromLatin1(row.menuStem)));
        typeMenu->SetCaption(caption);
        int place = items->Count();
        QStringList before;
        for (const char *other : row.insertBefore)
            before.append(tr(other));
        for (int i = 0; i < items->Count(); ++i)
            if (before.contains(items->Item(i)->Caption())) {
                place = i;
                break;
            }
        items->Insert(place, typeMenu);
    }
    if (title_.isEmpty())
        return;
    auto *item = new TMenuItem(owner);
    // A title without letters leaves no stem; the item still needs a valid, unique name.
    item->setObjectName(Owner::UniqueName(owner, nameStem_.isEmpty() ? QStringLiteral("TitleItem") : nameStem_));
    item->SetCaption(title_);
    item->SetOnClick(TNotifyEvent::Bind(this, &TBoardHighlight::MenuItemClick, QStringLiteral("MenuItemClick")));
    typeMenu->Add(item);
}

TMenuItem *TBoardHighlight::TitleItem() const
{
    if (!boardMenu_)
        return nullptr;
    // Every top-level item of the type's caption, in order, as a menu bar may hold more than one.
    const QString caption = TypeMenuCaption(highlightType_);
    TMenuItem *items = boardMenu_->Items();
    for (int i = 0; i < items->Count(); ++i) {
        TMenuItem *typeMenu = items->Item(i);
        if (typeMenu->Caption() == caption)
            if (TMenuItem *item = typeMenu->Find(title_))
                return item;
    }
    return nullptr;
}

void TBoardHighlight::SetMenuChecked(bool value)
{
    if (TMenuItem *item = TitleItem())
        item->SetChecked(value);
}

void TBoardHighlight::MenuItemClick(QObject *sender)
{
    if (isExactly<TMenuItem>(sender) && static_cast<TMenuItem *>(sender)->Checked()) {
        if (popup_)
            closePopup();
        else if (parentIsBoardImage())
            for (TBoardHighlight *member : Group())
                if (member->popup_)
                    member->MenuItemClick(sender);
        return;
    }
    // On a zoomed board the part comes into view first: its popup is placed from where the board is.
    if (TCircleBoard *board = Board())
        board->ShowInView(geometry());
    SendMessage(this, CM_MOUSEENTER, 0, 0);
    PinGroup();
    SendMessage(this, CM_MOUSELEAVE, 0, 0);
}

TPopupForm *TBoardHighlight::Popup() const
{
    return popup_;
}
