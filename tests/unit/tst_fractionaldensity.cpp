// A screen of a fractional device pixel ratio (1.5, QT_SCALE_FACTOR set before the application starts): the zoomed
// photograph is painted in tiles of device pixels, and where the board or a circle lies at an odd logical place, on a
// half device pixel, the tiles still meet edge to edge: every device pixel is the photograph smoothly scaled, its
// corner on the device pixel nearest the board's, a half rounded up.
#include "controls/BoardImage.h"
#include "controls/SetupCtrls.h"
#include "platform/Picture.h"
#include "support/ZoomedPhotograph.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <cmath>

namespace {

constexpr qreal Ratio = 1.5;

// Where the photograph's corner lands in device pixels for a board corner at 'place' logical pixels.
QPoint deviceCorner(QPoint place)
{
    return QPoint(int(std::floor(place.x() * Ratio + 0.5)), int(std::floor(place.y() * Ratio + 0.5)));
}

} // namespace

class TestFractionalDensity : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        RegisterSetupControls();
        QCOMPARE(qApp->devicePixelRatio(), Ratio);
    }

    // A board larger than its window, panned so that its corner is left of and above the window at an odd place.
    void aPannedBoardIsPaintedWhole_data()
    {
        QTest::addColumn<qreal>("zoom");
        QTest::addColumn<QPoint>("place");
        QTest::newRow("150%") << 1.5 << QPoint(-51, -37);
        QTest::newRow("250%, further in") << 2.5 << QPoint(-301, -283);
    }

    void aPannedBoardIsPaintedWhole()
    {
        QFETCH(qreal, zoom);
        QFETCH(QPoint, place);
        LonePhotograph lone(QSize(800, 600));
        QVERIFY(lone.Exposed());
        TBoardImage *board = lone.board;
        board->SetZoom(zoom);
        board->Pan(place - board->pos());
        QCOMPARE(board->pos(), place);
        const QImage painted = DevicePixels(lone.window->grab().toImage());
        QCOMPARE(painted.size(), QSize(1200, 900));
        const QImage expected = SmoothlyScaled(*board->Picture()->Graphic(), board->size(), Ratio);
        const QString apart = FirstPixelApart(painted, expected, deviceCorner(place), SmoothScalingDrift);
        QVERIFY2(apart.isEmpty(), qPrintable(apart));
    }

    // What lies beneath a circle at an odd place on the board, drawn as its rings are worked out from: onto device
    // pixels of its own, from the circle's corner.
    void thePhotographBeneathACircleAtAnOddPlace_data()
    {
        QTest::addColumn<qreal>("zoom");
        QTest::newRow("75%") << 0.75;
        QTest::newRow("150%") << 1.5;
    }

    void thePhotographBeneathACircleAtAnOddPlace()
    {
        QFETCH(qreal, zoom);
        LonePhotograph lone(QSize(800, 600));
        QVERIFY(lone.Exposed());
        TBoardImage *board = lone.board;
        board->SetZoom(zoom);
        const QRect circle(117, 87, 300, 200);
        QImage beneath(circle.size() * Ratio, QImage::Format_RGB32);
        beneath.setDevicePixelRatio(Ratio);
        beneath.fill(Qt::magenta);
        {
            QPainter painter(&beneath);
            painter.translate(-circle.topLeft());
            board->DrawPicture(painter, circle);
        }
        const QImage expected = SmoothlyScaled(*board->Picture()->Graphic(), board->size(), Ratio);
        const QString apart =
            FirstPixelApart(DevicePixels(beneath), expected, deviceCorner(-circle.topLeft()), SmoothScalingDrift);
        QVERIFY2(apart.isEmpty(), qPrintable(apart));
    }
};

int main(int argc, char *argv[])
{
    // The ratio is the screen's, fixed when the application starts.
    qputenv("QT_SCALE_FACTOR", "1.5");
    QApplication application(argc, argv);
    TestFractionalDensity test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fractionaldensity.moc"
