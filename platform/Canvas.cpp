#include "platform/Canvas.h"

#include <QImage>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The pixels one row of a shape covers, [Begin, End); 64 bits so that boxes far outside the image cannot
// overflow the arithmetic.
struct Span
{
    qint64 Begin = 0;
    qint64 End = 0;

    bool IsEmpty() const { return End <= Begin; }
    Span Intersected(const Span &other) const { return {std::max(Begin, other.Begin), std::min(End, other.End)}; }
};

// A pixel is covered when its centre lies inside the ellipse. Worked in doubled coordinates, so the centre of
// pixel x is 2x + 1 and the ellipse's centre is left + right: the row keeps the pixels with
// |2x + 1 - (left + right)| <= m, m the ellipse's doubled half-width at the row's centre.
Span EllipseRow(qint64 left, qint64 top, qint64 right, qint64 bottom, qint64 y)
{
    const qint64 width = right - left;
    const qint64 height = bottom - top;
    if (width <= 0 || height <= 0 || y < top || y >= bottom)
        return {};
    const qint64 offset = 2 * y + 1 - (top + bottom);
    const double h = double(height);
    qint64 m = qint64(double(width) * std::sqrt(h * h - double(offset) * double(offset)) / h);
    // The square root can land a hair below an exact boundary hit (a circle's widest rows); settle m exactly
    // wherever the products fit in 64 bits, which covers every box that can touch an image. Each side is checked
    // first so that the check itself cannot overflow.
    constexpr qint64 ExactLimit = 3'000'000'000LL;
    if (width < ExactLimit && height < ExactLimit && (width + 1) * height < ExactLimit) {
        const qint64 limit = width * width * (height * height - offset * offset);
        while ((m + 1) * (m + 1) * height * height <= limit)
            ++m;
        while (m > 0 && m * m * height * height > limit)
            --m;
    }
    const qint64 centre = left + right - 1;
    // ceil((centre - m) / 2) and floor((centre + m) / 2), exact for negative values as well.
    const auto floorHalf = [](qint64 v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
    return {-floorHalf(-(centre - m)), floorHalf(centre + m) + 1};
}

Span RoundRectRow(qint64 left, qint64 top, qint64 right, qint64 bottom, qint64 cornerWidth, qint64 cornerHeight,
                  qint64 y)
{
    if (right <= left || bottom <= top || y < top || y >= bottom)
        return {};
    const qint64 ew = std::clamp<qint64>(cornerWidth, 0, right - left);
    const qint64 eh = std::clamp<qint64>(cornerHeight, 0, bottom - top);
    if (ew == 0 || eh == 0)
        return {left, right};
    // Rows in the upper half of the top corner ellipses, or the lower half of the bottom ones, are inset.
    qint64 cornerTop = 0;
    if (2 * y + 1 <= 2 * top + eh)
        cornerTop = top;
    else if (2 * y + 1 >= 2 * bottom - eh)
        cornerTop = bottom - eh;
    else
        return {left, right};
    const Span leftCorner = EllipseRow(left, cornerTop, left + ew, cornerTop + eh, y);
    const Span rightCorner = EllipseRow(right - ew, cornerTop, right, cornerTop + eh, y);
    return {leftCorner.Begin, rightCorner.End};
}

void FillRun(QImage &image, qint64 y, qint64 begin, qint64 end, const QColor &color)
{
    begin = std::max<qint64>(begin, 0);
    end = std::min<qint64>(end, image.width());
    if (end <= begin)
        return;
    if (image.depth() == 32) {
        // Opaque colours are the same premultiplied or not.
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
        std::fill(row + begin, row + end, color.rgb());
        return;
    }
    for (qint64 x = begin; x < end; ++x)
        image.setPixelColor(int(x), int(y), color);
}

// Draws a shape given row by row inside the box's rows: the outline is every covered pixel with a covered
// neighbour missing above, below, left or right, which makes it one pixel wide.
// Every shape here covers one unbroken run of pixels per row, answered by row(y).
template <class RowSpan>
void DrawShape(QImage &image, qint64 top, qint64 bottom, const RowSpan &row, const TCanvasColor &pen,
               const TCanvasColor &brush)
{
    if (image.isNull() || (!pen && !brush))
        return;
    const qint64 first = std::max<qint64>(top, 0);
    const qint64 last = std::min<qint64>(bottom, image.height());
    for (qint64 y = first; y < last; ++y) {
        const Span span = row(y);
        if (span.IsEmpty())
            continue;
        if (!pen) {
            FillRun(image, y, span.Begin, span.End, *brush);
            continue;
        }
        Span inner = span.Intersected(row(y - 1)).Intersected(row(y + 1));
        inner = inner.Intersected({span.Begin + 1, span.End - 1});
        if (inner.IsEmpty()) {
            FillRun(image, y, span.Begin, span.End, *pen);
            continue;
        }
        FillRun(image, y, span.Begin, inner.Begin, *pen);
        if (brush)
            FillRun(image, y, inner.Begin, inner.End, *brush);
        FillRun(image, y, inner.End, span.End, *pen);
    }
}

} // namespace

int RoundHalfEven(double value)
{
    if (!(value < double(INT_MAX)))
        return std::isnan(value) ? 0 : INT_MAX;
    if (!(value > double(INT_MIN)))
        return INT_MIN;
    const double below = std::floor(value);
    const double fraction = value - below;
    double result = below;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0))
        result = below + 1.0;
    return int(result);
}

void Rectangle(QImage &image, int left, int top, int right, int bottom, TCanvasColor pen, TCanvasColor brush)
{
    const auto row = [=](qint64 y) -> Span {
        if (y < top || y >= bottom)
            return {};
        return {left, right};
    };
    DrawShape(image, top, bottom, row, pen, brush);
}

void RoundRect(QImage &image, int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight,
               TCanvasColor pen, TCanvasColor brush)
{
    const auto row = [=](qint64 y) { return RoundRectRow(left, top, right, bottom, ellipseWidth, ellipseHeight, y); };
    DrawShape(image, top, bottom, row, pen, brush);
}

void Ellipse(QImage &image, int left, int top, int right, int bottom, TCanvasColor pen, TCanvasColor brush)
{
    const auto row = [=](qint64 y) { return EllipseRow(left, top, right, bottom, y); };
    DrawShape(image, top, bottom, row, pen, brush);
}
