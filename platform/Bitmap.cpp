/*
 * Loads, draws and resizes a bitmap held in one QImage. Loading and changing the size both drop
 * the double-resolution picture, which belongs to the earlier content. Drawing prefers that
 * picture when there is one for the painter, and takes the background out of a temporary copy, so
 * the stored pixels stay unchanged.
 */
#include "platform/Bitmap.h"

#include "platform/Picture.h"

#include <QPainter>

#include <new>

namespace {

QImage::Format formatFor(const QImage &image)
{
    return image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

// The bitmap with its bottom-left colour made fully transparent.
QImage withoutBackground(const QImage &image)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    if (result.isNull())
        return result;
    // Read before the loop, which clears this very pixel. The comparison is exact: a colour one
    // step off stays opaque.
    const QRgb background = result.pixel(0, result.height() - 1);
    for (int y = 0; y < result.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            if (row[x] == background)
                row[x] = 0;
        }
    }
    return result;
}

} // namespace

void TBitmap::LoadFromBytes(const QByteArray &bytes)
{
    // Emptied first, so a failed load leaves an empty bitmap rather than the previous picture.
    image_ = QImage();
    SetDoubleResolution(nullptr);
    QImage loaded;
    if (bytes.isEmpty() || !loaded.loadFromData(bytes, "BMP"))
        throw EInvalidGraphic(QStringLiteral("BMP: not a readable Windows bitmap"));
    QImage converted = loaded.convertToFormat(formatFor(loaded));
    if (converted.isNull())
        throw EInvalidGraphic(
            QStringLiteral("BMP: not enough memory for %1 x %2 pixels").arg(loaded.width()).arg(loaded.height()));
    image_ = std::move(converted);
}

void TBitmap::Draw(QPainter &painter, const QRect &destination) const
{
    if (image_.isNull() || destination.isEmpty())
        return;
    if (const auto *sharper = static_cast<const TBitmap *>(DoubleResolutionFor(painter))) {
        const QImage &image = sharper->image_;
        DrawDoubleResolution(painter, destination,
                             Transparent() && !image.hasAlphaChannel() ? withoutBackground(image) : image);
        return;
    }
    const QImage drawn = Transparent() && !image_.hasAlphaChannel() ? withoutBackground(image_) : image_;
    if (destination.size() == drawn.size())
        painter.drawImage(destination.topLeft(), drawn);
    else
        painter.drawImage(destination, drawn);
}

std::unique_ptr<TGraphic> TBitmap::Clone() const
{
    // The copied QImage shares its pixels with this one until either is written to.
    return std::make_unique<TBitmap>(*this);
}

void TBitmap::SetSize(int width, int height)
{
    if (width == Width() && height == Height())
        return;
    SetDoubleResolution(nullptr);
    if (width <= 0 || height <= 0) {
        image_ = QImage();
        return;
    }
    // A 4 x 4 image set to 6 x 2 keeps its top-left 4 x 2 pixels and gains two filled columns on
    // the right.
    QImage resized(width, height, image_.isNull() ? QImage::Format_RGB32 : image_.format());
    if (resized.isNull())
        throw std::bad_alloc();
    resized.fill(resized.hasAlphaChannel() ? Qt::transparent : Qt::white);
    if (!image_.isNull()) {
        QPainter painter(&resized);
        // Source mode copies the old alpha values as they are instead of blending them with the
        // fill.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, image_);
    }
    image_ = std::move(resized);
}

void RegisterBitmapGraphic()
{
    TPicture::RegisterFileFormat(QStringLiteral("bmp"), QStringLiteral("Bitmaps"),
                                 [] { return std::make_unique<TBitmap>(); });
}
