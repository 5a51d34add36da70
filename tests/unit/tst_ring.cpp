// The ring drawing and the title helpers: pure computations pinned to the pixel and to the letter; and the
// bound on the size of a circle's ring bitmaps.
#include "controls/BoardHighlight.h"

#include <QTest>
#include <QWidget>

namespace {

QImage grey(int width, int height, int level = 100)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(level, level, level));
    return image;
}

// Blue, green, red of a pixel, in memory order.
QList<int> bgr(const QImage &image, int x, int y)
{
    const auto *pixel = reinterpret_cast<const uchar *>(image.constScanLine(y)) + 4 * x;
    return {pixel[0], pixel[1], pixel[2]};
}

} // namespace

class TestRing : public QObject
{
    Q_OBJECT
private slots:
    void workedValues_data()
    {
        QTest::addColumn<float>("strength");
        QTest::addColumn<quint32>("ringColor");
        QTest::addColumn<bool>("hot");
        QTest::addColumn<int>("column");
        QTest::addColumn<QList<int>>("expected");
        const quint32 yellow = 0x0000FFFF, blue = 0x00FF0000;
        // A 65 by 65 circle over grey 100, middle row.
        QTest::newRow("settings rest, centre") << 0.5f << yellow << false << 32 << QList<int>{92, 112, 112};
        QTest::newRow("settings rest, on the ring") << 0.5f << yellow << false << 4 << QList<int>{50, 178, 178};
        QTest::newRow("settings hot, centre") << 1.0f << yellow << true << 32 << QList<int>{84, 125, 125};
        QTest::newRow("settings hot, white core") << 1.0f << yellow << true << 4 << QList<int>{255, 255, 255};
        QTest::newRow("settings hot, half rounds to even") << 1.0f << yellow << true << 3 << QList<int>{128, 255, 255};
        QTest::newRow("settings hot, core edge") << 1.0f << yellow << true << 2 << QList<int>{0, 255, 255};
        QTest::newRow("options rest, centre") << 0.25f << blue << false << 32 << QList<int>{106, 96, 96};
        QTest::newRow("edge column never changes") << 1.0f << yellow << true << 0 << QList<int>{100, 100, 100};
        // By hand: column 6 lies at radius 0.8125, t = 0.5, a = 0.375; blue 62.5 rounds down to the even 62.
        QTest::newRow("settings warm, radius 0.8125") << 0.75f << yellow << false << 6 << QList<int>{62, 158, 158};
    }

    void workedValues()
    {
        QFETCH(float, strength);
        QFETCH(quint32, ringColor);
        QFETCH(bool, hot);
        QFETCH(int, column);
        QFETCH(QList<int>, expected);
        QImage image = grey(65, 65);
        RenderRing(image, strength, TColor{ringColor}, hot);
        QCOMPARE(bgr(image, column, 32), expected);
    }

    void cornersKeepTheBackground()
    {
        QImage image = grey(65, 40);
        RenderRing(image, 1.0f, TColor{0x0000FFFF}, true);
        QCOMPARE(bgr(image, 0, 0), QList<int>({100, 100, 100}));
        QCOMPARE(bgr(image, 64, 39), QList<int>({100, 100, 100}));
        QVERIFY(bgr(image, 32, 20) != QList<int>({100, 100, 100}));
    }

    void tinyCirclesStayAsTheyAre_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("one pixel wide") << QSize(1, 30);
        QTest::newRow("one pixel high") << QSize(30, 1);
        QTest::newRow("empty") << QSize(0, 0);
    }

    void tinyCirclesStayAsTheyAre()
    {
        QFETCH(QSize, size);
        QImage image = grey(size.width(), size.height());
        const QImage before = image.copy();
        RenderRing(image, 1.0f, TColor{0x000000FF}, true);
        QCOMPARE(image, before);
    }

    // A circle that Align stretches over a large parent keeps its ring bitmaps within the bound a definition's
    // sizes keep to.
    void ringBitmapsAreBounded()
    {
        QWidget parent;
        parent.resize(5000, 4200);
        auto *circle = new TBoardHighlight;
        circle->setParent(&parent);
        circle->SetAlign(Vcl::alClient);
        QCOMPARE(circle->size(), QSize(5000, 4200));
        circle->grab(QRect(0, 0, 1, 1));
        QVERIFY(circle->FirstPaintDone());
        for (const QImage *bitmap : {&circle->RestBitmap(), &circle->WarmBitmap(), &circle->HotBitmap()})
            QCOMPARE(bitmap->size(), QSize(4096, 4096));
    }

    void titleHelpers_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("identifier");
        QTest::newRow("accelerator") << "DC &Power"
                                     << "DC Power"
                                     << "DCPower";
        QTest::newRow("leading accelerator") << "&External Power Selection"
                                             << "External Power Selection"
                                             << "ExternalPowerSelection";
        QTest::newRow("double ampersand") << "A&&B"
                                          << "AB"
                                          << "AB";
        QTest::newRow("leading digits go") << "3V3 Jumper"
                                           << "3V3 Jumper"
                                           << "V3Jumper";
        QTest::newRow("digits only") << "12 34"
                                     << "12 34"
                                     << "";
        QTest::newRow("underscore starts") << "_x-1"
                                           << "_x-1"
                                           << "_x1";
        QTest::newRow("non-ASCII letters dropped") << "Über Port"
                                                   << "Über Port"
                                                   << "berPort";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("already an identifier") << "PortFaultLEDs"
                                               << "PortFaultLEDs"
                                               << "PortFaultLEDs";
    }

    void titleHelpers()
    {
        QFETCH(QString, title);
        QFETCH(QString, display);
        QFETCH(QString, identifier);
        QCOMPARE(StripAmpersands(title), display);
        QCOMPARE(MakeIdentifier(title), identifier);
    }
};

QTEST_MAIN(TestRing)
#include "tst_ring.moc"
