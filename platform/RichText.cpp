/*
 * Reads rich text into a QTextDocument in two stages. The reader first walks the bytes once,
 * keeping a stack of group states and collecting paragraphs, runs, fonts and colours in its own
 * structures; malformed input, or input beyond a limit, ends this stage with an ERichTextError
 * that names the byte. Only after a complete read is the document cleared and filled. Bytes,
 * escapes and control words all end in character() or appendText(), where the current group's
 * destination decides whether they become text, part of a font name or nothing.
 */
#include "platform/RichText.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QSet>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>

#include <algorithm>
#include <optional>
#include <vector>

// what() joins the offset and the fault for a log, while the two fields keep them apart for a
// caller that words its own message.
ERichTextError::ERichTextError(qsizetype offset, const QString &fault)
    : std::runtime_error(QStringLiteral("Rich text, byte %1: %2").arg(offset).arg(fault).toStdString()),
      offset_(offset), fault_(fault)
{
}

namespace {

// The upper bound for \fs, in half points: 3276 stands for 1638 points.
constexpr int MaxHalfPoints = 3276;
constexpr char16_t ReplacementCharacter = 0xfffd;

// Code page 1252 from 0x80 to 0x9f; the rest of the page is Latin-1. Zero marks the undefined bytes.
constexpr char16_t Windows1252High[32] = {
    0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017d, 0,      0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178,
};

bool isLetter(char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

bool isDigit(char byte)
{
    return byte >= '0' && byte <= '9';
}

char16_t fromWindows1252(uchar byte)
{
    if (byte < 0x80 || byte > 0x9f)
        return byte;
    // 0x85 gives index 5 and so 0x2026, the ellipsis; 0x81 meets a zero and becomes the
    // replacement character. Bytes outside this range already equal their Unicode value.
    const char16_t unit = Windows1252High[byte - 0x80];
    return unit ? unit : ReplacementCharacter;
}

// Groups that hold no text the rich edit shows, even when a writer leaves out the \* that says so.
bool isHiddenDestination(const QByteArray &word)
{
    // Control words are case-sensitive, so they are looked up as written.
    static const QSet<QByteArray> words = {
        "annotation",
        "atnauthor",
        "atnid",
        "author",
        "buptim",
        "category",
        "colorschememapping",
        "comment",
        "company",
        "creatim",
        "datastore",
        "doccomm",
        "filetbl",
        "fldinst",
        "footer",
        "footerf",
        "footerl",
        "footerr",
        "footnote",
        "ftncn",
        "ftnsep",
        "ftnsepc",
        "generator",
        "header",
        "headerf",
        "headerl",
        "headerr",
        "info",
        "keywords",
        "latentstyles",
        "listoverridetable",
        "listtable",
        "object",
        "operator",
        "pict",
        "printim",
        "private",
        "revtbl",
        "revtim",
        "rsidtbl",
        "rxe",
        "stylesheet",
        "subject",
        "tc",
        "themedata",
        "title",
        "txe",
        "xe",
        "xmlnstbl",
    };
    return words.contains(word);
}

// The format that applies to the next character. Comparing two of these decides whether text joins
// the last run, so a new field must take part in the comparison.
struct CharacterState
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    qint64 font = -1;   // -1: the \deff font
    qint64 colour = -1; // -1: the document's default colour
    int halfPoints = 0; // 0: the document's default size

    bool operator==(const CharacterState &) const = default;
};

enum class Destination
{
    Text,
    FontTable,
    ColourTable,
    Hidden
};

// All that a { saves and its } brings back. A change of format, destination or fallback length
// therefore ends with the group it was made in.
struct GroupState
{
    CharacterState characters;
    Destination destination = Destination::Text;
    qint64 fallbackLength = 1; // \uc: characters that stand in for each \u
};

struct Run
{
    CharacterState characters;
    QString text;
};

struct Paragraph
{
    std::vector<Run> runs;
    CharacterState mark; // the format of the paragraph's end, which sizes an empty paragraph
};

// Serves one input: Read() once, then WriteTo(). The fields are not reset, so a second Read()
// would start where the first one stopped.
class RichTextReader
{
public:
    explicit RichTextReader(const QByteArray &input) : input_(input) {}

    void Read();
    void WriteTo(QTextDocument &document) const;

private:
    [[noreturn]] void fail(qsizetype offset, const QString &fault) const { throw ERichTextError(offset, fault); }

    void openGroup();
    void closeGroup();
    void readControl();
    void readControlWord(qsizetype start);
    void controlWord(const QByteArray &word, std::optional<qint64> parameter, qsizetype start);
    void textControlWord(const QByteArray &word, std::optional<qint64> parameter);
    void unicode(qint64 parameter, qsizetype start);
    bool skipFallback();

    void character(char16_t unit);
    void appendText(QStringView text);
    void flushSurrogate();
    void endParagraph();
    void endFontEntry();
    void endColourEntry();

    QTextCharFormat format(const CharacterState &characters) const;

    // A reference, not a copy: the bytes must outlive the reader.
    const QByteArray &input_;
    qsizetype position_ = 0;
    // One saved state for each open group, so its size is the nesting depth.
    std::vector<GroupState> saved_;
    GroupState state_;
    bool finished_ = false;
    qint64 fallbackRemaining_ = 0;
    char16_t pendingHighSurrogate_ = 0;

    qint64 defaultFont_ = 0;
    QHash<qint64, QString> fonts_;
    // Set from \f until the entry's semicolon; empty means that text in the font table belongs to
    // no entry.
    std::optional<qint64> fontEntry_;
    QString fontName_;
    std::vector<std::optional<QColor>> colours_; // empty: automatic colour
    QColor colourEntry_{0, 0, 0};
    bool colourEntrySet_ = false;

    // Begins with one empty paragraph, so back() is valid before any text arrives.
    std::vector<Paragraph> paragraphs_{1};
    // Totals over all paragraphs, kept only to enforce the limits.
    qsizetype runs_ = 0;
    qsizetype characters_ = 0;
};

void RichTextReader::Read()
{
    if (input_.size() > RichTextMaxBytes)
        fail(0, QStringLiteral("%1 bytes is more than the limit of %2").arg(input_.size()).arg(RichTextMaxBytes));
    const QByteArray header = "{\\rtf";
    // A letter after the header would make it another, longer word: {\rtf1 passes, {\rtfx does
    // not. The header is not skipped but read again below as a normal group and word.
    if (!input_.startsWith(header) || (input_.size() > header.size() && isLetter(input_[header.size()])))
        fail(0, QStringLiteral("not rich text: it must begin with {\\rtf"));

    while (position_ < input_.size()) {
        const uchar byte = uchar(input_[position_]);
        if (finished_) {
            // Writers pad with line ends or NULs; anything else is a document glued to ours or a stray }.
            if (byte == '}')
                fail(position_, QStringLiteral("a } with no group to close"));
            if (byte != 0 && byte != ' ' && byte != '\t' && byte != '\r' && byte != '\n')
                fail(position_, QStringLiteral("text after the final }"));
            ++position_;
            continue;
        }
        switch (byte) {
        case '{':
            openGroup();
            break;
        case '}':
            closeGroup();
            break;
        case '\\':
            readControl();
            break;
        default:
            ++position_;
            if (byte == '\r' || byte == '\n' || skipFallback())
                break;
            flushSurrogate();
            character(fromWindows1252(byte));
        }
    }
    if (!finished_)
        fail(position_, QStringLiteral("the input ends with %1 group(s) still open").arg(saved_.size()));
}

void RichTextReader::openGroup()
{
    if (int(saved_.size()) >= RichTextMaxDepth)
        fail(position_, QStringLiteral("groups nested deeper than %1").arg(RichTextMaxDepth));
    flushSurrogate();
    fallbackRemaining_ = 0;
    saved_.push_back(state_);
    ++position_;
}

void RichTextReader::closeGroup()
{
    // Must come before the state is restored, so that the replacement character gets the format
    // and destination of the group it stood in.
    flushSurrogate();
    fallbackRemaining_ = 0;
    if (state_.destination == Destination::FontTable && fontEntry_)
        endFontEntry(); // some writers leave out the ; of the last entry
    // The stack cannot be empty here: the input starts with {, and once the last group closes,
    // finished_ keeps Read() from calling this again.
    state_ = saved_.back();
    saved_.pop_back();
    if (saved_.empty()) {
        paragraphs_.back().mark = state_.characters;
        finished_ = true;
    }
    ++position_;
}

void RichTextReader::readControl()
{
    // Faults are reported at the backslash, not at the byte where reading stopped.
    const qsizetype start = position_++;
    if (position_ >= input_.size())
        fail(start, QStringLiteral("the input ends inside a control word"));
    const char symbol = input_[position_];
    if (isLetter(symbol))
        return readControlWord(start);
    ++position_;

    if (symbol == '\'') {
        // Answers -1 at the end of the input as well, so a cut-off escape fails like a wrong
        // digit.
        const auto hexDigit = [this](qsizetype at) {
            if (at >= input_.size())
                return -1;
            const char digit = input_[at];
            if (digit >= '0' && digit <= '9')
                return digit - '0';
            if (digit >= 'a' && digit <= 'f')
                return digit - 'a' + 10;
            if (digit >= 'A' && digit <= 'F')
                return digit - 'A' + 10;
            return -1;
        };
        const int high = hexDigit(position_);
        const int low = hexDigit(position_ + 1);
        if (high < 0 || low < 0)
            fail(start, QStringLiteral("\\' must be followed by two hex digits"));
        position_ += 2;
        if (skipFallback())
            return;
        flushSurrogate();
        // \'e9 gives 14 and 9, so 14 * 16 + 9 = 233, which is 0xe9.
        return character(fromWindows1252(uchar(high << 4 | low)));
    }
    if (skipFallback())
        return;
    flushSurrogate();
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        return character(char16_t(symbol));
    case '~':
        return character(0x00a0);
    case '_':
        return character(0x2011);
    case '*':
        // The destination is part of the group state, so the closing brace ends the hiding.
        state_.destination = Destination::Hidden;
        return;
    case '\r':
    case '\n':
        // A backslash before a line end means the same as \par, but within a table it must not
        // break the text.
        if (state_.destination == Destination::Text)
            endParagraph();
        return;
    default:
        return; // \- (optional hyphen), \| and the other symbols show nothing
    }
}

void RichTextReader::readControlWord(qsizetype start)
{
    // Splits "\fs24 text" into the word fs, the number 24 and one space that belongs to the
    // control word. A second space would be text.
    const qsizetype wordStart = position_;
    while (position_ < input_.size() && isLetter(input_[position_])) {
        if (position_ - wordStart >= RichTextMaxWordLength)
            fail(start, QStringLiteral("control word longer than %1 letters").arg(RichTextMaxWordLength));
        ++position_;
    }
    const QByteArray word = input_.mid(wordStart, position_ - wordStart);

    // Stays empty without digits, so that \b (switch on) can be told from \b0 (switch off).
    std::optional<qint64> parameter;
    const bool negative = position_ < input_.size() && input_[position_] == '-';
    if (negative)
        ++position_;
    const qsizetype digitsStart = position_;
    while (position_ < input_.size() && isDigit(input_[position_])) {
        // Limits the count of digits and not the value, so leading zeros count too; this bounds
        // the sum built up below.
        if (position_ - digitsStart >= RichTextMaxParameterDigits)
            fail(start, QStringLiteral("the number of \\%1 has more than %2 digits")
                            .arg(QString::fromLatin1(word))
                            .arg(RichTextMaxParameterDigits));
        parameter = parameter.value_or(0) * 10 + (input_[position_] - '0');
        ++position_;
    }
    if (negative && !parameter)
        fail(start, QStringLiteral("\\%1 has a - without a number").arg(QString::fromLatin1(word)));
    if (negative)
        parameter = -*parameter;
    // Exactly one space is taken as the delimiter.
    if (position_ < input_.size() && input_[position_] == ' ')
        ++position_;

    controlWord(word, parameter, start);
}

void RichTextReader::controlWord(const QByteArray &word, std::optional<qint64> parameter, qsizetype start)
{
    // Binary data follows whatever the destination, and must be stepped over or its bytes would be read as text.
    if (word == "bin") {
        const qint64 length = parameter.value_or(0);
        // Compares with the bytes that are left instead of adding to the position, so a huge
        // length cannot overflow. The check has to precede the jump.
        if (length < 0 || length > input_.size() - position_)
            fail(start, QStringLiteral("\\bin%1 runs past the end of the input").arg(length));
        position_ += length;
        skipFallback();
        return;
    }
    if (skipFallback())
        return;
    if (word != "u")
        flushSurrogate();
    if (state_.destination == Destination::Hidden)
        return;

    if (word == "fonttbl") {
        state_.destination = Destination::FontTable;
        return;
    }
    if (word == "colortbl") {
        state_.destination = Destination::ColourTable;
        return;
    }
    if (isHiddenDestination(word)) {
        state_.destination = Destination::Hidden;
        return;
    }
    if (word == "uc") {
        state_.fallbackLength = std::max<qint64>(0, parameter.value_or(1));
        return;
    }
    if (word == "u")
        return unicode(parameter.value_or(0), start);

    switch (state_.destination) {
    case Destination::Text:
        return textControlWord(word, parameter);
    case Destination::FontTable:
        if (word == "f")
            fontEntry_ = parameter.value_or(0);
        return;
    case Destination::ColourTable: {
        // Values outside a byte are clamped, so \red300 counts as 255.
        const int component = int(std::clamp<qint64>(parameter.value_or(0), 0, 255));
        if (word == "red")
            colourEntry_.setRed(component);
        else if (word == "green")
            colourEntry_.setGreen(component);
        else if (word == "blue")
            colourEntry_.setBlue(component);
        else
            return;
        // Reached only for the three colour words. An entry with none of them stays unset and
        // means the automatic colour.
        colourEntrySet_ = true;
        return;
    }
    case Destination::Hidden:
        return;
    }
}

void RichTextReader::textControlWord(const QByteArray &word, std::optional<qint64> parameter)
{
    // Changes act on the group's state and so on the text still to come. \fs is clamped to at
    // least 1, so a file cannot produce by number the 0 that stands for the default size; \plain
    // restores it.
    CharacterState &characters = state_.characters;
    // A switch without a number is on: \b and \b1 set bold, \b0 clears it.
    const bool on = parameter.value_or(1) != 0;
    if (word == "par")
        endParagraph();
    else if (word == "line")
        character(0x2028);
    else if (word == "tab")
        character(u'\t');
    else if (word == "emdash")
        character(0x2014);
    else if (word == "endash")
        character(0x2013);
    else if (word == "b")
        characters.bold = on;
    else if (word == "i")
        characters.italic = on;
    else if (word == "ul")
        characters.underline = on;
    else if (word == "ulnone")
        characters.underline = false;
    else if (word == "cf")
        characters.colour = parameter.value_or(0);
    else if (word == "fs")
        characters.halfPoints = int(std::clamp<qint64>(parameter.value_or(24), 1, MaxHalfPoints));
    else if (word == "f")
        characters.font = parameter.value_or(0);
    else if (word == "deff")
        defaultFont_ = parameter.value_or(0);
    else if (word == "plain")
        characters = CharacterState();
    // \pard resets paragraph properties, none of which this reader keeps; other words do not change the text.
}

void RichTextReader::unicode(qint64 parameter, qsizetype start)
{
    if (parameter < -32768 || parameter > 65535)
        fail(start, QStringLiteral("\\u%1 is outside -32768..65535").arg(parameter));
    const char16_t unit = char16_t(parameter < 0 ? parameter + 65536 : parameter);
    fallbackRemaining_ = state_.fallbackLength;
    if (QChar::isHighSurrogate(unit)) {
        // Two first halves in a row: the earlier one can no longer be completed and becomes a
        // replacement character.
        flushSurrogate();
        pendingHighSurrogate_ = unit;
    } else if (QChar::isLowSurrogate(unit)) {
        if (pendingHighSurrogate_) {
            const char16_t pair[2] = {pendingHighSurrogate_, unit};
            pendingHighSurrogate_ = 0;
            appendText(QStringView(pair, 2));
        } else {
            character(ReplacementCharacter);
        }
    } else {
        flushSurrogate();
        if (unit == 0x2029)
            endParagraph();
        else
            character(unit);
    }
}

// Steps over one of the characters that stand in for the last \u in readers without Unicode.
bool RichTextReader::skipFallback()
{
    if (fallbackRemaining_ <= 0)
        return false;
    --fallbackRemaining_;
    return true;
}

void RichTextReader::flushSurrogate()
{
    if (!pendingHighSurrogate_)
        return;
    // Whatever comes between the halves leaves the first one alone, and it is shown as one
    // replacement character instead of broken UTF-16.
    pendingHighSurrogate_ = 0;
    character(ReplacementCharacter);
}

void RichTextReader::character(char16_t unit)
{
    if (unit < 0x20 && unit != u'\t')
        return;
    // The document would take these for its own structure (block and frame boundaries).
    if (unit == 0xfdd0 || unit == 0xfdd1)
        unit = ReplacementCharacter;
    // In the two tables a semicolon ends an entry; in text it is an ordinary character.
    if (state_.destination == Destination::FontTable && unit == u';')
        return endFontEntry();
    if (state_.destination == Destination::ColourTable && unit == u';')
        return endColourEntry();
    appendText(QStringView(&unit, 1));
}

void RichTextReader::appendText(QStringView text)
{
    switch (state_.destination) {
    case Destination::Text: {
        // Counts UTF-16 units, so a surrogate pair adds 2.
        characters_ += text.size();
        if (characters_ > RichTextMaxCharacters)
            fail(position_, QStringLiteral("more than %1 characters of text").arg(RichTextMaxCharacters));
        std::vector<Run> &runs = paragraphs_.back().runs;
        // Text in an unchanged format joins the last run. Switching bold on and off again with no
        // text in between therefore makes no new run.
        if (runs.empty() || runs.back().characters != state_.characters) {
            if (++runs_ > RichTextMaxRuns)
                fail(position_, QStringLiteral("more than %1 runs of one format").arg(RichTextMaxRuns));
            runs.push_back({state_.characters, QString()});
        }
        runs.back().text += text;
        return;
    }
    case Destination::FontTable:
        // Text between two entries, or before the first \f, is part of no font name.
        if (fontEntry_)
            fontName_ += text;
        return;
    case Destination::ColourTable:
    case Destination::Hidden:
        return;
    }
}

void RichTextReader::endParagraph()
{
    if (qsizetype(paragraphs_.size()) >= RichTextMaxParagraphs)
        fail(position_, QStringLiteral("more than %1 paragraphs").arg(RichTextMaxParagraphs));
    // The paragraph takes the format in force at its end. The next one starts without runs, while
    // the group's character format carries on.
    paragraphs_.back().mark = state_.characters;
    paragraphs_.emplace_back();
}

void RichTextReader::endFontEntry()
{
    if (fontEntry_) {
        // A number defined twice replaces its name and does not count again towards the limit.
        if (!fonts_.contains(*fontEntry_) && fonts_.size() >= RichTextMaxTableEntries)
            fail(position_, QStringLiteral("more than %1 fonts").arg(RichTextMaxTableEntries));
        fonts_.insert(*fontEntry_, fontName_.trimmed());
    }
    // Cleared so that closeGroup() does not end the same entry a second time.
    fontEntry_.reset();
    fontName_.clear();
}

void RichTextReader::endColourEntry()
{
    if (int(colours_.size()) >= RichTextMaxTableEntries)
        fail(position_, QStringLiteral("more than %1 colours").arg(RichTextMaxTableEntries));
    // An entry's place in the list is the number \cf uses: in "\colortbl;\red255;" entry 0 is
    // automatic and entry 1 is red.
    colours_.push_back(colourEntrySet_ ? std::optional<QColor>(colourEntry_) : std::nullopt);
    // Back to black, so a component the next entry leaves out counts as 0.
    colourEntry_ = QColor(0, 0, 0);
    colourEntrySet_ = false;
}

// Fonts and colours are looked up only now, after the whole input has been read, so a table may
// come after the words that refer to it. Whatever is not set here is left to the document's
// defaults.
QTextCharFormat RichTextReader::format(const CharacterState &characters) const
{
    QTextCharFormat result;
    if (characters.bold)
        result.setFontWeight(QFont::Bold);
    if (characters.italic)
        result.setFontItalic(true);
    if (characters.underline)
        result.setFontUnderline(true);
    // Half points allow sizes such as 25, which is 12.5 points.
    if (characters.halfPoints > 0)
        result.setFontPointSize(characters.halfPoints / 2.0);
    // The family is set even when the machine lacks it: Qt falls back to a similar font.
    const QString family = fonts_.value(characters.font < 0 ? defaultFont_ : characters.font);
    if (!family.isEmpty())
        result.setFontFamilies({family});
    // The number comes from the file and may point past the table; such a number, like an
    // automatic entry, leaves the default colour.
    if (characters.colour >= 0 && characters.colour < qint64(colours_.size()) && colours_[characters.colour])
        result.setForeground(*colours_[characters.colour]);
    return result;
}

void RichTextReader::WriteTo(QTextDocument &document) const
{
    // Loading is not an edit the user could undo.
    const bool undoRedo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    QTextCursor cursor(&document);
    // Groups the insertions, so the document is laid out once at the end and not after each run.
    cursor.beginEditBlock();
    for (std::size_t index = 0; index < paragraphs_.size(); ++index) {
        const Paragraph &paragraph = paragraphs_[index];
        // A cleared document already has one block, which serves the first paragraph. Three
        // paragraphs thus need only two new blocks, and no empty one is left over.
        if (index == 0)
            cursor.setBlockCharFormat(format(paragraph.mark));
        else
            cursor.insertBlock(QTextBlockFormat(), format(paragraph.mark));
        for (const Run &run : paragraph.runs)
            cursor.insertText(run.text, format(run.characters));
    }
    cursor.endEditBlock();
    document.setUndoRedoEnabled(undoRedo);
}

} // namespace

void ReadRichText(const QByteArray &rtf, QTextDocument &document)
{
    // Read() throws before the document is touched, so after an error it still has its old
    // content.
    RichTextReader reader(rtf);
    reader.Read();
    reader.WriteTo(document);
}
