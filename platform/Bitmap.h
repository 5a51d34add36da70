#pragma once

#include "platform/Graphic.h"

#include <QImage>

// A Windows bitmap (*.bmp), read through Qt and kept as RGB32, or ARGB32 when the file has alpha.
class TBitmap : public TGraphic
{
public:
    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }

    void LoadFromBytes(const QByteArray &bytes) override;
    // When Transparent, the colour of the bottom-left pixel is left out, as bitmaps without alpha have always
    // been drawn transparently.
    void Draw(QPainter &painter, const QRect &destination) const override;
    std::unique_ptr<TGraphic> Clone() const override;

    QImage &Image() { return image_; }
    const QImage &Image() const { return image_; }
    // Keeps the top-left part of the content; new area is white (transparent with alpha). 0 empties it. A new size
    // drops the picture at twice the resolution.
    void SetSize(int width, int height);

private:
    QImage image_;
};

// Makes TPicture load *.bmp files as TBitmap.
void RegisterBitmapGraphic();
