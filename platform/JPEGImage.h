#pragma once

#include "platform/Graphic.h"

#include <QImage>

// A JPEG photograph (baseline or progressive), decoded once at load time into a 32-bit image.
class TJPEGImage : public TGraphic
{
public:
    // Refused before anything is allocated, as is a picture of more than MaxPixels.
    static constexpr int MaxSide = 16384;

    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }

    // Any libjpeg warning (truncated file, corrupt entropy data) rejects the picture as well.
    void LoadFromBytes(const QByteArray &bytes) override;
    QSize HeaderSize(const QByteArray &bytes) const override;
    void Draw(QPainter &painter, const QRect &destination) const override;
    std::unique_ptr<TGraphic> Clone() const override;

    // Format_RGB32, or a null image while empty.
    const QImage &Image() const { return image_; }

private:
    QImage image_;
};

// Makes TPicture load *.jpg and *.jpeg files as TJPEGImage.
void RegisterJPEGGraphic();
