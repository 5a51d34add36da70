#include "platform/JPEGImage.h"

#include "platform/Picture.h"

#include <QPainter>
#include <QSysInfo>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace {

// Each scan of a progressive photograph is a pass over its coefficients, so scans are bounded by the work they make
// all together: at most 64 passes over the largest picture allowed, and never more than 500 scans, the count
// libjpeg-turbo's own tools call unreasonable. A normal progressive photograph has about ten; thousands of tiny
// scans are a way to make the decoder loop over a huge coefficient buffer for seconds.
constexpr int MaxScans = 500;
constexpr qint64 MaxScanPixels = 64 * TGraphic::MaxPixels;
// Enough for the coefficient buffers of the largest picture we accept; beyond it libjpeg fails cleanly
// because it has no backing store.
constexpr long MaxDecoderMemory = 1024L * 1024 * 1024;

// How the decoded rows still have to be turned into QImage pixels.
enum class RowFix
{
    None,
    Cmyk,
    Rgb,
    Gray,
};

// libjpeg is C: its error handlers must not throw through it and must not return either. They copy the
// message here and longjmp back to the helper that called into libjpeg.
struct Decoder
{
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    std::jmp_buf abort;
    char message[JMSG_LENGTH_MAX];
    // How many scans this picture may have, set once its size is known.
    int maxScans = MaxScans;
};

Decoder &decoderOf(j_common_ptr info)
{
    return *static_cast<Decoder *>(info->client_data);
}

[[noreturn]] void abortDecode(j_common_ptr info)
{
    Decoder &decoder = decoderOf(info);
    (*info->err->format_message)(info, decoder.message);
    std::longjmp(decoder.abort, 1);
}

// Warnings mean the data is damaged; going on would draw a half grey photograph.
void onMessage(j_common_ptr info, int level)
{
    if (level < 0)
        abortDecode(info);
}

void onProgress(j_common_ptr info)
{
    if (!info->is_decompressor)
        return;
    Decoder &decoder = decoderOf(info);
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > decoder.maxScans) {
        std::snprintf(decoder.message, sizeof decoder.message, "more than %d scans for a picture of its size",
                      decoder.maxScans);
        std::longjmp(decoder.abort, 1);
    }
}

// The helpers below are the only frames a longjmp crosses besides libjpeg's own, so they hold nothing
// with a destructor. Each returns false with decoder.message set when libjpeg gave up.

bool createDecoder(Decoder &decoder)
{
    if (setjmp(decoder.abort))
        return false;
    jpeg_create_decompress(&decoder.info);
    return true;
}

bool readHeader(Decoder &decoder, const unsigned char *data, unsigned long size)
{
    if (setjmp(decoder.abort))
        return false;
    jpeg_mem_src(&decoder.info, data, size);
    jpeg_read_header(&decoder.info, TRUE);
    return true;
}

bool decodeRows(Decoder &decoder, JSAMPROW *rows)
{
    if (setjmp(decoder.abort))
        return false;
    jpeg_start_decompress(&decoder.info);
    while (decoder.info.output_scanline < decoder.info.output_height) {
        const JDIMENSION done = decoder.info.output_scanline;
        if (jpeg_read_scanlines(&decoder.info, rows + done, decoder.info.output_height - done) == 0) {
            // Only a suspending data source returns no rows, and ours never suspends; never spin.
            std::snprintf(decoder.message, sizeof decoder.message, "decoder stopped at row %u", done);
            return false;
        }
    }
    jpeg_finish_decompress(&decoder.info);
    return true;
}

[[noreturn]] void fail(const QString &what)
{
    throw EInvalidGraphic(QStringLiteral("JPEG: ") + what);
}

[[noreturn]] void fail(const Decoder &decoder)
{
    fail(QString::fromLatin1(decoder.message));
}

// A decoder with its header read: the libjpeg state is destroyed on every way out, and whatever libjpeg reports
// becomes EInvalidGraphic.
struct HeaderDecoder
{
    Decoder decoder{};

    explicit HeaderDecoder(const QByteArray &bytes)
    {
        if (bytes.isEmpty())
            fail(QStringLiteral("empty data"));
        decoder.info.err = jpeg_std_error(&decoder.errors);
        decoder.errors.error_exit = abortDecode;
        decoder.errors.emit_message = onMessage;
        decoder.info.client_data = &decoder;
        // A zeroed, never created struct is fine to destroy too.
        if (!createDecoder(decoder)) {
            jpeg_destroy_decompress(&decoder.info);
            fail(decoder);
        }
        decoder.info.mem->max_memory_to_use = MaxDecoderMemory;
        decoder.progress.progress_monitor = onProgress;
        decoder.info.progress = &decoder.progress;
        if (!readHeader(decoder, reinterpret_cast<const unsigned char *>(bytes.constData()),
                        static_cast<unsigned long>(bytes.size()))) {
            jpeg_destroy_decompress(&decoder.info);
            fail(decoder);
        }
    }
    ~HeaderDecoder() { jpeg_destroy_decompress(&decoder.info); }
    HeaderDecoder(const HeaderDecoder &) = delete;
    HeaderDecoder &operator=(const HeaderDecoder &) = delete;

    QSize size() const { return QSize(int(decoder.info.image_width), int(decoder.info.image_height)); }
};

// Turns the decoded bytes of one row, which sit at the start of the row, into RGB32 pixels. Walks
// backwards where a pixel grows so nothing is overwritten before it is read.
void fixRow(uchar *row, int width, RowFix fix)
{
    auto *pixels = reinterpret_cast<QRgb *>(row);
    switch (fix) {
    case RowFix::None:
        break;
    case RowFix::Cmyk:
        // CMYK JPEGs come from Adobe programs, which store the inks inverted (255 means none). No colour
        // profile is applied; this is the same naive conversion djpeg makes.
        for (int x = 0; x < width; ++x) {
            const uchar *cmyk = row + 4 * x;
            const int k = cmyk[3];
            pixels[x] = qRgb((cmyk[0] * k + 127) / 255, (cmyk[1] * k + 127) / 255, (cmyk[2] * k + 127) / 255);
        }
        break;
    case RowFix::Rgb:
        for (int x = width - 1; x >= 0; --x)
            pixels[x] = qRgb(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
        break;
    case RowFix::Gray:
        for (int x = width - 1; x >= 0; --x)
            pixels[x] = qRgb(row[x], row[x], row[x]);
        break;
    }
}

} // namespace

QSize TJPEGImage::HeaderSize(const QByteArray &bytes) const
{
    return HeaderDecoder(bytes).size();
}

void TJPEGImage::LoadFromBytes(const QByteArray &bytes)
{
    image_ = QImage();
    SetDoubleResolution(nullptr);

    HeaderDecoder header(bytes);
    Decoder &decoder = header.decoder;
    const int width = header.size().width();
    const int height = header.size().height();
    if (width > MaxSide || height > MaxSide)
        fail(QStringLiteral("picture of %1 x %2 pixels is too large").arg(width).arg(height));
    CheckPixelCount(header.size(), QStringLiteral("JPEG"));
    decoder.maxScans = int(std::min<qint64>(MaxScans, MaxScanPixels / std::max<qint64>(1, qint64(width) * height)));

    RowFix fix = RowFix::None;
    if (decoder.info.jpeg_color_space == JCS_CMYK || decoder.info.jpeg_color_space == JCS_YCCK) {
        decoder.info.out_color_space = JCS_CMYK;
        fix = RowFix::Cmyk;
    } else {
#ifdef JCS_EXTENSIONS
        // The alpha variants promise 0xff in the fourth byte, which RGB32 requires.
        decoder.info.out_color_space = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB;
#else
        if (decoder.info.jpeg_color_space == JCS_GRAYSCALE) {
            decoder.info.out_color_space = JCS_GRAYSCALE;
            fix = RowFix::Gray;
        } else {
            decoder.info.out_color_space = JCS_RGB;
            fix = RowFix::Rgb;
        }
#endif
    }

    // Every output format above fits in the four bytes per pixel of the final image, so libjpeg writes
    // straight into it.
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        fail(QStringLiteral("not enough memory for %1 x %2 pixels").arg(width).arg(height));
    std::vector<JSAMPROW> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] = image.scanLine(y);

    if (!decodeRows(decoder, rows.data()))
        fail(decoder);
    if (fix != RowFix::None) {
        for (int y = 0; y < height; ++y)
            fixRow(image.scanLine(y), width, fix);
    }
    image_ = std::move(image);
}

void TJPEGImage::Draw(QPainter &painter, const QRect &destination) const
{
    if (image_.isNull() || destination.isEmpty())
        return;
    if (const auto *sharper = static_cast<const TJPEGImage *>(DoubleResolutionFor(painter, destination))) {
        DrawDoubleResolution(painter, destination, sharper->image_);
        return;
    }
    if (destination.size() == image_.size())
        painter.drawImage(destination.topLeft(), image_);
    else
        painter.drawImage(destination, image_);
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const
{
    return std::make_unique<TJPEGImage>(*this);
}

void RegisterJPEGGraphic()
{
    const auto factory = [] { return std::make_unique<TJPEGImage>(); };
    TPicture::RegisterFileFormat(QStringLiteral("jpg"), QStringLiteral("JPEG Image File"), factory);
    TPicture::RegisterFileFormat(QStringLiteral("jpeg"), QStringLiteral("JPEG Image File"), factory);
}
