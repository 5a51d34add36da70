// Times our JPEG decoding of the board photograph against libjpeg-turbo's own djpeg.
//
//   bench_jpeg [picture.jpg [runs]]
//
// Without a file it uses the photograph compiled into the program. djpeg is run from one shell loop; the
// same loop over a 1x1 JPEG measures process start-up, which is subtracted.

#include "platform/JPEGImage.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_jpeg: cannot read %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        std::exit(2);
    }
    return file.readAll();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A 1x1 grayscale baseline JPEG: the least work djpeg can be given.
QByteArray tinyJpeg()
{
    QByteArray jpeg("\xff\xd8\xff\xdb\x00\x43\x00", 7);
    jpeg += QByteArray(64, '\x01');
    jpeg += QByteArray("\xff\xc0\x00\x0b\x08\x00\x01\x00\x01\x01\x01\x11\x00", 13);
    jpeg += QByteArray("\xff\xc4\x00\x14\x00\x01", 6) + QByteArray(15, '\0') + QByteArray("\x07", 1);
    jpeg += QByteArray("\xff\xc4\x00\x14\x10\x01", 6) + QByteArray(16, '\0');
    jpeg += QByteArray("\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00\x11\x7f\xff\xd9", 14);
    return jpeg;
}

// Milliseconds for `runs` djpeg runs on `path`, or a negative value when djpeg failed.
double timeDjpeg(const QString &djpeg, const QString &path, int runs)
{
    const QString loop = QStringLiteral("i=0; while [ $i -lt %1 ]; do \"$0\" -outfile /dev/null \"$1\" || exit 1; "
                                        "i=$((i + 1)); done")
                             .arg(runs);
    QProcess shell;
    QElapsedTimer timer;
    timer.start();
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), loop, djpeg, path});
    if (!shell.waitForFinished(120000) || shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(":/board.jpg");
    const int runs = argc > 2 ? std::atoi(argv[2]) : 200;
    if (runs <= 0) {
        std::fprintf(stderr, "usage: bench_jpeg [picture.jpg [runs]]\n");
        return 2;
    }
    const QByteArray bytes = readFile(path);

    TJPEGImage image;
    try {
        image.LoadFromBytes(bytes);
    } catch (const EInvalidGraphic &error) {
        std::fprintf(stderr, "bench_jpeg: %s: %s\n", qPrintable(path), error.what());
        return 1;
    }

    std::printf("picture:      %s, %d x %d, %lld bytes, %d runs\n", qPrintable(path), image.Width(), image.Height(),
                static_cast<long long>(bytes.size()), runs);

    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    // djpeg needs real files; a resource or any other path is copied next to the 1x1 JPEG.
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("picture.jpg"));
    const QString tiny = dir.filePath(QStringLiteral("tiny.jpg"));
    if (!dir.isValid() || !writeFile(picture, bytes) || !writeFile(tiny, tinyJpeg())) {
        std::fprintf(stderr, "bench_jpeg: cannot write temporary files\n");
        return 2;
    }

    // The runs are split into rounds that alternate between the contenders, and each keeps its fastest
    // round: on a busy machine that is the figure least disturbed by other work.
    constexpr int rounds = 5;
    const int perRound = std::max(1, runs / rounds);
    double ours = std::numeric_limits<double>::max();
    double startup = std::numeric_limits<double>::max();
    double total = std::numeric_limits<double>::max();
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int run = 0; run < perRound; ++run)
            image.LoadFromBytes(bytes);
        ours = std::min(ours, timer.nsecsElapsed() / 1e6 / perRound);
        if (djpeg.isEmpty())
            continue;
        const double tinyTime = timeDjpeg(djpeg, tiny, perRound);
        const double pictureTime = timeDjpeg(djpeg, picture, perRound);
        if (tinyTime < 0 || pictureTime < 0) {
            std::fprintf(stderr, "bench_jpeg: djpeg failed\n");
            return 1;
        }
        startup = std::min(startup, tinyTime / perRound);
        total = std::min(total, pictureTime / perRound);
    }

    std::printf("TJPEGImage:   %.3f ms per decode\n", ours);
    if (djpeg.isEmpty()) {
        std::printf("djpeg:        not installed, no comparison\n");
        return 0;
    }
    const double theirs = total - startup;
    std::printf("djpeg:        %.3f ms per decode (%.3f ms per run less %.3f ms start-up on a 1x1 JPEG)\n", theirs,
                total, startup);
    if (theirs > 0)
        std::printf("ratio:        %.2f (TJPEGImage / djpeg)\n", ours / theirs);
    else
        std::printf("ratio:        djpeg's decode time is lost in its start-up, no ratio\n");
    return 0;
}
