/*
 * Shows a picture inside a control and works out where it lands. Whatever changes the picture
 * arrives through its Changed signal at pictureChanged, which passes on the transparency flag,
 * resizes the control under AutoSize and asks for a repaint. Painting then takes its rectangle
 * from DestinationRect.
 */
#include "platform/Image.h"

#include "platform/Owner.h"
#include "platform/Picture.h"

#include <QPainter>

TImage::TImage(QObject *owner) : TControl(nullptr), picture_(new TPicture(this))
{
    if (owner)
        Owner::SetOwner(this, owner);
    SetBounds(x(), y(), 105, 105);
    connect(picture_, &TPicture::Changed, this, [this] { pictureChanged(); });
}

void TImage::SetAutoSize(bool value)
{
    if (autoSize_ == value)
        return;
    autoSize_ = value;
    pictureChanged();
}

void TImage::SetCenter(bool value)
{
    if (center_ == value)
        return;
    center_ = value;
    update();
}

void TImage::SetStretch(bool value)
{
    if (stretch_ == value)
        return;
    stretch_ = value;
    update();
}

void TImage::SetTransparent(bool value)
{
    if (transparent_ == value)
        return;
    transparent_ = value;
    if (picture_->Graphic())
        picture_->Graphic()->SetTransparent(value);
    update();
}

void TImage::pictureChanged()
{
    // A graphic starts out opaque, so the flag is handed over again whenever the content changes.
    if (TGraphic *graphic = picture_->Graphic())
        graphic->SetTransparent(transparent_);
    // An empty picture leaves the bounds alone; otherwise the control would shrink to nothing.
    if (autoSize_ && picture_->Width() > 0 && picture_->Height() > 0)
        SetBounds(x(), y(), picture_->Width(), picture_->Height());
    update();
}

QRect TImage::DestinationRect() const
{
    // Stretch wins over Center.
    if (stretch_)
        return rect();
    const QSize size(picture_->Width(), picture_->Height());
    // A 65 pixel wide picture in a 105 wide control starts at 20; one 205 wide starts at -50 and
    // loses 50 pixels on either side.
    if (center_)
        return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    return QRect(QPoint(0, 0), size);
}

void TImage::paintEvent(QPaintEvent *)
{
    if (TGraphic *graphic = picture_->Graphic()) {
        QPainter painter(this);
        graphic->Draw(painter, DestinationRect());
    }
}
