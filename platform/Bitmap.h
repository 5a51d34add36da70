#pragma once

#include "platform/Graphic.h"

#include <QImage>

// A Windows bitmap (*.bmp), read through Qt and kept as RGB32, or ARGB32 when the file has alpha.
class TBitmap : public TGraphic
{
public:
    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }

    // Refuses a file that ends before the pixels its header announces, as a damaged JPEG is refused.
    void LoadFromBytes(const QByteArray &bytes) override;
    QSize HeaderSize(const QByteArray &bytes) const override;
    // When Transparent, the colour of the bottom-left pixel is left out, as bitmaps without alpha have always
    // been drawn transparently. The picture without it is made at the first such paint and kept while the content
    // stays the same.
    void Draw(QPainter &painter, const QRect &destination) const override;
    std::unique_ptr<TGraphic> Clone() const override;

    QImage &Image() { return image_; }
    const QImage &Image() const { return image_; }
    // Keeps the top-left part of the content; new area is white (transparent with alpha). 0 empties it. A new size
    // drops the picture at twice the resolution.
    void SetSize(int width, int height);

private:
    // The image to draw: the content, or the content without its background colour when 'transparent'.
    const QImage &drawnImage(bool transparent) const;

    QImage image_;
    mutable QImage transparentImage_;
    // The content's cache key that transparentImage_ was made from.
    mutable qint64 transparentKey_ = 0;
};

// Makes TPicture load *.bmp files as TBitmap.
void RegisterBitmapGraphic();
