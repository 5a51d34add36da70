// Dense screens: at a device pixel ratio of 2 (QT_SCALE_FACTOR, set before the application starts) the pictures are
// drawn from their renderings at twice the resolution, one picture pixel to one device pixel, and each ring is worked
// out per device pixel from what lies beneath it at that resolution, while every size and place stays logical. At
// ratio 1 the ordinary pictures are drawn as they always were. A picture at twice the resolution that does not fit
// its ordinary one is refused with a message that names it, from its header before it is decoded. A picture file that
// is no regular file (a FIFO, a device) or is larger than any picture needs is refused before it is read.
#include "app/MainForm.h"
#include "controls/BoardHighlight.h"
#include "controls/BoardImage.h"
#include "controls/SetupCtrls.h"
#include "platform/Bitmap.h"
#include "platform/JPEGImage.h"
#include "platform/Picture.h"
#include "support/JPEGFixtures.h"
#include "support/RingBitmaps.h"
#include "support/TestWaits.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The device pixel ratio this whole run has: the screen's, as QT_SCALE_FACTOR sets it.
constexpr qreal Ratio = 2;

const QImage &imageOf(const TGraphic *graphic)
{
    if (const auto *jpeg = dynamic_cast<const TJPEGImage *>(graphic))
        return jpeg->Image();
    return static_cast<const TBitmap *>(graphic)->Image();
}

// The graphic drawn at its own size onto a device of that ratio, as a widget's paint draws it.
QImage drawnAt(const TGraphic &graphic, qreal ratio)
{
    QImage device(QSize(graphic.Width(), graphic.Height()) * ratio, QImage::Format_RGB32);
    device.setDevicePixelRatio(ratio);
    device.fill(Qt::magenta);
    QPainter painter(&device);
    graphic.Draw(painter, QRect(0, 0, graphic.Width(), graphic.Height()));
    return device;
}

QImage rgb(QImage image)
{
    image.setDevicePixelRatio(1);
    return image.convertToFormat(QImage::Format_RGB32);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray resourceBytes(const QString &name)
{
    QFile file(QStringLiteral(":/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Outcome
{
    QString error;
    // The load was still waiting when the test gave up on it.
    bool waited = false;
};

// Loads the picture on a thread of its own, so that a load waiting for a writer on a FIFO fails the test instead of
// hanging it: once the test gives up, it opens and closes each FIFO's writing end, which ends that wait.
Outcome loadOnItsOwn(const QString &path, const QStringList &fifos)
{
    std::packaged_task<QString()> load([path] {
        TPicture picture;
        try {
            picture.LoadFromFile(path);
        } catch (const EInvalidGraphic &error) {
            return error.Message();
        }
        return QString();
    });
    std::future<QString> done = load.get_future();
    std::thread loader(std::move(load));
    Outcome outcome;
    while (done.wait_for(std::chrono::milliseconds(WaitBoundMs)) == std::future_status::timeout) {
        outcome.waited = true;
        for (const QString &fifo : fifos) {
            const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
    }
    loader.join();
    outcome.error = done.get();
    return outcome;
}

} // namespace

class TestDensity : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        RegisterSetupControls();
        QCOMPARE(qApp->devicePixelRatio(), Ratio);
    }

    // The photograph and the polarity picture keep their logical size, and are drawn from the rendering that suits
    // the device: the ordinary one at ratio 1, the one at twice the resolution pixel for pixel at 2.
    void picturesAreChosenByTheRatio_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::newRow("photograph") << "board.jpg" << QSize(600, 524);
        QTest::newRow("polarity picture") << "polarity.bmp" << QSize(112, 48);
    }

    void picturesAreChosenByTheRatio()
    {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        TPicture picture;
        picture.LoadFromFile(QStringLiteral(":/") + file);
        QCOMPARE(QSize(picture.Width(), picture.Height()), size);
        const TGraphic *sharper = picture.Graphic()->DoubleResolution();
        QVERIFY(sharper);
        QCOMPARE(QSize(sharper->Width(), sharper->Height()), size * 2);
        QCOMPARE(rgb(drawnAt(*picture.Graphic(), 1)), rgb(imageOf(picture.Graphic())));
        QCOMPARE(rgb(drawnAt(*picture.Graphic(), 2)), rgb(imageOf(sharper)));
        // Between the two the picture at twice the resolution is scaled down, every device pixel drawn.
        const QImage between = rgb(drawnAt(*picture.Graphic(), 1.5));
        QCOMPARE(between.size(), size * 1.5);
        QVERIFY(between.pixelColor(between.width() - 1, between.height() - 1) != QColor(Qt::magenta));
        // A copy of the picture keeps both.
        TPicture copy;
        copy.Assign(&picture);
        QCOMPARE(copy.Graphic()->DoubleResolution(), sharper);
    }

    void aPictureAtTwiceTheResolutionThatDoesNotFitIsRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("sharper");
        QTest::addColumn<QString>("message");
        QTest::newRow("the ordinary size") << "polarity.bmp" << resourceBytes(QStringLiteral("polarity.bmp"))
                                           << "polarity@2x.bmp: the picture at twice the resolution is 112 x 48 "
                                              "pixels, not 224 x 96";
        QTest::newRow("not a bitmap") << "polarity.bmp" << QByteArray("BM but nothing more")
                                      << "polarity@2x.bmp: BMP: not a readable Windows bitmap";
        QTest::newRow("a photograph cut short")
            << "board.jpg" << resourceBytes(QStringLiteral("board@2x.jpg")).left(4000) << "board@2x.jpg: JPEG: ";
        // Refused from its header: decoding it would take seconds and a gigabyte.
        QTest::newRow("a photograph claiming 16384 x 6103 pixels")
            << "board.jpg" << withClaimedSize(resourceBytes(QStringLiteral("board@2x.jpg")), 16384, 6103)
            << "board@2x.jpg: the picture at twice the resolution is 16384 x 6103 pixels, not 1200 x 1048";
    }

    void aPictureAtTwiceTheResolutionThatDoesNotFitIsRefused()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, sharper);
        QFETCH(QString, message);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        writeFile(folder.filePath(file), resourceBytes(file));
        writeFile(folder.filePath(QString(file).replace(u'.', QStringLiteral("@2x."))), sharper);
        TPicture picture;
        picture.LoadFromFile(QStringLiteral(":/polarity.bmp"));
        const TGraphic *before = picture.Graphic();
        try {
            picture.LoadFromFile(folder.filePath(file));
            QFAIL("the picture was taken");
        } catch (const EInvalidGraphic &error) {
            QVERIFY2(error.Message().contains(message), qPrintable(error.Message()));
        }
        QCOMPARE(picture.Graphic(), before);
    }

    // Either picture file, the ordinary one or the one at twice the resolution, must be a regular file no larger than
    // any picture needs; anything else is refused before it is read, and the picture stays as it was.
    void aPictureFileThatIsNoPictureIsRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        const QString notRegular = QStringLiteral("it is not a regular file");
        QTest::newRow("a FIFO as the polarity picture") << "polarity.bmp"
                                                        << "polarity.bmp"
                                                        << "fifo" << notRegular;
        QTest::newRow("a FIFO as the photograph at twice the resolution") << "board.jpg"
                                                                          << "board@2x.jpg"
                                                                          << "fifo" << notRegular;
        QTest::newRow("a link to /dev/zero as the photograph at twice the resolution") << "board.jpg"
                                                                                       << "board@2x.jpg"
                                                                                       << "zero" << notRegular;
        QTest::newRow("a folder as the photograph") << "board.jpg"
                                                    << "board.jpg"
                                                    << "folder" << notRegular;
        QTest::newRow("a sparse file of 3 GB as the photograph at twice the resolution")
            << "board.jpg"
            << "board@2x.jpg"
            << "sparse"
            << QStringLiteral("it is 3221225472 bytes, more than the %1 a picture file may have")
                   .arg(TGraphic::MaxFileBytes);
    }

    void aPictureFileThatIsNoPictureIsRefused()
    {
        QFETCH(QString, file);
        QFETCH(QString, planted);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString sharper = QString(file).replace(u'.', QStringLiteral("@2x."));
        for (const QString &name : {file, sharper})
            if (name != planted)
                writeFile(folder.filePath(name), resourceBytes(name));
        const QString path = folder.filePath(planted);
        const QByteArray encoded = QFile::encodeName(path);
        QStringList fifos;
        if (kind == u"fifo") {
            QCOMPARE(::mkfifo(encoded.constData(), 0600), 0);
            fifos.append(path);
        } else if (kind == u"zero") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == u"folder") {
            QVERIFY(QDir(folder.path()).mkdir(planted));
        } else {
            const int descriptor = ::open(encoded.constData(), O_WRONLY | O_CREAT, 0600);
            QVERIFY(descriptor >= 0);
            QCOMPARE(::ftruncate(descriptor, off_t(3) << 30), 0);
            ::close(descriptor);
        }

        const Outcome outcome = loadOnItsOwn(folder.filePath(file), fifos);
        QVERIFY2(!outcome.waited, "the picture's load waited for a writer on the FIFO");
        QCOMPARE(outcome.error, QStringLiteral("cannot read picture file %1: %2").arg(path, reason));
    }

    void ringDeviceSizes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("ratio 1") << QSize(55, 44) << 1.0 << QSize(55, 44);
        QTest::newRow("ratio 2") << QSize(55, 44) << 2.0 << QSize(110, 88);
        QTest::newRow("ratio 1.5, a half pixel covered") << QSize(55, 44) << 1.5 << QSize(83, 66);
        QTest::newRow("ratio 1.25") << QSize(51, 26) << 1.25 << QSize(64, 33);
        QTest::newRow("rounding error is no pixel") << QSize(10, 30) << 1.1 << QSize(11, 33);
        QTest::newRow("bounded in device pixels") << QSize(3000, 100) << 2.0 << QSize(MaxRingSize, 200);
    }

    void ringDeviceSizes()
    {
        QFETCH(QSize, size);
        QFETCH(qreal, ratio);
        QFETCH(QSize, expected);
        QCOMPARE(RingDeviceSize(size, ratio), expected);
    }

    // Every circle of the hub board: its three bitmaps are twice its size, carry the ratio, and are the ring worked
    // out on what lies beneath it at device resolution (the photograph at twice the resolution and the resting rings
    // painted before it). On the painted board each circle shows its bitmap pixel for pixel and the photograph
    // around the circles is the one at twice the resolution.
    void hubBoardRingsAreWorkedOutPerDevicePixel()
    {
        std::unique_ptr<TMainForm> form = CreateMainForm();
        form->Show();
        TBoardImage *board = form->BoardImage1;
        const QImage painted = rgb(board->grab().toImage());
        QCOMPARE(painted.size(), board->size() * Ratio);
        const QImage photograph = rgb(imageOf(board->Picture()->Graphic()->DoubleResolution()));
        QImage beneath = photograph.copy();
        QPainter painter(&beneath);
        int circles = 0;
        for (TBoardHighlight *circle : CirclesOf(board)) {
            QVERIFY(circle->FirstPaintDone());
            const QRect device(circle->pos() * Ratio, circle->size() * Ratio);
            const QImage background = beneath.copy(device);
            for (const auto &[bitmap, strength, hot] : RingBitmapsOf(circle)) {
                QCOMPARE(bitmap->size(), device.size());
                QCOMPARE(bitmap->devicePixelRatio(), Ratio);
                QImage expected = background.copy();
                RenderRing(expected, strength, circle->RingColor(), hot);
                QCOMPARE(rgb(*bitmap), expected);
            }
            painter.drawImage(device.topLeft(), rgb(circle->RestBitmap()));
            ++circles;
        }
        QVERIFY(circles > 0);
        painter.end();
        // The photograph at twice the resolution untouched around the circles, each circle its rest bitmap, the later
        // ones on top where they overlap, as the board paints them in that order.
        QCOMPARE(painted, beneath);
    }

    // The program's icon comes at twice the resolution too, from its own rendering of the drawing.
    void theIconHasItsRenderingAtTwiceTheResolution()
    {
        const QImage icon = QIcon(QStringLiteral(":/icon.png")).pixmap(QSize(32, 32)).toImage();
        QCOMPARE(icon.size(), QSize(64, 64));
        QCOMPARE(icon.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 QImage(QStringLiteral(":/icon@2x.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
};

int main(int argc, char *argv[])
{
    // The ratio is the screen's, fixed when the application starts.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    TestDensity test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_density.moc"
