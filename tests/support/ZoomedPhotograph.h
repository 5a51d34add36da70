#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

#include <memory>

class QImage;
class QWidget;
class TBoardImage;
class TGraphic;

// The hub board's photograph on a board of its own, at the top left of a window of that size, without circles: every
// pixel the board paints is the photograph's. Shown on construction; Exposed() says whether the window came up.
struct LonePhotograph
{
    explicit LonePhotograph(QSize windowSize);
    ~LonePhotograph();
    bool Exposed() const { return exposed; }

    std::unique_ptr<QWidget> window;
    TBoardImage *board;
    bool exposed = false;
};

// The image's pixels as they are, in RGB32 at ratio 1: a grab's device pixels to compare.
QImage DevicePixels(QImage image);

// The graphic drawn whole at 'size' logical pixels onto the device pixels of that ratio, smoothly scaled, in
// RGB32 at ratio 1.
QImage SmoothlyScaled(const TGraphic &graphic, QSize size, qreal ratio);

// How many levels a channel of a zoomed tile may lie from SmoothlyScaled: Qt's smooth scaling steps in fixed point
// from where each drawn span begins, so that one span across the whole picture drifts a little from the tiles, which
// begin every 256 device pixels. A pixel left unpainted, or the picture a pixel out of place, is much further off.
inline constexpr int SmoothScalingDrift = 4;

// Empty when each pixel of 'painted' is the pixel of 'expected' that 'offset' puts beneath it (painted at x is
// expected at x - offset) within 'tolerance' levels on each channel; else which pixel is not, and how.
QString FirstPixelApart(const QImage &painted, const QImage &expected, QPoint offset, int tolerance);
