#include "controls/BoardImage.h"

#include "controls/BoardHighlight.h"
#include "platform/Form.h"
#include "platform/MainMenu.h"
#include "platform/Owner.h"
#include "platform/Picture.h"

#include <QPainter>

TBoardImage::TBoardImage(QObject *owner) : TControl(nullptr), picture_(new TPicture(this))
{
    if (owner)
        Owner::SetOwner(this, owner);
    connect(picture_, &TPicture::Changed, this, [this] { HandlePictureChange(); });
    QPalette background = palette();
    background.setColor(QPalette::Window, ToQColor(Colors::clBtnFace));
    setPalette(background);
    setAutoFillBackground(true);
    SetBounds(x(), y(), 105, 105);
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
}

void TBoardImage::Paint()
{
    if (!designPosSaved_) {
        designLeft_ = x();
        designTop_ = y();
        designPosSaved_ = true;
    }
    if (centerOnForm_ && ParentControl(this)) {
        const QSize outer = ParentOuterSize(this);
        // Integer division truncates toward zero, as the centring rule wants for negative offsets.
        const QPoint before = pos();
        SetLeft((outer.width() - width()) / 2);
        SetTop((outer.height() - height()) / 2);
        // A move only repaints what it uncovered; the control repaints itself whole at its new place.
        if (pos() != before)
            update();
    }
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
    emit TourStarted();
}
