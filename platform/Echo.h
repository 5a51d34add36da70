#pragma once

#include <QByteArrayView>
#include <QString>

// One character of UTF-8 text: its code point and its length in bytes; a byte that starts no valid sequence
// (overlong, a surrogate, beyond U+10FFFF, cut short) is invalid, one byte long.
struct Utf8Character
{
    char32_t code = 0;
    int length = 1;
    bool valid = false;
};

Utf8Character DecodeUtf8(QByteArrayView bytes, qsizetype at);

// How many characters of a definition a reader's error echoes.
constexpr qsizetype EchoLength = 40;

// Text from outside as a message shows it: at most length characters, then "...", with control characters
// and bytes that are not UTF-8 written as \xNN, so that a message is short, whole and plain. Only what is
// shown is read, however long the text.
QString EchoBytes(QByteArrayView bytes, qsizetype length = EchoLength);
QString Echo(const QString &text, qsizetype length = EchoLength);
