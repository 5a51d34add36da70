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

// Keys are lower case; every access folds the extension first, so "JPG" and "jpg" are one entry.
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

void checkTwiceTheSize(QSize ordinary, QSize size)
{
    if (size.width() != 2 * ordinary.width() || size.height() != 2 * ordinary.height())
        throw EInvalidGraphic(QStringLiteral("the picture at twice the resolution is %1 x %2 pixels, not %3 x %4")
                                  .arg(size.width())
                                  .arg(size.height())
                                  .arg(2 * qint64(ordinary.width()))
                                  .arg(2 * qint64(ordinary.height())));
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
    deferred_.reset();
}

const TGraphic *TGraphic::DoubleResolution() const
{
    if (double_)
        return double_.get();
    return deferred_ ? deferred_->graphic.get() : nullptr;
}

void TGraphic::DeferDoubleResolution(TDoubleResolutionReader reader)
{
    double_.reset();
    deferred_ = reader ? std::make_shared<TDeferredDouble>(TDeferredDouble{std::move(reader), nullptr}) : nullptr;
}

bool TGraphic::LoadDoubleResolution()
{
    if (deferred_ && deferred_->read) {
        // Asked once, whatever comes of it: a fault is reported once, not at every later step.
        const TDoubleResolutionReader read = std::exchange(deferred_->read, nullptr);
        deferred_->graphic = read();
    }
    return DoubleResolution();
}

void TGraphic::CheckDoubleResolutionSize(QSize size) const
{
    checkTwiceTheSize(QSize(Width(), Height()), size);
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

const TGraphic *TGraphic::DoubleResolutionFor(const QPainter &painter, const QRect &destination) const
{
    const QPaintDevice *device = painter.device();
    if (!device)
        return nullptr;
    const bool enlarged = destination.width() > Width() || destination.height() > Height();
    return device->devicePixelRatio() > 1 || enlarged ? DoubleResolution() : nullptr;
}

void TGraphic::DrawDoubleResolution(QPainter &painter, const QRect &destination, const QImage &image)
{
    const qreal ratio = painter.device()->devicePixelRatio();
    // A 300 x 200 destination at ratio 2 covers 600 x 400 device pixels, so an image of that size
    // is copied without smoothing, which could only blur it. At ratio 1.5 it covers 450 x 300, and
    // the image is scaled smoothly.
    const bool oneToOne = QSizeF(destination.size()) * ratio == QSizeF(image.size());
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !oneToOne);
    painter.drawImage(QRectF(destination), image, QRectF(image.rect()));
    // The painter belongs to the caller, so its hint is put back.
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
    // Assigning a picture to itself makes no copy and raises no signal.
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
    // The same picture at twice the resolution, when it lies beside this one: read now when a screen can show it,
    // else left for a zoom that enlarges the picture to ask for, so that start-up decodes only what it draws.
    const QString sharper = doubleResolutionName(fileName);
    if (QFile::exists(sharper)) {
        if (denseScreenPresent())
            graphic->SetDoubleResolution(
                readDoubleResolution(sharper, extension, QSize(graphic->Width(), graphic->Height())));
        else
            graphic->DeferDoubleResolution([sharper, extension, size = QSize(graphic->Width(), graphic->Height())] {
                return readDoubleResolution(sharper, extension, size);
            });
    }
    SetGraphic(std::move(graphic));
}

void TPicture::LoadFromBytes(const QByteArray &bytes, const QString &extension)
{
    SetGraphic(readGraphic(bytes, extension));
}

// A fault in the picture at twice the resolution is a fault of the picture, named by its file. Its size is checked
// from its header, before it is decoded.
std::shared_ptr<const TGraphic> TPicture::readDoubleResolution(const QString &fileName, const QString &extension,
                                                               QSize ordinary)
{
    const QByteArray bytes = readPictureFile(fileName);
    try {
        std::shared_ptr<TGraphic> sharper = newGraphic(extension);
        checkTwiceTheSize(ordinary, sharper->HeaderSize(bytes));
        sharper->LoadFromBytes(bytes);
        return sharper;
    } catch (const EInvalidGraphic &error) {
        throw EInvalidGraphic(QStringLiteral("%1: %2").arg(fileName, error.Message()));
    }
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
    // A second registration of an extension replaces the first.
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
