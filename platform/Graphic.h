#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

#include <memory>
#include <stdexcept>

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
    virtual void Draw(QPainter &painter, const QRect &destination) const = 0;
    virtual std::unique_ptr<TGraphic> Clone() const = 0;

private:
    bool transparent_ = false;
};
