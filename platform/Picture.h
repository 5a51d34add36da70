#pragma once

#include "platform/Graphic.h"

#include <QObject>

#include <functional>
#include <memory>

// Holds at most one graphic; the graphic's class is chosen by file extension from a registry that
// the program fills at start-up.
class TPicture : public QObject
{
    Q_OBJECT
public:
    using GraphicFactory = std::function<std::unique_ptr<TGraphic>()>;

    explicit TPicture(QObject *parent = nullptr);
    ~TPicture() override;

    TGraphic *Graphic() const { return graphic_.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> graphic);
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }

    void Assign(const TPicture *source);
    void Clear();

    // Loads a file (or Qt resource path); the extension picks the graphic class. A file beside it named with
    // "@2x" ("board@2x.jpg" beside "board.jpg") is the same picture at twice the resolution, read when a screen is
    // dense (TGraphic::DoubleResolution), else when first asked for (TGraphic::LoadDoubleResolution). Throws
    // EInvalidGraphic for an unknown extension, a file that cannot be read or content that does not decode, in either
    // file, or a second picture not twice the first's size; the picture is left as it was. Only regular files of at
    // most TGraphic::MaxFileBytes are read.
    void LoadFromFile(const QString &fileName);
    void LoadFromBytes(const QByteArray &bytes, const QString &extension);

    static void RegisterFileFormat(const QString &extension, const QString &description, GraphicFactory factory);
    static void UnregisterFileFormat(const QString &extension);
    static bool IsRegistered(const QString &extension);

signals:
    // Raised before every change of the graphic, while the one drawn so far is still there.
    void Changing(TPicture *sender);
    // Raised after every change of the graphic, the board image's HandlePictureChange listens.
    void Changed(TPicture *sender);

private:
    static std::unique_ptr<TGraphic> newGraphic(const QString &extension);
    static std::unique_ptr<TGraphic> readGraphic(const QByteArray &bytes, const QString &extension);
    static std::shared_ptr<const TGraphic> readDoubleResolution(const QString &fileName, const QString &extension,
                                                                QSize ordinary);

    std::unique_ptr<TGraphic> graphic_;
};
