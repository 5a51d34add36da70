#pragma once

#include <QString>

#include <stdexcept>

class QByteArray;
class QTextDocument;

// Rich text that cannot be read: the byte offset where reading stopped and what is wrong there.
class ERichTextError : public std::runtime_error
{
public:
    ERichTextError(qsizetype offset, const QString &fault);
    qsizetype Offset() const { return offset_; }
    QString Fault() const { return fault_; }
    QString Message() const { return QString::fromStdString(what()); }

private:
    qsizetype offset_;
    QString fault_;
};

// Far above what a help text needs, low enough that hostile input cannot exhaust the stack or memory.
inline constexpr qsizetype RichTextMaxBytes = 4 * 1024 * 1024;
inline constexpr int RichTextMaxDepth = 100;
inline constexpr int RichTextMaxTableEntries = 256;
inline constexpr int RichTextMaxWordLength = 32;
inline constexpr int RichTextMaxParameterDigits = 10;
// What a help window shows, with room to spare: the help text has some twenty paragraphs, thirty runs of one
// format and two thousand characters. Qt lays a paragraph out in time that grows with the square of its runs and
// of its longest stretch without a break (four million characters without a space take minutes); within these
// bounds any text is laid out in about a second.
inline constexpr int RichTextMaxParagraphs = 10000;
inline constexpr int RichTextMaxRuns = 10000;
inline constexpr int RichTextMaxCharacters = 100000;

// Replaces the document's content with the rich text, as a read-only rich edit shows it. Read: groups
// with their character format, the font and colour tables, \b \i \ul \ulnone \cf \fs \f \deff \plain,
// \par \pard \line \tab \emdash \endash, \'hh (code page 1252), \u with \uc, \bin, escaped \ \{ \}.
// Other control words are skipped; \* groups and destinations that hold no visible text are skipped whole.
//
// Throws ERichTextError, leaving the document as it was, for: input over RichTextMaxBytes or not starting
// with {\rtf; groups nested deeper than RichTextMaxDepth; an unmatched } or a group still open at the end;
// anything but white space after the final }; a control word cut off by the end, longer than
// RichTextMaxWordLength letters, with a parameter over RichTextMaxParameterDigits digits or a - without
// digits; \' without two hex digits; \u outside -32768..65535; \bin running past the end; more than
// RichTextMaxTableEntries fonts or colours; more than RichTextMaxParagraphs paragraphs, RichTextMaxRuns runs of
// one format or RichTextMaxCharacters characters of text (a line break or tab counts as one).
//
// Tolerated: \cf or \f naming no table entry (the document's default colour or font), \fs clamped to
// 1..3276 half points, colour components clamped to 0..255, a \u surrogate without its partner and the five
// bytes code page 1252 leaves undefined (both U+FFFD), control characters in the text (dropped). Text before
// any \cf, \fs or \f, and after \plain, has the document's default colour, size and font.
void ReadRichText(const QByteArray &rtf, QTextDocument &document);
