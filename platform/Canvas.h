#pragma once

#include <QColor>

#include <optional>

class QImage;

// A box as the canvas takes it: right and bottom edges exclusive.
struct TRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    // 64 bits: a box can span every int.
    qint64 Width() const { return qint64(Right) - Left; }
    qint64 Height() const { return qint64(Bottom) - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }

    friend bool operator==(const TRect &a, const TRect &b) = default;
};

// Nearest integer, an exact half going to the even neighbour, whatever the floating-point rounding mode; values
// beyond int's range give its nearest end, and NaN gives 0.
int RoundHalfEven(double value);

// Shape drawing on a 32-bit image with the canvas rules: every shape fills exactly the pixels of its box
// (left, top, right, bottom) that the shape covers; a pen draws a 1-pixel outline just inside the box and the
// brush fills what lies within that outline. Without a pen the brush fills the whole shape; without a brush
// only the outline is drawn. Parts outside the image are clipped; an empty box draws nothing.
using TCanvasColor = std::optional<QColor>;

void Rectangle(QImage &image, int left, int top, int right, int bottom, TCanvasColor pen, TCanvasColor brush);
// Corners rounded by an ellipse ellipseWidth wide and ellipseHeight high, each corner a quarter of it.
void RoundRect(QImage &image, int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight,
               TCanvasColor pen, TCanvasColor brush);
// The ellipse inscribed in the box.
void Ellipse(QImage &image, int left, int top, int right, int bottom, TCanvasColor pen, TCanvasColor brush);

inline void Rectangle(QImage &image, const TRect &box, TCanvasColor pen, TCanvasColor brush)
{
    Rectangle(image, box.Left, box.Top, box.Right, box.Bottom, pen, brush);
}
inline void RoundRect(QImage &image, const TRect &box, int ellipseWidth, int ellipseHeight, TCanvasColor pen,
                      TCanvasColor brush)
{
    RoundRect(image, box.Left, box.Top, box.Right, box.Bottom, ellipseWidth, ellipseHeight, pen, brush);
}
inline void Ellipse(QImage &image, const TRect &box, TCanvasColor pen, TCanvasColor brush)
{
    Ellipse(image, box.Left, box.Top, box.Right, box.Bottom, pen, brush);
}
