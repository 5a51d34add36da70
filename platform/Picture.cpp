#include "platform/Picture.h"

#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QScreen>

#include <typeinfo>
#include <utility>

namespace {

struct FileFormat
{
    QString description;
    TPicture::GraphicFactory factory;
};

QHash<QString, FileFormat> &fileFormats()
{
    static QHash<QString, FileFormat> formats;
    return formats;
}

// "board.jpg" -> "board@2x.jpg", in the same folder (or resource folder).
QString doubleResolutionName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.isEmpty())
        return fileName + QStringLiteral("@2x");
    return fileName.chopped(suffix.size() + 1) + QStringLiteral("@2x.") + suffix;
}

[[noreturn]] void failToRead(const QString &fileName, const QString &reason)
{
    throw EInvalidGraphic(QStringLiteral("cannot read picture file %1: %2").arg(fileName, reason));
}

// The whole of a picture file, which must be a regular file within MaxFileBytes.
QByteArray readPictureFile(const QString &fileName)
{
    TFileContents contents = ReadRegularFile(fileName, TGraphic::MaxFileBytes);
    if (contents.tooLarge >= 0)
        failToRead(fileName, QStringLiteral("it is %1 bytes, more than the %2 a picture file may have")
                                 .arg(contents.tooLarge)
                                 .arg(TGraphic::MaxFileBytes));
    if (!contents.ok())
        failToRead(fileName, contents.error);
    return std::move(contents.bytes);
}

// Whether a screen has more than one device pixel per logical pixel. Only then is the picture at twice the
// resolution read: at ratio 1 the program decodes the one photograph it draws, not a second one four times its
// size that it would never draw.
bool denseScreenPresent()
{
    if (!qGuiApp)
        return false;
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen->devicePixelRatio() > 1)
            return true;
    return false;
}

} // namespace

void TGraphic::SetDoubleResolution(std::shared_ptr<const TGraphic> graphic)
{
    if (graphic) {
        const TGraphic &given = *graphic;
        if (typeid(given) != typeid(*this))
            throw EInvalidGraphic(QStringLiteral("the picture at twice the resolution is of another kind"));
        CheckDoubleResolutionSize(QSize(given.Width(), given.Height()));
    }
    double_ = std::move(graphic);
}

void TGraphic::CheckDoubleResolutionSize(QSize size) const
{
    if (size.width() != 2 * Width() || size.height() != 2 * Height())
        throw EInvalidGraphic(QStringLiteral("the picture at twice the resolution is %1 x %2 pixels, not %3 x %4")
                                  .arg(size.width())
                                  .arg(size.height())
                                  .arg(2 * qint64(Width()))
                                  .arg(2 * qint64(Height())));
}

void TGraphic::CheckPixelCount(QSize size, const QString &kind)
{
    if (qint64(size.width()) * size.height() > MaxPixels)
        throw EInvalidGraphic(QStringLiteral("%1: a picture of %2 x %3 pixels is too large: a picture may have at "
                                             "most %4 million pixels")
                                  .arg(kind)
                                  .arg(size.width())
                                  .arg(size.height())
                                  .arg(MaxPixels / 1'000'000));
}

const TGraphic *TGraphic::DoubleResolutionFor(const QPainter &painter) const
{
    const QPaintDevice *device = painter.device();
    return device && device->devicePixelRatio() > 1 ? double_.get() : nullptr;
}

void TGraphic::DrawDoubleResolution(QPainter &painter, const QRect &destination, const QImage &image)
{
    const qreal ratio = painter.device()->devicePixelRatio();
    const bool oneToOne = QSizeF(destination.size()) * ratio == QSizeF(image.size());
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !oneToOne);
    painter.drawImage(QRectF(destination), image, QRectF(image.rect()));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

TPicture::TPicture(QObject *parent) : QObject(parent) {}

TPicture::~TPicture() = default;

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic)
{
    emit Changing(this);
    graphic_ = std::move(graphic);
    emit Changed(this);
}

void TPicture::Assign(const TPicture *source)
{
    if (source == this)
        return;
    SetGraphic(source && source->Graphic() ? source->Graphic()->Clone() : nullptr);
}

void TPicture::Clear()
{
    SetGraphic(nullptr);
}

void TPicture::LoadFromFile(const QString &fileName)
{
    const QString extension = QFileInfo(fileName).suffix();
    std::unique_ptr<TGraphic> graphic = readGraphic(readPictureFile(fileName), extension);
    // The same picture at twice the resolution, when it lies beside this one and a screen can show it: a fault in it
    // is a fault of the picture, named by its file. Its size is checked from its header, before it is decoded.
    const QString sharper = doubleResolutionName(fileName);
    if (denseScreenPresent() && QFile::exists(sharper)) {
        const QByteArray bytes = readPictureFile(sharper);
        try {
            std::unique_ptr<TGraphic> sharperGraphic = newGraphic(extension);
            graphic->CheckDoubleResolutionSize(sharperGraphic->HeaderSize(bytes));
            sharperGraphic->LoadFromBytes(bytes);
            graphic->SetDoubleResolution(std::move(sharperGraphic));
        } catch (const EInvalidGraphic &error) {
            throw EInvalidGraphic(QStringLiteral("%1: %2").arg(sharper, error.Message()));
        }
    }
    SetGraphic(std::move(graphic));
}

void TPicture::LoadFromBytes(const QByteArray &bytes, const QString &extension)
{
    SetGraphic(readGraphic(bytes, extension));
}

std::unique_ptr<TGraphic> TPicture::newGraphic(const QString &extension)
{
    const auto format = fileFormats().constFind(extension.toLower());
    if (format == fileFormats().constEnd())
        throw EInvalidGraphic(QStringLiteral("unknown picture file extension \"%1\"").arg(extension));
    return format->factory();
}

std::unique_ptr<TGraphic> TPicture::readGraphic(const QByteArray &bytes, const QString &extension)
{
    std::unique_ptr<TGraphic> graphic = newGraphic(extension);
    graphic->LoadFromBytes(bytes);
    return graphic;
}

void TPicture::RegisterFileFormat(const QString &extension, const QString &description, GraphicFactory factory)
{
    fileFormats().insert(extension.toLower(), FileFormat{description, std::move(factory)});
}

void TPicture::UnregisterFileFormat(const QString &extension)
{
    fileFormats().remove(extension.toLower());
}

bool TPicture::IsRegistered(const QString &extension)
{
    return fileFormats().contains(extension.toLower());
}
