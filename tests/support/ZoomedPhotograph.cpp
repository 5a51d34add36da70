/*
 * Shows the photograph alone on a board and compares what was painted with a reference.
 * SmoothlyScaled draws that reference in one piece, and DevicePixels brings images to the same
 * format and ratio. FirstPixelApart then reports the first difference, row by row.
 */
#include "support/ZoomedPhotograph.h"

#include "controls/BoardImage.h"
#include "platform/Graphic.h"
#include "platform/Picture.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <cmath>
#include <cstdlib>

LonePhotograph::LonePhotograph(QSize windowSize) : window(std::make_unique<QWidget>()), board(new TBoardImage)
{
    window->resize(windowSize);
    // The window owns the board from here on; the raw pointer is valid only as long as the window.
    board->setParent(window.get());
    board->SetCenterOnForm(false);
    board->Picture()->LoadFromFile(QStringLiteral(":/board.jpg"));
    window->show();
    exposed = QTest::qWaitForWindowExposed(window.get());
}

// Defined here because the header only declares QWidget, which unique_ptr needs complete to
// delete.
LonePhotograph::~LonePhotograph() = default;

QImage DevicePixels(QImage image)
{
    image.setDevicePixelRatio(1);
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage SmoothlyScaled(const TGraphic &graphic, QSize size, qreal ratio)
{
    // Rounded up so a partly covered last pixel is kept: 101 at ratio 1.5 gives 152.
    QImage image(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        // The painter must end before the image is converted.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        graphic.Draw(painter, QRect(QPoint(), size));
    }
    return DevicePixels(image);
}

QString FirstPixelApart(const QImage &painted, const QImage &expected, QPoint offset, int tolerance)
{
    const auto text = [](QRgb pixel) {
        return QStringLiteral("(%1, %2, %3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
    };
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x) {
            // With offset -10, painted x 0 is compared with expected x 10.
            const QPoint beneath = QPoint(x, y) - offset;
            if (!expected.rect().contains(beneath))
                return QStringLiteral("device pixel (%1, %2) lies off the photograph").arg(x).arg(y);
            const QRgb is = painted.pixel(x, y);
            const QRgb was = expected.pixel(beneath);
            if (std::abs(qRed(is) - qRed(was)) > tolerance || std::abs(qGreen(is) - qGreen(was)) > tolerance ||
                std::abs(qBlue(is) - qBlue(was)) > tolerance)
                return QStringLiteral("device pixel (%1, %2) is %3, the photograph's %4")
                    .arg(x)
                    .arg(y)
                    .arg(text(is), text(was));
        }
    return {};
}
