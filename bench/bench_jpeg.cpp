// Times our JPEG decoding of the board photograph against libjpeg-turbo's own tjbench, each decoding over and over
// in one warm process.
//
//   bench_jpeg [picture.jpg [runs]]
//
// Without a file it uses the photograph compiled into the program. tjbench decodes the same file into the same
// four bytes a pixel (BGRX, as an RGB32 QImage lies in memory on this machine) for a set time after a warm-up, and
// reports decodes per second.

#include "platform/JPEGImage.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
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

// Milliseconds per decode of `path` by tjbench, decoding for about `seconds` after a short warm-up, or a negative
// value when tjbench failed or said nothing this program understands.
double timeTjbench(const QString &tjbench, const QString &path, double seconds)
{
    QProcess process;
    process.setWorkingDirectory(QFileInfo(path).absolutePath());
    process.start(tjbench, {path, QStringLiteral("-bgrx"), QStringLiteral("-nowrite"), QStringLiteral("-warmup"),
                            QStringLiteral("0.1"), QStringLiteral("-benchtime"), QString::number(seconds)});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    // "Decompress    --> Frame rate:         131.922563 fps"
    static const QRegularExpression frameRate(QStringLiteral(R"(Decompress\s+-->\s+Frame rate:\s+([0-9.]+) fps)"));
    const QRegularExpressionMatch match = frameRate.match(QString::fromLocal8Bit(process.readAllStandardOutput()));
    const double perSecond = match.hasMatch() ? match.captured(1).toDouble() : 0;
    return perSecond > 0 ? 1000 / perSecond : -1;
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

    const QString tjbench = QStandardPaths::findExecutable(QStringLiteral("tjbench"));
    // tjbench reads real files; a resource or any other path is copied to one.
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("picture.jpg"));
    if (!dir.isValid() || !writeFile(picture, bytes)) {
        std::fprintf(stderr, "bench_jpeg: cannot write a temporary file\n");
        return 2;
    }

    // The runs are split into rounds that alternate between the contenders, tjbench decoding about as long as we
    // did, and each keeps its fastest round: on a busy machine that is the figure least disturbed by other work.
    constexpr int rounds = 5;
    const int perRound = std::max(1, runs / rounds);
    double ours = std::numeric_limits<double>::max();
    double theirs = std::numeric_limits<double>::max();
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int run = 0; run < perRound; ++run)
            image.LoadFromBytes(bytes);
        const double roundSeconds = timer.nsecsElapsed() / 1e9;
        ours = std::min(ours, roundSeconds * 1000 / perRound);
        if (tjbench.isEmpty())
            continue;
        const double tjbenchTime = timeTjbench(tjbench, picture, std::max(0.05, roundSeconds));
        if (tjbenchTime < 0) {
            std::fprintf(stderr, "bench_jpeg: tjbench failed\n");
            return 1;
        }
        theirs = std::min(theirs, tjbenchTime);
    }

    std::printf("TJPEGImage:   %.3f ms per decode\n", ours);
    if (tjbench.isEmpty()) {
        std::printf("tjbench:      not installed, no comparison\n");
        return 0;
    }
    std::printf("tjbench:      %.3f ms per decode (libjpeg-turbo's TurboJPEG, one warm process)\n", theirs);
    std::printf("ratio:        %.2f (TJPEGImage / tjbench)\n", ours / theirs);
    return 0;
}
