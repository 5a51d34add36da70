// Feeds arbitrary bytes to the JPEG and bitmap loaders: they must either load a sane picture or throw
// EInvalidGraphic and stay empty, never crash, hang or read out of bounds.

#include "platform/Bitmap.h"
#include "platform/JPEGImage.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>
#include <typeinfo>

namespace {

// libjpeg and Qt are built without coverage instrumentation, so the fuzzer cannot see how far into them an
// input got. A counter per distinct outcome (each error message, each kind of success) gives it that signal.
__attribute__((section("__libfuzzer_extra_counters"))) uint8_t outcomes[4096];

void count(QString outcome)
{
    // Byte counts and offsets in the messages would make every input look new.
    static const QRegularExpression numbers(QStringLiteral("0x[0-9a-f]+|[0-9]+"));
    uint8_t &counter = outcomes[qHash(outcome.remove(numbers)) % sizeof outcomes];
    if (counter < 255)
        ++counter;
}

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

template <typename Graphic> void load(const QByteArray &bytes, bool mayHaveAlpha)
{
    Graphic graphic;
    try {
        graphic.LoadFromBytes(bytes);
    } catch (const EInvalidGraphic &error) {
        count(error.Message());
        check(graphic.Empty() && graphic.Image().isNull());
        return;
    }
    check(!graphic.Empty() && graphic.Image().size() == QSize(graphic.Width(), graphic.Height()));
    // What the header claims, read without decoding, is what was decoded.
    check(graphic.HeaderSize(bytes) == graphic.Image().size());
    const QImage::Format format = graphic.Image().format();
    check(format == QImage::Format_RGB32 || (mayHaveAlpha && format == QImage::Format_ARGB32));
    count(QStringLiteral("loaded %1 %2").arg(typeid(Graphic).name()).arg(format));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // No copy: an overread then runs off the fuzzer's own exactly sized buffer, where ASan sees it.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    load<TJPEGImage>(bytes, false);
    load<TBitmap>(bytes, true);
    return 0;
}
