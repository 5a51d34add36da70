// Feeds arbitrary bytes to the rich-text reader: it must either fill the document with text that the document
// can lay out, or throw ERichTextError and leave the document as it was; never crash, hang or read out of bounds.

#include "platform/RichText.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// What the reader promises about the text it shows: whole surrogate pairs, no control characters but tab, and
// none of the characters the document reserves for its frames.
bool isSoundText(const QString &text)
{
    for (qsizetype index = 0; index < text.size(); ++index) {
        const char16_t unit = text[index].unicode();
        if (QChar::isHighSurrogate(unit)) {
            if (++index == text.size() || !QChar::isLowSurrogate(text[index].unicode()))
                return false;
        } else if (QChar::isLowSurrogate(unit) || (unit < 0x20 && unit != u'\t') || unit == 0xfdd0 || unit == 0xfdd1) {
            return false;
        }
    }
    return true;
}

} // namespace

// Fontconfig keeps its caches until exit; our own leaks must still show.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The document needs fonts, and fonts need a GUI application; offscreen needs no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz_richtext";
    static char *argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // No copy: an overread then runs off the fuzzer's own exactly sized buffer, where ASan sees it.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString before = QStringLiteral("before");
    QTextDocument document(before);
    try {
        ReadRichText(bytes, document);
    } catch (const ERichTextError &error) {
        check(error.Offset() >= 0 && error.Offset() <= bytes.size() && !error.Fault().isEmpty());
        check(document.toRawText() == before);
        return 0;
    }
    const QString text = document.toRawText();
    // Every character shown and every paragraph break stands for at least one byte of input.
    check(text.size() <= bytes.size());
    check(isSoundText(text.split(QChar::ParagraphSeparator).join(QString())));
    // The help window lays the text out at its width.
    document.setTextWidth(305);
    check(document.size().height() > 0);
    return 0;
}
