/*
 * Turns raw bytes into readable text: EchoBytes walks the input, DecodeUtf8 judges the sequence at
 * each position, and the length it returns, at least 1 even for a bad byte, moves the walk on.
 */
#include "platform/Echo.h"

// The lead byte is read before any bounds check, so at must lie inside bytes.
Utf8Character DecodeUtf8(QByteArrayView bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return uchar(bytes[i]); };
    const uchar lead = byte(at);
    if (lead < 0x80)
        return {lead, 1, true};
    int length = 0;
    char32_t code = 0;
    char32_t lowest = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1f;
        lowest = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0f;
        lowest = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07;
        lowest = 0x10000;
    } else {
        return {};
    }
    if (at + length > bytes.size())
        return {};
    for (int i = 1; i < length; ++i) {
        const uchar next = byte(at + i);
        if ((next & 0xc0) != 0x80)
            return {};
        code = code << 6 | (next & 0x3f);
    }
    // The bytes E0 9F BF give 0x7ff, below the 0x800 that three bytes must reach, so they are
    // refused as overlong.
    if (code < lowest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return {};
    return {code, length, true};
}

QString EchoBytes(QByteArrayView bytes, qsizetype length)
{
    QString shown;
    qsizetype at = 0;
    for (qsizetype count = 0; at < bytes.size(); ++count) {
        // Reached only while bytes remain, so text of exactly length characters gets no dots.
        if (count == length)
            return shown + QStringLiteral("...");
        const Utf8Character character = DecodeUtf8(bytes, at);
        const bool control = character.code < 0x20 || (character.code >= 0x7f && character.code < 0xa0);
        if (!character.valid || control) {
            // Escapes go byte by byte: U+0085 comes out as \xC2\x85.
            for (int i = 0; i < character.length; ++i)
                shown +=
                    QStringLiteral("\\x") + QString::number(uchar(bytes[at + i]), 16).rightJustified(2, u'0').toUpper();
        } else {
            shown += QString::fromUcs4(&character.code, 1);
        }
        at += character.length;
    }
    return shown;
}

QString Echo(const QString &text, qsizetype length)
{
    return EchoBytes(text.toUtf8(), length);
}
