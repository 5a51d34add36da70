#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

class QImage;
class QPainter;

// Raised when bytes do not make a picture of the claimed kind. The message says what is wrong.
class EInvalidGraphic : public std::runtime_error
{
public:
    explicit EInvalidGraphic(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// One kind of picture content (a JPEG, a bitmap). A graphic is loaded once from bytes and then drawn.
class TGraphic
{
public:
    // The most pixels a picture may have, each of its two renderings alike, refused from the file's header before
    // anything is decoded. A photograph a hundred times the hub board's 600 x 524 fits (31.4 million), and so does
    // the rendering at twice the resolution of a 2400 x 2000 one (4800 x 4000, 19.2 million); beyond it a few
    // header bytes could make the program spend seconds and gigabytes on one picture. Decoded, it is 128 MB.
    static constexpr qint64 MaxPixels = 32'000'000;
    // The most bytes a picture file may have, refused before it is read: no picture within MaxPixels needs more
    // than an uncompressed bitmap of four bytes a pixel, with room for its headers and colour table.
    static constexpr qint64 MaxFileBytes = 4 * MaxPixels + 1024 * 1024;

    virtual ~TGraphic() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    bool Empty() const { return Width() <= 0 || Height() <= 0; }

    bool Transparent() const { return transparent_; }
    virtual void SetTransparent(bool value) { transparent_ = value; }

    // Metafiles and icons keep their own transparency; no graphic class of ours is either.
    virtual bool IsMetafileOrIcon() const { return false; }

    // Replaces the content; throws EInvalidGraphic and leaves the graphic empty when the bytes are bad.
    virtual void LoadFromBytes(const QByteArray &bytes) = 0;
    // The size the bytes' header claims, read without decoding a pixel, so that a picture can be refused before
    // the work of decoding it; throws EInvalidGraphic where the header cannot be read.
    virtual QSize HeaderSize(const QByteArray &bytes) const = 0;
    virtual void Draw(QPainter &painter, const QRect &destination) const = 0;
    virtual std::unique_ptr<TGraphic> Clone() const = 0;

    // The same picture at twice the resolution, read from the file beside this one whose name ends in "@2x"
    // ("board@2x.jpg") when a screen has more than one device pixel per logical pixel as the picture is loaded, or
    // later by LoadDoubleResolution: Draw draws it instead wherever the device has more than one pixel per logical
    // pixel, or the picture is drawn larger than its size. Width() and Height() stay this graphic's, so sizes and
    // places are the same at every ratio.
    const TGraphic *DoubleResolution() const;
    // Throws EInvalidGraphic, and keeps what it had, unless 'graphic' is of this graphic's class and exactly twice
    // its size each way. Null takes it away, and any read left for later.
    void SetDoubleResolution(std::shared_ptr<const TGraphic> graphic);
    // What reads the picture at twice the resolution when it is first needed, left for later because no screen was
    // dense as the picture was loaded. Shared by clones, so the picture is read once for all of them.
    using TDoubleResolutionReader = std::function<std::shared_ptr<const TGraphic>()>;
    void DeferDoubleResolution(TDoubleResolutionReader reader);
    // Reads the picture at twice the resolution if it was left for later; true when there is one now. A reader's
    // EInvalidGraphic passes on, once: the ordinary picture is drawn from then on.
    bool LoadDoubleResolution();
    // Throws EInvalidGraphic unless a picture of that size can be this one's at twice the resolution.
    void CheckDoubleResolutionSize(QSize size) const;

protected:
    // Throws EInvalidGraphic, with the prefix ("JPEG: "), for a size beyond MaxPixels.
    static void CheckPixelCount(QSize size, const QString &kind);
    // The graphic of the two that suits the painter's device and the destination: the one at twice the resolution
    // where the device has more than one pixel per logical pixel, or the destination is larger than the picture, and
    // there is one, else null (then this graphic draws itself).
    const TGraphic *DoubleResolutionFor(const QPainter &painter, const QRect &destination) const;
    // Draws the picture at twice the resolution into the logical rectangle. Where its pixels land one to one on the
    // device's (ratio 2, not stretched) they are copied as they are; elsewhere (1.25, 1.5, 3, or stretched) the
    // paint engine resamples them smoothly: a picture made for twice the resolution and scaled down looks sharper
    // than the ordinary one scaled up.
    static void DrawDoubleResolution(QPainter &painter, const QRect &destination, const QImage &image);

private:
    bool transparent_ = false;
    // Shared by clones: it never changes once set.
    std::shared_ptr<const TGraphic> double_;
    struct TDeferredDouble
    {
        TDoubleResolutionReader read;
        std::shared_ptr<const TGraphic> graphic;
    };
    std::shared_ptr<TDeferredDouble> deferred_;
};
