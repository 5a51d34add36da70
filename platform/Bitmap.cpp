#include "platform/Bitmap.h"

#include "platform/Picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <new>

namespace {

QImage::Format formatFor(const QImage &image)
{
    return image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

// The bytes of a bitmap for Qt's reader, noting whether it asked for bytes past their end. Qt's reader takes a file
// cut short in its pixels as a whole picture whose missing rows are black; a complete bitmap holds every byte its
// header promises, so a read that comes up short means the file is damaged. Unbuffered, so that each read asks for
// what the reader wants and no more.
class BitmapDevice : public QBuffer
{
public:
    explicit BitmapDevice(const QByteArray &bytes)
    {
        setData(bytes);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool CutShort() const { return cutShort_; }

protected:
    qint64 readData(char *data, qint64 length) override
    {
        const qint64 got = QBuffer::readData(data, length);
        cutShort_ = cutShort_ || got < length;
        return got;
    }

private:
    bool cutShort_ = false;
};

[[noreturn]] void unreadable()
{
    throw EInvalidGraphic(QStringLiteral("BMP: not a readable Windows bitmap"));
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

QSize TBitmap::HeaderSize(const QByteArray &bytes) const
{
    BitmapDevice device(bytes);
    QImageReader reader(&device, "bmp");
    const QSize size = reader.size();
    if (bytes.isEmpty() || !size.isValid())
        unreadable();
    return size;
}

void TBitmap::LoadFromBytes(const QByteArray &bytes)
{
    image_ = QImage();
    transparentImage_ = QImage();
    SetDoubleResolution(nullptr);
    CheckPixelCount(HeaderSize(bytes), QStringLiteral("BMP"));
    BitmapDevice device(bytes);
    QImageReader reader(&device, "bmp");
    // The pixel count is bounded above; Qt's own lower limit would refuse some of what that allows.
    reader.setAllocationLimit(int(MaxPixels * 4 / (1024 * 1024) + 1));
    QImage loaded;
    if (!reader.read(&loaded))
        unreadable();
    if (device.CutShort())
        throw EInvalidGraphic(QStringLiteral("BMP: the file ends before the %1 x %2 pixels its header announces")
                                  .arg(loaded.width())
                                  .arg(loaded.height()));
    QImage converted = loaded.convertToFormat(formatFor(loaded));
    if (converted.isNull())
        throw EInvalidGraphic(
            QStringLiteral("BMP: not enough memory for %1 x %2 pixels").arg(loaded.width()).arg(loaded.height()));
    image_ = std::move(converted);
}

const QImage &TBitmap::drawnImage(bool transparent) const
{
    if (!transparent || image_.hasAlphaChannel())
        return image_;
    // Worked out once per content: a change through Image() gives the image a new cache key.
    if (transparentKey_ != image_.cacheKey()) {
        transparentImage_ = withoutBackground(image_);
        transparentKey_ = image_.cacheKey();
    }
    return transparentImage_;
}

void TBitmap::Draw(QPainter &painter, const QRect &destination) const
{
    if (image_.isNull() || destination.isEmpty())
        return;
    if (const auto *sharper = static_cast<const TBitmap *>(DoubleResolutionFor(painter, destination))) {
        DrawDoubleResolution(painter, destination, sharper->drawnImage(Transparent()));
        return;
    }
    const QImage &drawn = drawnImage(Transparent());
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
    transparentImage_ = QImage();
    if (width <= 0 || height <= 0) {
        image_ = QImage();
        return;
    }
    QImage resized(width, height, image_.isNull() ? QImage::Format_RGB32 : image_.format());
    if (resized.isNull())
        throw std::bad_alloc();
    resized.fill(resized.hasAlphaChannel() ? Qt::transparent : Qt::white);
    if (!image_.isNull()) {
        QPainter painter(&resized);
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
