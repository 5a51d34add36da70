// The ring drawing and the title helpers: pure computations pinned to the pixel and to the letter; the ring the
// same to the byte as its plain one-pixel-at-a-time form, on the hub board and over a table of sizes and inks; and
// the bound on the size of a circle's ring bitmaps.
#include "app/MainForm.h"
#include "controls/BoardHighlight.h"
#include "controls/BoardImage.h"
#include "controls/SetupCtrls.h"
#include "platform/Bitmap.h"
#include "platform/Form.h"
#include "platform/Picture.h"
#include "support/RingBitmaps.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTest>
#include <QWidget>

#include <cmath>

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

// The ring one pixel at a time, as it was first written: RenderRing must give the same bytes.
void RenderRingReference(QImage &image, float strength, TColor ringColor, bool hot)
{
    const int maxX = image.width() - 1;
    const int maxY = image.height() - 1;
    if (maxX < 1 || maxY < 1)
        return;
    const float stepX = 2.0f / float(maxX);
    const float stepY = 2.0f / float(maxY);
    const float ringRed = float(ringColor.Value & 0xFF);
    const float ringGreen = float((ringColor.Value >> 8) & 0xFF);
    const float ringBlue = float((ringColor.Value >> 16) & 0xFF);
    const auto roundChannel = [](float value) { return quint8(std::nearbyint(value)); };
    for (int row = 0; row <= maxY; ++row) {
        auto *pixels = reinterpret_cast<quint8 *>(image.scanLine(row));
        const float y = float(row) * stepY - 1.0f;
        for (int column = 0; column <= maxX; ++column) {
            const float x = float(column) * stepX - 1.0f;
            const float d = x * x + y * y;
            if (d >= 1.0f)
                continue;
            quint8 *pixel = pixels + 4 * column; // blue, green, red, fourth
            float baseBlue = pixel[0], baseGreen = pixel[1], baseRed = pixel[2];
            float t = 0.16f;
            if (d >= 0.5929f) {
                t = 1.0f - std::fabs(std::sqrt(d) - 0.875f) * 8.0f;
                if (hot) {
                    t = 2.0f * t;
                    if (t > 1.0f) {
                        baseBlue = baseGreen = baseRed = 255.0f;
                        pixel[3] = 0xFF;
                        t = 2.0f - t;
                    }
                }
            }
            const float a = t * strength;
            const float b = 1.0f - a;
            const float blue = b * baseBlue;
            const float green = b * baseGreen;
            const float red = b * baseRed;
            pixel[0] = roundChannel(blue + a * ringBlue);
            pixel[1] = roundChannel(green + a * ringGreen);
            pixel[2] = roundChannel(red + a * ringRed);
        }
    }
}

// Pixels of random values in all four bytes: the blend meets many roundings, and the fourth byte must be kept.
QImage noise(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator generator(quint32(size.width() * 8191 + size.height()));
    for (int y = 0; y < size.height(); ++y)
        generator.fillRange(reinterpret_cast<quint32 *>(image.scanLine(y)), size.width());
    return image;
}

// The first pixel whose four bytes differ, or (-1, -1). QImage's own comparison passes over the fourth byte of
// RGB32, which the hot ring's core sets.
QPoint firstDifference(const QImage &image, const QImage &expected)
{
    if (image.size() != expected.size())
        return {-2, -2};
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        const auto *expectedLine = reinterpret_cast<const quint32 *>(expected.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] != expectedLine[x])
                return {x, y};
    }
    return {-1, -1};
}

// Each circle's three bitmaps against the plain form's over what lay beneath it at its first paint: 'beneath', the
// board's picture, and the resting rings of the circles before it in 'circles' (the child order of that paint).
// Empty when all are the same, else which bitmap differs where.
QString firstRingDifference(const QList<TBoardHighlight *> &circles, QImage beneath)
{
    QPainter painter(&beneath);
    for (TBoardHighlight *circle : circles) {
        const QImage background = beneath.copy(circle->geometry());
        for (const auto &[bitmap, strength, hot] : RingBitmapsOf(circle)) {
            QImage expected = background.copy();
            RenderRingReference(expected, strength, circle->RingColor(), hot);
            if (const QPoint at = firstDifference(*bitmap, expected); at != QPoint(-1, -1))
                return QStringLiteral("%1, strength %2: pixel %3,%4")
                    .arg(circle->Title())
                    .arg(double(strength))
                    .arg(at.x())
                    .arg(at.y());
        }
        painter.drawImage(circle->pos(), circle->RestBitmap());
    }
    return {};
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

    void sameAsThePlainForm_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<float>("strength");
        QTest::addColumn<quint32>("ringColor");
        QTest::addColumn<bool>("hot");
        // The least circles, odd and even sides, sizes of the hub board and twice them, one nearly as large as
        // all profiles kept together (it pushes the others out), one wide and low, and one larger than can be kept,
        // whose profile is worked out row by row.
        const QSize sizes[] = {{2, 2},     {3, 2},     {24, 24}, {65, 65},  {122, 84},
                               {244, 168}, {500, 500}, {600, 7}, {601, 523}};
        const std::pair<float, quint32> inks[] = {
            {0.25f, 0x00FF0000}, {0.5f, 0x0000FFFF}, {0.75f, 0x0000FFFF}, {1.0f, 0x000000FF}, {0.3f, 0x00123456}};
        for (const QSize size : sizes)
            for (const auto &[strength, color] : inks)
                for (const bool hot : {false, true})
                    QTest::addRow("%dx%d, strength %g, colour %06x%s", size.width(), size.height(), double(strength),
                                  color, hot ? ", hot" : "")
                        << size << strength << color << hot;
    }

    void sameAsThePlainForm()
    {
        QFETCH(QSize, size);
        QFETCH(float, strength);
        QFETCH(quint32, ringColor);
        QFETCH(bool, hot);
        QImage image = noise(size);
        QImage expected = image.copy();
        RenderRing(image, strength, TColor{ringColor}, hot);
        RenderRingReference(expected, strength, TColor{ringColor}, hot);
        QCOMPARE(firstDifference(image, expected), QPoint(-1, -1));
    }

    // Every circle of the hub board as the program shows it: its three bitmaps against the plain form's on what
    // lies beneath it, the photograph and the resting rings of the circles painted before it.
    void hubBoardRingsAreThePlainForms()
    {
        RegisterSetupControls();
        std::unique_ptr<TMainForm> form = CreateMainForm();
        form->Show();
        TBoardImage *board = form->BoardImage1;
        board->grab();
        QImage beneath(board->size(), QImage::Format_RGB32);
        beneath.fill(board->palette().color(QPalette::Window));
        {
            QPainter painter(&beneath);
            board->Picture()->Graphic()->Draw(painter, board->PictureRect());
        }
        const QList<TBoardHighlight *> circles = CirclesOf(board);
        QVERIFY(!circles.isEmpty());
        QVERIFY(std::all_of(circles.cbegin(), circles.cend(), [](auto *c) { return c->FirstPaintDone(); }));
        QCOMPARE(firstRingDifference(circles, beneath), QString());
    }

    // The warm and hot rings are rendered when first shown, by then over circles that glow warm or hot themselves
    // and have come to the front: each is still the plain form's over what lay beneath it at the first paint, the
    // picture and the resting rings of the circles before it, and so is a ring asked for once the picture is gone.
    void laterRingsLieOverWhatWasBeneathAtTheFirstPaint()
    {
        TForm form;
        auto *board = new TBoardImage(&form);
        board->setParent(form.ClientWidget());
        board->SetCenterOnForm(false);
        board->SetBounds(0, 0, 300, 200);
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->SetSize(300, 200);
        bitmap->Image() = noise(QSize(300, 200)).convertToFormat(QImage::Format_RGB32);
        board->Picture()->SetGraphic(std::move(bitmap));
        const auto add = [&](QRect box, const char *title, TBoardHighlight::THighlightType type) {
            auto *circle = new TBoardHighlight(&form);
            circle->setParent(board);
            circle->SetBounds(box.x(), box.y(), box.width(), box.height());
            circle->SetHighlightType(type);
            circle->SetTitle(QString::fromLatin1(title));
            return circle;
        };
        TBoardHighlight *one = add({10, 10, 80, 60}, "One", TBoardHighlight::htOptions);
        TBoardHighlight *two = add({50, 30, 70, 70}, "Two", TBoardHighlight::htSettings);
        add({60, 20, 65, 65}, "One", TBoardHighlight::htOptions);
        add({100, 40, 90, 50}, "Three", TBoardHighlight::htCalibration);
        add({20, 50, 120, 90}, "Four", TBoardHighlight::htSettings);
        form.resize(400, 300);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QList<TBoardHighlight *> firstOrder = CirclesOf(board);
        QTRY_VERIFY(std::all_of(firstOrder.cbegin(), firstOrder.cend(), [](auto *c) { return c->FirstPaintDone(); }));
        QImage beneath(board->size(), QImage::Format_RGB32);
        beneath.fill(board->palette().color(QPalette::Window));
        {
            QPainter painter(&beneath);
            board->Picture()->Graphic()->Draw(painter, board->PictureRect());
        }

        one->SetLit(true, true);
        SendMessage(two, CM_MOUSEENTER, 1, 0);
        two->SetLit(true, false);
        board->repaint();
        board->Picture()->SetGraphic(nullptr);
        QCOMPARE(firstRingDifference(firstOrder, beneath), QString());
    }

    // A window's surface can have an alpha channel (a Wayland one has): every pixel of every ring bitmap drawn
    // onto such a surface is opaque, the hot core's white among them.
    void hubBoardRingsAreOpaque()
    {
        RegisterSetupControls();
        std::unique_ptr<TMainForm> form = CreateMainForm();
        form->Show();
        TBoardImage *board = form->BoardImage1;
        board->grab();
        for (TBoardHighlight *circle : CirclesOf(board))
            for (const auto &[bitmap, strength, hot] : RingBitmapsOf(circle)) {
                QImage surface(bitmap->size(), QImage::Format_ARGB32_Premultiplied);
                surface.fill(Qt::transparent);
                QPainter(&surface).drawImage(0, 0, *bitmap);
                for (int y = 0; y < surface.height(); ++y)
                    for (int x = 0; x < surface.width(); ++x)
                        if (qAlpha(surface.pixel(x, y)) != 255)
                            QFAIL(qPrintable(QStringLiteral("%1, %2 ring: pixel %3,%4 has alpha %5")
                                                 .arg(circle->objectName(), hot ? u"hot"_qs : u"rest or warm"_qs)
                                                 .arg(x)
                                                 .arg(y)
                                                 .arg(qAlpha(surface.pixel(x, y)))));
            }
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
