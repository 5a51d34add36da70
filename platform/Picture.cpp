#include "platform/Picture.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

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

} // namespace

TPicture::TPicture(QObject *parent) : QObject(parent) {}

TPicture::~TPicture() = default;

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic)
{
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
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInvalidGraphic(QStringLiteral("cannot read picture file %1: %2").arg(fileName, file.errorString()));
    LoadFromBytes(file.readAll(), QFileInfo(fileName).suffix());
}

void TPicture::LoadFromBytes(const QByteArray &bytes, const QString &extension)
{
    const auto format = fileFormats().constFind(extension.toLower());
    if (format == fileFormats().constEnd())
        throw EInvalidGraphic(QStringLiteral("unknown picture file extension \"%1\"").arg(extension));
    std::unique_ptr<TGraphic> graphic = format->factory();
    graphic->LoadFromBytes(bytes);
    SetGraphic(std::move(graphic));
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
