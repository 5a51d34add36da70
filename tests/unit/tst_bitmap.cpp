// Windows bitmaps read from bytes: a file that ends before the pixels its header announces is refused as a damaged
// JPEG is, a header claiming more pixels than a picture may have is refused before anything is decoded, and a
// transparent bitmap is worked out without its background once, not at every paint.
#include "platform/Bitmap.h"

#include <QBuffer>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTest>
#include <QtEndian>

namespace {

// A bitmap file: the file header, an information header of 40 bytes, a colour table of 'colours' entries and
// 'pixelBytes' bytes of pixel data (zeros), whatever the header says they should be.
QByteArray bitmapFile(int width, int height, int bits, int compression, int colours, qsizetype pixelBytes)
{
    QByteArray bytes;
    const auto put = [&bytes](auto value) {
        const auto little = qToLittleEndian(value);
        bytes.append(reinterpret_cast<const char *>(&little), sizeof little);
    };
    const quint32 offset = 14 + 40 + 4 * colours;
    bytes.append("BM");
    put(quint32(offset + pixelBytes));
    put(quint32(0));
    put(offset);
    put(quint32(40));
    put(qint32(width));
    put(qint32(height));
    put(quint16(1));
    put(quint16(bits));
    put(quint32(compression));
    put(quint32(0));
    put(qint32(2835));
    put(qint32(2835));
    put(quint32(colours));
    put(quint32(0));
    for (int i = 0; i < colours; ++i)
        put(quint32(0x00010101u * quint32(i)));
    return bytes + QByteArray(pixelBytes, '\0');
}

QByteArray saved(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Keeps the cache key of every image drawn on it: an image worked out afresh has a new one.
class RecordingEngine : public QPaintEngine
{
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    QList<qint64> drawn;

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &image, const QRectF &, Qt::ImageConversionFlags) override
    {
        drawn.append(image.cacheKey());
    }
    Type type() const override { return QPaintEngine::User; }
};

class RecordingDevice : public QPaintDevice
{
public:
    RecordingDevice(QSize size, int ratio) : size_(size), ratio_(ratio) {}
    RecordingEngine engine;
    QPaintEngine *paintEngine() const override { return const_cast<RecordingEngine *>(&engine); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmDevicePixelRatio:
            return ratio_;
        case PdmDevicePixelRatioScaled:
            return int(ratio_ * devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    QSize size_;
    int ratio_;
};

} // namespace

class TestBitmap : public QObject
{
    Q_OBJECT
private slots:
    void refusesBadBitmaps_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("4000 x 4000 in 118 bytes")
            << bitmapFile(4000, 4000, 24, 0, 0, 64)
            << "BMP: the file ends before the 4000 x 4000 pixels its header announces";
        QTest::newRow("24 bits, half the rows")
            << bitmapFile(30, 20, 24, 0, 0, 10 * 92) << "BMP: the file ends before the 30 x 20 pixels";
        QTest::newRow("24 bits, the last row but one byte")
            << bitmapFile(30, 20, 24, 0, 0, 20 * 92 - 1) << "BMP: the file ends before the 30 x 20 pixels";
        // Run-length coded: a run of 30 pixels, then the file ends without marking the end of its rows.
        QTest::newRow("run-length coded without its end")
            << bitmapFile(30, 20, 8, 1, 256, 0) + QByteArray("\x1e\x05", 2) << "BMP: the file ends before";
        QTest::newRow("5700 x 5700 in 118 bytes")
            << bitmapFile(5700, 5700, 24, 0, 0, 64)
            << "BMP: a picture of 5700 x 5700 pixels is too large: a picture may have at most 32 million pixels";
        QTest::newRow("not a bitmap") << QByteArray("BM but nothing more") << "BMP: not a readable Windows bitmap";
        QTest::newRow("empty") << QByteArray() << "BMP: not a readable Windows bitmap";
    }

    void refusesBadBitmaps()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        TBitmap bitmap;
        bitmap.LoadFromBytes(saved(QImage(QSize(3, 2), QImage::Format_RGB32)));
        try {
            bitmap.LoadFromBytes(bytes);
            QFAIL("the bitmap was taken");
        } catch (const EInvalidGraphic &error) {
            QVERIFY2(error.Message().startsWith(reason), qPrintable(error.Message()));
        }
        QVERIFY(bitmap.Empty());
        QVERIFY(bitmap.Image().isNull());
    }

    // Complete bitmaps of every row layout still load, pixel for pixel, also where the last row ends the file.
    void loadsCompleteBitmaps_data()
    {
        QTest::addColumn<QImage>("image");
        QImage colours(31, 7, QImage::Format_RGB32);
        for (int y = 0; y < colours.height(); ++y)
            for (int x = 0; x < colours.width(); ++x)
                colours.setPixel(x, y, qRgb(8 * x, 30 * y, 255 - 8 * x));
        QTest::newRow("24 bits") << colours;
        QTest::newRow("8 bits") << colours.convertToFormat(QImage::Format_Indexed8);
        QTest::newRow("1 bit") << colours.convertToFormat(QImage::Format_Mono);
        QTest::newRow("32 bits with alpha") << colours.convertToFormat(QImage::Format_ARGB32);
    }

    void loadsCompleteBitmaps()
    {
        QFETCH(QImage, image);
        const QByteArray bytes = saved(image);
        QImage expected;
        QVERIFY(expected.loadFromData(bytes, "BMP"));
        TBitmap bitmap;
        bitmap.LoadFromBytes(bytes);
        QCOMPARE(bitmap.HeaderSize(bytes), image.size());
        QCOMPARE(bitmap.Image(), expected.convertToFormat(bitmap.Image().format()));
    }

    // A transparent bitmap without alpha is drawn without its background colour: worked out at the first paint and
    // drawn from then on as it is, at either resolution, until its content changes.
    void aTransparentBitmapIsWorkedOutOnce_data()
    {
        QTest::addColumn<int>("ratio");
        QTest::newRow("ratio 1") << 1;
        QTest::newRow("ratio 2") << 2;
    }

    void aTransparentBitmapIsWorkedOutOnce()
    {
        QFETCH(int, ratio);
        QImage content(8, 6, QImage::Format_RGB32);
        content.fill(Qt::blue);
        content.setPixel(3, 2, qRgb(200, 10, 10));
        TBitmap bitmap;
        bitmap.LoadFromBytes(saved(content));
        auto sharper = std::make_shared<TBitmap>();
        sharper->LoadFromBytes(saved(content.scaled(content.size() * 2)));
        bitmap.SetDoubleResolution(sharper);
        bitmap.SetTransparent(true);

        // Every pixel as it was drawn: the background left out, the rest as it is.
        QImage shown(content.size() * ratio, QImage::Format_ARGB32);
        shown.setDevicePixelRatio(ratio);
        shown.fill(Qt::transparent);
        {
            QPainter painter(&shown);
            bitmap.Draw(painter, QRect(QPoint(), content.size()));
        }
        QCOMPARE(shown.pixel(0, 0), 0u);
        QCOMPARE(shown.pixel(3 * ratio, 2 * ratio), qRgb(200, 10, 10));

        RecordingDevice device(content.size() * ratio, ratio);
        for (int paint = 0; paint < 3; ++paint) {
            QPainter painter(&device);
            bitmap.Draw(painter, QRect(QPoint(), content.size()));
        }
        const QList<qint64> drawn = device.engine.drawn;
        QCOMPARE(drawn.size(), 3);
        QCOMPARE(drawn.count(drawn.first()), 3);
        const TBitmap &source = ratio == 1 ? bitmap : *sharper;
        QVERIFY(drawn.first() != source.Image().cacheKey());

        // A change of the content is drawn: the picture without its background is worked out again.
        if (ratio == 1) {
            bitmap.Image().setPixel(3, 2, qRgb(10, 200, 10));
            QPainter painter(&device);
            bitmap.Draw(painter, QRect(QPoint(), content.size()));
            QVERIFY(device.engine.drawn.last() != drawn.first());
        }
    }
};

QTEST_MAIN(TestBitmap)
#include "tst_bitmap.moc"
