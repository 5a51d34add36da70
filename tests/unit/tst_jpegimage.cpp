/*
 * Decodes JPEG streams with TJPEGImage and checks the pixels, the error messages and the state a
 * failed load leaves behind. The streams are fixture files, cut or altered copies of them, or
 * output of libjpeg's encoder run in memory. A slot ending in _data fills rows, and the slot of
 * the same name runs once per row. The last two tests go through TPicture, which picks the graphic
 * by extension and so needs the registration made in initTestCase.
 */
#include "platform/JPEGImage.h"
#include "platform/Picture.h"
#include "support/JPEGFixtures.h"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace {

const QString djpegPath = QStringLiteral("/usr/bin/djpeg");

QString fixturePath(const QString &name)
{
    return QStringLiteral(TEST_DATA_DIR "/") + name;
}

QByteArray readFile(const QString &path)
{
    // QVERIFY can only return from a void function, so a file that does not open ends the whole
    // run through qFatal instead.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// Offset of the first entropy-coded byte: just past the header of the first start-of-scan segment.
qsizetype firstScanData(const QByteArray &jpeg)
{
    const qsizetype sos = jpeg.indexOf("\xff\xda");
    // indexOf gives -1 when there is no such marker, and the offsets below would then be
    // meaningless.
    Q_ASSERT(sos > 0);
    // The segment's length is big-endian and counts its own two bytes but not the marker. With the
    // marker at 600 and length bytes 00 0c, the scan data starts at 600 + 2 + 12 = 614. The casts
    // keep bytes above 0x7f from turning negative where char is signed.
    return sos + 2 + (uchar(jpeg[sos + 2]) << 8 | uchar(jpeg[sos + 3]));
}

// A progressive grey picture of the size with this many scans: the DC scan, then for each of the 63 AC coefficients
// a first scan that leaves out its lowest bits and one refinement scan per bit left out.
QByteArray progressiveWithScans(QSize size, int bitsLeftOut)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The standard error manager prints a message and exits the process on an error, so no failure
    // path is needed below. It has to be set before jpeg_create_compress, which already reports
    // through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long bufferSize = 0;
    // Given a null buffer, libjpeg allocates one with malloc and replaces it as the data grows.
    // The pointer and size are final only after jpeg_finish_compress, and jpeg_destroy_compress
    // leaves freeing the buffer to the caller.
    jpeg_mem_dest(&info, &buffer, &bufferSize);
    info.image_width = JDIMENSION(size.width());
    info.image_height = JDIMENSION(size.height());
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    // This picks defaults from in_color_space and clears the scan script, so the colour space must
    // be set before it and the script after it.
    jpeg_set_defaults(&info);
    std::vector<jpeg_scan_info> scans;
    // After the component count and indexes come the first and last coefficient, then the bit
    // position reached by the earlier scan and the one this scan reaches.
    scans.push_back({1, {0}, 0, 0, 0, 0});
    for (int k = 1; k < 64; ++k) {
        // With bitsLeftOut 2, coefficient k is sent down to bit 2, then refined from 2 to 1 and
        // from 1 to 0: three scans. The total is 1 + 63 * (1 + bitsLeftOut).
        scans.push_back({1, {0}, k, k, 0, bitsLeftOut});
        for (int bit = bitsLeftOut; bit > 0; --bit)
            scans.push_back({1, {0}, k, k, bit, bit - 1});
    }
    // libjpeg keeps only this pointer, so the vector must not grow from here on and must outlive
    // the compression.
    info.scan_info = scans.data();
    info.num_scans = int(scans.size());
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(size.width()));
    while (info.next_scanline < info.image_height) {
        // The samples rise by 7 across and 3 down and wrap at 256: x = 40 in row 0 gives 280 &
        // 0xff = 24.
        for (int x = 0; x < size.width(); ++x)
            row[size_t(x)] = JSAMPLE((x * 7 + int(info.next_scanline) * 3) & 0xff);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(bufferSize));
    std::free(buffer);
    return bytes;
}

} // namespace

class TestJPEGImage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void decodesLikeDjpeg_data();
    void decodesLikeDjpeg();
    void rejectsBadStreams_data();
    void rejectsBadStreams();
    void boundsScansByPictureSize_data();
    void boundsScansByPictureSize();
    void drawsIntoDestination_data();
    void drawsIntoDestination();
    void loadsThroughPictureByExtension_data();
    void loadsThroughPictureByExtension();
    void failedLoadsLeavePictureAsItWas();
};

void TestJPEGImage::initTestCase()
{
    RegisterJPEGGraphic();
}

void TestJPEGImage::decodesLikeDjpeg_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("board photograph") << QStringLiteral(SOURCE_DIR "/resources/board.jpg");
    QTest::newRow("progressive 4:2:0") << fixturePath(QStringLiteral("progressive.jpg"));
    QTest::newRow("baseline 4:2:2") << fixturePath(QStringLiteral("baseline.jpg"));
    QTest::newRow("baseline grayscale") << fixturePath(QStringLiteral("grayscale.jpg"));
    QTest::newRow("Adobe CMYK") << fixturePath(QStringLiteral("cmyk.jpg"));
}

void TestJPEGImage::decodesLikeDjpeg()
{
    QFETCH(QString, path);
    if (!QFile::exists(path))
        QSKIP("picture not there yet");
    if (!QFile::exists(djpegPath))
        QSKIP("djpeg is not installed");

    QProcess djpeg;
    djpeg.start(djpegPath, {QStringLiteral("-ppm"), path});
    QVERIFY(djpeg.waitForFinished(30000));
    QCOMPARE(djpeg.exitCode(), 0);
    QVERIFY2(djpeg.readAllStandardError().isEmpty(), "djpeg warned, the reference itself is damaged");
    QImage reference;
    QVERIFY(reference.loadFromData(djpeg.readAllStandardOutput()));
    reference = reference.convertToFormat(QImage::Format_RGB32);

    TJPEGImage graphic;
    graphic.LoadFromBytes(readFile(path));
    const QImage &image = graphic.Image();
    QCOMPARE(image.format(), QImage::Format_RGB32);
    // The loop below indexes both images by this one's size, so a mismatch has to stop the test
    // here.
    QCOMPARE(image.size(), reference.size());
    QCOMPARE(graphic.Width(), reference.width());
    QCOMPARE(graphic.Height(), reference.height());
    // Raw words, not pixel(): the unused top byte of RGB32 must be 0xff as well.
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        const auto *expected = reinterpret_cast<const QRgb *>(reference.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] != expected[x])
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, djpeg gives %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(row[x], 8, 16, QLatin1Char('0'))
                                     .arg(expected[x], 8, 16, QLatin1Char('0'))));
        }
    }
}

void TestJPEGImage::rejectsBadStreams_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    const QByteArray baseline = readFile(fixturePath(QStringLiteral("baseline.jpg")));
    const QByteArray progressive = readFile(fixturePath(QStringLiteral("progressive.jpg")));
    const qsizetype baselineData = firstScanData(baseline);
    const qsizetype progressiveData = firstScanData(progressive);

    // Sixteen one bits are no code in any JPEG Huffman table, so this is reported wherever it lands.
    QByteArray corrupt = baseline;
    // In entropy-coded data ff 00 stands for a plain ff byte, so these eight bytes hold 32 one
    // bits and no marker. They overwrite the middle of the scan data. The length is passed because
    // the literal contains zero bytes.
    corrupt.replace((baselineData + baseline.size()) / 2, 8, QByteArray("\xff\x00\xff\x00\xff\x00\xff\x00", 8));

    QTest::newRow("empty") << QByteArray() << QStringLiteral("empty");
    QTest::newRow("garbage") << QByteArray("GIF89a, or anything else that is no JPEG") << QStringLiteral("Not a JPEG");
    QTest::newRow("start of image only") << baseline.left(2) << QStringLiteral("Premature end of JPEG file");
    QTest::newRow("truncated in the header")
        << baseline.left(baselineData / 2) << QStringLiteral("Premature end of JPEG file");
    QTest::newRow("baseline truncated in the data")
        << baseline.left((baselineData + baseline.size()) / 2) << QStringLiteral("Premature end of JPEG file");
    QTest::newRow("progressive truncated in the data")
        << progressive.left((progressiveData + progressive.size()) / 2) << QStringLiteral("Premature end of JPEG file");
    QTest::newRow("corrupt entropy data") << corrupt << QStringLiteral("Corrupt JPEG data");
    QTest::newRow("wider than allowed") << withClaimedSize(baseline, TJPEGImage::MaxSide + 1, 8)
                                        << QStringLiteral("too large");
    QTest::newRow("too many pixels") << withClaimedSize(progressive, 12000, 12000) << QStringLiteral("too large");
    // Decoding these would take seconds and a gigabyte.
    QTest::newRow("100 million pixels") << withClaimedSize(progressive, 10000, 10000)
                                        << QStringLiteral("a picture of 10000 x 10000 pixels is too large: a picture "
                                                          "may have at most 32 million pixels");
    // 16384 * 6103 is 99,991,552 pixels, just under 100 million but still far over the limit of 32
    // million.
    QTest::newRow("16384 x 6103 pixels") << withClaimedSize(baseline, 16384, 6103)
                                         << QStringLiteral("a picture of 16384 x 6103 pixels is too large");
}

// Every scan is a pass over the whole picture: a small one may have hundreds, the largest some sixty.
void TestJPEGImage::boundsScansByPictureSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("bitsLeftOut");
    QTest::addColumn<QString>("reason");
    // 1 + 63 * 3 = 190 scans are within the limit for a small picture, so the reason stays empty
    // and the load must succeed.
    QTest::newRow("190 scans of 400 x 300") << QSize(400, 300) << 2 << QString();
    QTest::newRow("505 scans of 400 x 300") << QSize(400, 300) << 7 << QStringLiteral("JPEG: more than 500 scans");
    // This is the script of the first row, but with 12 million pixels instead of 120,000 the limit
    // drops to 170 scans.
    QTest::newRow("190 scans of 4000 x 3000")
        << QSize(4000, 3000) << 2 << QStringLiteral("JPEG: more than 170 scans for a picture of its size");
}

void TestJPEGImage::boundsScansByPictureSize()
{
    QFETCH(QSize, size);
    QFETCH(int, bitsLeftOut);
    QFETCH(QString, reason);
    TJPEGImage graphic;
    try {
        graphic.LoadFromBytes(progressiveWithScans(size, bitsLeftOut));
        QVERIFY2(reason.isEmpty(), "the picture was taken");
        QCOMPARE(QSize(graphic.Width(), graphic.Height()), size);
    } catch (const EInvalidGraphic &error) {
        QVERIFY2(!reason.isEmpty() && error.Message().startsWith(reason), qPrintable(error.Message()));
        QVERIFY(graphic.Empty());
    }
}

void TestJPEGImage::rejectsBadStreams()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);

    TJPEGImage graphic;
    // A good picture is loaded first, so that the Empty check at the end proves that a failed load
    // drops the old image.
    graphic.LoadFromBytes(readFile(fixturePath(QStringLiteral("progressive.jpg"))));
    QVERIFY(!graphic.Empty());
    try {
        graphic.LoadFromBytes(bytes);
        QFAIL("the bad stream was accepted");
    } catch (const EInvalidGraphic &error) {
        QVERIFY2(error.Message().startsWith(QStringLiteral("JPEG: ")) && error.Message().contains(reason),
                 qPrintable(error.Message()));
    }
    QVERIFY(graphic.Empty());
    QVERIFY(graphic.Image().isNull());
}

void TestJPEGImage::drawsIntoDestination_data()
{
    QTest::addColumn<int>("scale");
    QTest::newRow("natural size") << 1;
    QTest::newRow("stretched") << 2;
}

void TestJPEGImage::drawsIntoDestination()
{
    QFETCH(int, scale);
    TJPEGImage graphic;
    graphic.LoadFromBytes(readFile(fixturePath(QStringLiteral("progressive.jpg"))));
    const QImage &source = graphic.Image();
    const QRect destination(7, 5, source.width() * scale, source.height() * scale);
    const QRgb background = qRgb(1, 2, 3);

    // With a width of 45 and scale 2 the destination spans columns 7 to 96, as right() is the last
    // column inside it, and the target is 100 wide. That leaves a margin on all sides where
    // overdrawing can show.
    QImage target(destination.right() + 4, destination.bottom() + 4, QImage::Format_RGB32);
    target.fill(background);
    {
        // The inner scope ends the painter before the target's pixels are read.
        QPainter painter(&target);
        graphic.Draw(painter, destination);
    }

    // Without smooth transformation an exact multiple samples the nearest source pixel.
    for (int y = destination.top(); y <= destination.bottom(); ++y) {
        for (int x = destination.left(); x <= destination.right(); ++x) {
            // At scale 2 the integer division maps target columns 7 and 8 to source column 0, and
            // 9 and 10 to source column 1.
            const QRgb expected = source.pixel((x - destination.left()) / scale, (y - destination.top()) / scale);
            if (target.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("target pixel (%1, %2) is wrong").arg(x).arg(y)));
        }
    }
    QCOMPARE(target.pixel(destination.left() - 1, destination.top() - 1), background);
    QCOMPARE(target.pixel(destination.right() + 1, destination.bottom() + 1), background);
}

void TestJPEGImage::loadsThroughPictureByExtension_data()
{
    QTest::addColumn<QString>("extension");
    QTest::newRow("jpg") << QStringLiteral("jpg");
    QTest::newRow("JPEG") << QStringLiteral("JPEG");
    QTest::newRow("Jpeg") << QStringLiteral("Jpeg");
}

void TestJPEGImage::loadsThroughPictureByExtension()
{
    QFETCH(QString, extension);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("photo.") + extension);
    QVERIFY(QFile::copy(fixturePath(QStringLiteral("baseline.jpg")), path));

    TPicture picture;
    picture.LoadFromFile(path);
    // The cast gives null if TPicture chose another graphic class.
    const auto *graphic = dynamic_cast<const TJPEGImage *>(picture.Graphic());
    QVERIFY(graphic);
    QCOMPARE(picture.Width(), 45);
    QCOMPARE(picture.Height(), 35);
    QCOMPARE(graphic->Image().size(), QSize(45, 35));
}

void TestJPEGImage::failedLoadsLeavePictureAsItWas()
{
    const QByteArray good = readFile(fixturePath(QStringLiteral("progressive.jpg")));
    TPicture picture;
    picture.LoadFromBytes(good, QStringLiteral("jpg"));
    const TGraphic *before = picture.Graphic();

    // The three loads fail on an unknown extension, on none at all, and on half the data under a
    // known one. Unlike TJPEGImage, which is empty after a failed load, TPicture must still hold
    // the very same graphic object.
    QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, picture.LoadFromBytes(good, QStringLiteral("jpgx")));
    QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, picture.LoadFromBytes(good, QString()));
    QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, picture.LoadFromBytes(good.left(good.size() / 2), QStringLiteral("jpg")));
    QCOMPARE(picture.Graphic(), before);
    QCOMPARE(picture.Width(), 45);
}

QTEST_MAIN(TestJPEGImage)
#include "tst_jpegimage.moc"
