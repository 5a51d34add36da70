/*
 * Feeds RTF bytes to ReadRichText and checks the document that results: its text, its character
 * formats and, for malformed input, the error raised and the document left as it was. Small
 * builders make the input, either a realistic help text with its expected paragraphs or strings of
 * an exact size that sit at a limit or just past it. Each test runs once per row of the _data
 * function that shares its name, so columns and QFETCH lines must agree in name and type. Formats
 * are read back through formatOf, which gives nothing when a phrase is absent or not uniform.
 */
#include "platform/RichText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Both words are spelled out again in helpParagraphs, so a change here needs the same change
// there.
const QByteArray company = "Quenvo";
const QByteArray card = "Portavo";

// The help window's text, pieced together the way the setup supporter does it.
QByteArray helpText(bool series, bool multiPort, bool cardList)
{
    // This colour table has no empty first entry, so \cf0 is the grey 64, 64, 64 and \cf1 to \cf3
    // are yellow, blue and red. The last piece is an ordinary literal because it needs a real line
    // end, and it opens the bold group of the title.
    QByteArray text =
        R"({\rtf1\ansi\ansicpg1252\deff0\deflang1033{\fonttbl{\f0\fswiss\fprq2\fcharset0 Verdana;}})"
        R"({\colortbl\red64\green64\blue64;\red255\green255\blue64;\red64\green64\blue255;\red255\green64\blue64;})"
        R"(\viewkind4\uc1\pard\f0\fs32\cf0)"
        "\r\n{\\b ";
    text += company + " " + card;
    if (series)
        text += " Series";
    // The brace ends the bold, but both \par come before \fs24. The title and the empty paragraph
    // after it are therefore still at \fs32, which is 16 points, as RTF sizes count half points.
    text += " Settings Program}\\par\\par\\fs24\r\n";
    text += "This program will help you configure the option jumpers and settings associated with this product. You "
            "should have the product in-hand when first using this program.\\par\\par\r\n";
    text += "{\\cf1\\fs24\\b Yellow circles} provide information on configuring jumpers and switches.\\par\\par\r\n";
    text += "{\\cf2\\fs24\\b Blue circles} are informational only. They provide information on standard and optional "
            "features of the product family.\\par\\par\r\n";
    text += "{\\cf3\\fs24\\b Red circles} handle calibration and types of configuration that require actually "
            "controlling the hardware device. Run this settings program again once the card is installed. ";
    // These groups set a colour without \b, so the circles named here are coloured but not bold,
    // unlike those that open a paragraph.
    text += "Repeat the {\\cf1 setup circles} (using the same settings) to configure this program, then perform the "
            "{\\cf3 calibration circles}.\\par\\par\r\n";
    text += "Mouse over the highlight circles to see configuration or information popups for {\\cf1 setup}, {\\cf2 "
            "features}, and {\\cf3 calibration}. Click a highlight circle to make its popup remain on-screen. ";
    text += "You can have all or as many of these popups onscreen at the same time as you desire.\\par\\par\r\n";
    if (multiPort) {
        // Two spaces follow \emdash on purpose: the first only ends the control word, the second
        // is text and appears after the dash.
        text += "{\\fs32\\b Note:} Make sure to set the jumpers for each option group \\emdash  the configuration "
                "options for each port are handled identically; ";
        text += "this program only shows the setup once, but you need to perform this setup for each group of options "
                "on your device.\\par\\par\r\n";
    }
    if (cardList) {
        text += "To see a list of " + card + " cards installed, click \"Display " + card +
                " Cards Installed\" under the File menu.\\par\\par\r\n";
    }
    // Closes the outermost group, opened by {\rtf1 at the start.
    return text + "}";
}

// The paragraphs a reader shows for that text, an empty one after each.
QString helpParagraphs(bool series, bool multiPort, bool cardList)
{
    // Must follow helpText flag for flag and word for word. The line ends in the RTF source leave
    // no trace here; only \par makes a new paragraph.
    QStringList paragraphs = {
        QStringLiteral("Quenvo Portavo%1 Settings Program").arg(series ? " Series" : ""),
        "This program will help you configure the option jumpers and settings associated with this product. You "
        "should have the product in-hand when first using this program.",
        "Yellow circles provide information on configuring jumpers and switches.",
        "Blue circles are informational only. They provide information on standard and optional features of the "
        "product family.",
        "Red circles handle calibration and types of configuration that require actually controlling the hardware "
        "device. Run this settings program again once the card is installed. Repeat the setup circles (using the "
        "same settings) to configure this program, then perform the calibration circles.",
        "Mouse over the highlight circles to see configuration or information popups for setup, features, and "
        "calibration. Click a highlight circle to make its popup remain on-screen. You can have all or as many of "
        "these popups onscreen at the same time as you desire.",
    };
    if (multiPort) {
        paragraphs << QString::fromUtf8("Note: Make sure to set the jumpers for each option group \u2014 the "
                                        "configuration options for each port are handled identically; this program "
                                        "only shows the setup once, but you need to perform this setup for each "
                                        "group of options on your device.");
    }
    if (cardList) {
        paragraphs << "To see a list of Portavo cards installed, click \"Display Portavo Cards Installed\" under the "
                      "File menu.";
    }
    // Each text ends in \par\par, which gives two line breaks. The last pair also leaves a final
    // empty paragraph, hence the trailing breaks after the join.
    return paragraphs.join("\n\n") + "\n\n";
}

// The format of every character of the first occurrence of the phrase, if they all have the same.
std::optional<QTextCharFormat> formatOf(const QTextDocument &document, const QString &phrase)
{
    const QTextCursor found = document.find(phrase, 0, QTextDocument::FindCaseSensitively);
    if (found.isNull())
        return std::nullopt;
    QTextCursor cursor(found);
    // charFormat() describes the character before the cursor, so reading starts one past the
    // selection's start; at the start itself it could give the format of the text before the
    // phrase. For a phrase of one character the loop below does not run.
    cursor.setPosition(found.selectionStart() + 1);
    const QTextCharFormat first = cursor.charFormat();
    for (int position = found.selectionStart() + 2; position <= found.selectionEnd(); ++position) {
        cursor.setPosition(position);
        if (cursor.charFormat() != first)
            return std::nullopt;
    }
    return first;
}

// Returns an invalid colour when none was set. The brush of an unset foreground would still give
// some colour, and a test could not tell that from one chosen by the text.
QColor colourOf(const QTextCharFormat &format)
{
    return format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor();
}

// An unset family comes back as an empty string, which is what rows without a known font expect.
QString familyOf(const QTextCharFormat &format)
{
    return format.fontFamilies().toStringList().value(0);
}

// The depth counts the outer \rtf1 group: nested(3) gives {\rtf1 {{x}}}. It must be at least 1, or
// the braces no longer balance.
QByteArray nested(int depth)
{
    return "{\\rtf1 " + QByteArray(depth - 1, '{') + "x" + QByteArray(depth, '}');
}

// Each semicolon ends one entry and there is no empty entry in front, so the table holds exactly
// the number asked for.
QByteArray colourTable(int entries)
{
    QByteArray table = "{\\rtf1{\\colortbl";
    for (int i = 0; i < entries; ++i)
        table += "\\red1\\green2\\blue3;";
    return table + "}x}";
}

// count paragraphs of one x each; count runs of x, bold and not in turn; a word of count x.
QByteArray paragraphs(int count)
{
    // The last x needs no \par, so paragraphs(3) has two of them. The space after each \par is its
    // delimiter and not part of the text.
    return "{\\rtf1 " + QByteArray("x\\par ").repeated(count - 1) + "x}";
}

// Works in pairs of one bold and one plain x, so the count should be even: runs(4) gives four
// runs, and runs(5) would give four as well.
QByteArray runs(int count)
{
    return "{\\rtf1 " + QByteArray("\\b x\\b0 x").repeated(count / 2) + "}";
}

QByteArray word(int count)
{
    return "{\\rtf1 " + QByteArray(count, 'x') + "}";
}

// Gives every font a group and a number of its own, counting from 0; the x after the table is the
// only text shown.
QByteArray fontTable(int entries)
{
    QByteArray table = "{\\rtf1{\\fonttbl";
    for (int i = 0; i < entries; ++i)
        table += "{\\f" + QByteArray::number(i) + " Font;}";
    return table + "}x}";
}

} // namespace

class TestRichText : public QObject
{
    Q_OBJECT
private slots:
    void rendersHelpText_data();
    void rendersHelpText();
    void readsCharacters_data();
    void readsCharacters();
    void appliesCharacterFormat_data();
    void appliesCharacterFormat();
    void rejectsMalformedInput_data();
    void rejectsMalformedInput();
};

void TestRichText::rendersHelpText_data()
{
    QTest::addColumn<bool>("series");
    QTest::addColumn<bool>("multiPort");
    QTest::addColumn<bool>("cardList");
    QTest::newRow("series") << true << false << false;
    QTest::newRow("no series") << false << false << false;
    QTest::newRow("multi-port and card list") << true << true << true;
}

void TestRichText::rendersHelpText()
{
    QFETCH(bool, series);
    QFETCH(bool, multiPort);
    QFETCH(bool, cardList);
    QTextDocument document;
    ReadRichText(helpText(series, multiPort, cardList), document);

    // Compares the whole text first. The format checks further down look phrases up in it and
    // would only report a missing phrase if the wording were off.
    QCOMPARE(document.toPlainText(), helpParagraphs(series, multiPort, cardList));

    const QColor grey(64, 64, 64);
    const QTextBlock title = document.firstBlock();
    // Looks up the whole first paragraph, so the format has to be the same from its first
    // character to its last, with or without " Series".
    const std::optional<QTextCharFormat> titleFormat = formatOf(document, title.text());
    QVERIFY(titleFormat);
    QCOMPARE(titleFormat->fontWeight(), int(QFont::Bold));
    QCOMPARE(titleFormat->fontPointSize(), 16.0);
    QCOMPARE(familyOf(*titleFormat), QStringLiteral("Verdana"));
    QCOMPARE(colourOf(*titleFormat), grey);

    // An empty paragraph is as high as the format at its \par.
    QCOMPARE(document.findBlockByNumber(1).charFormat().fontPointSize(), 16.0);
    // Blocks 0 and 1 are the title and its empty paragraph, 2 and 3 the first body text and its
    // own. Block 3 ends after \fs24 and so has 12 points.
    QCOMPARE(document.findBlockByNumber(3).charFormat().fontPointSize(), 12.0);

    const std::optional<QTextCharFormat> body = formatOf(document, "This program will help you configure");
    QVERIFY(body);
    QCOMPARE(body->fontWeight(), int(QFont::Normal));
    QCOMPARE(body->fontPointSize(), 12.0);
    QCOMPARE(familyOf(*body), QStringLiteral("Verdana"));
    QCOMPARE(colourOf(*body), grey);

    // Phrases starting with a space begin right after a closing brace and show that the group's
    // colour and weight end there. formatOf takes the first match, so a phrase added here must
    // first occur in the place it is meant to test.
    const struct
    {
        const char *phrase;
        bool bold;
        QColor colour;
    } phrases[] = {
        {"Yellow circles", true, QColor(255, 255, 64)},      {" provide information", false, grey},
        {"Blue circles", true, QColor(64, 64, 255)},         {"Red circles", true, QColor(255, 64, 64)},
        {"setup circles", false, QColor(255, 255, 64)},      {" (using the same", false, grey},
        {"calibration circles", false, QColor(255, 64, 64)},
    };
    for (const auto &phrase : phrases) {
        const std::optional<QTextCharFormat> format = formatOf(document, phrase.phrase);
        QVERIFY2(format, phrase.phrase);
        QCOMPARE(format->fontWeight(), int(phrase.bold ? QFont::Bold : QFont::Normal));
        QCOMPARE(colourOf(*format), phrase.colour);
        QCOMPARE(format->fontPointSize(), 12.0);
    }
    // Only the note needs a format check of its own, as it changes size inside a 12-point text.
    // The card list paragraph is covered by the text comparison.
    if (multiPort) {
        const std::optional<QTextCharFormat> note = formatOf(document, "Note:");
        QVERIFY(note);
        QCOMPARE(note->fontWeight(), int(QFont::Bold));
        QCOMPARE(note->fontPointSize(), 16.0);
    }
}

void TestRichText::readsCharacters_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::newRow("line ends ignored") << QByteArray("{\\rtf1 a\r\nb\rc\nd}") << "abcd";
    QTest::newRow("escaped symbols") << QByteArray("{\\rtf1 \\\\ \\{ \\}}") << "\\ { }";
    // Of the two spaces after \emdash one is swallowed and one is kept; the single space after
    // \endash is swallowed, so c follows the dash directly.
    QTest::newRow("one delimiting space") << QByteArray("{\\rtf1 a\\emdash  b\\endash c}") << u"a\u2014 b\u2013c"_s;
    QTest::newRow("tab, line, non-breaking space")
        << QByteArray("{\\rtf1 a\\tab b\\line c\\~d}") << u"a\tb\u2028c\u00a0d"_s;
    // A backslash in front of a line end means the same as \par, while a bare line end is ignored.
    QTest::newRow("paragraphs") << QByteArray("{\\rtf1 a\\par b\\\nc}") << u"a\u2029b\u2029c"_s;
    QTest::newRow("code page 1252") << QByteArray("{\\rtf1 \\'e9\\'80\\'9C\\'20}") << u"\u00e9\u20ac\u0153 "_s;
    QTest::newRow("undefined in 1252") << QByteArray("{\\rtf1 \\'81}") << u"\ufffd"_s;
    QTest::newRow("8-bit byte in text") << QByteArray("{\\rtf1 \x80}") << u"\u20ac"_s;
    // Control characters are dropped whether they arrive as hex escapes or raw. An escaped line
    // feed does not break the line either.
    QTest::newRow("control characters dropped") << QByteArray("{\\rtf1 a\\'00\\'0a\x01 b}") << "a b";
    QTest::newRow("unicode with fallback") << QByteArray("{\\rtf1 \\u8364?x}") << u"\u20acx"_s;
    QTest::newRow("fallback hex byte") << QByteArray("{\\rtf1 \\u233\\'e9x}") << u"\u00e9x"_s;
    QTest::newRow("uc2") << QByteArray("{\\rtf1\\uc2 \\u8364\\'80?x}") << u"\u20acx"_s;
    QTest::newRow("uc0") << QByteArray("{\\rtf1\\uc0 \\u8364 x}") << u"\u20acx"_s;
    QTest::newRow("uc scoped to group") << QByteArray("{\\rtf1{\\uc0 \\u8364}\\u8364?x}") << u"\u20ac\u20acx"_s;
    // Three fallback characters are announced but the group ends first. Skipping stops at the
    // brace, which must still close its group.
    QTest::newRow("fallback ends at brace") << QByteArray("{\\rtf1\\uc3 \\u8364}") << u"\u20ac"_s;
    // Negative values stand for the upper half of the 16-bit range: 65536 - 4064 = 61472, which is
    // U+F020.
    QTest::newRow("negative as 16 bits") << QByteArray("{\\rtf1 \\u-4064?}") << u"\uf020"_s;
    // The two values become 0xD83D and 0xDE00. They must be joined into one character although a
    // fallback ? stands between them.
    QTest::newRow("surrogate pair") << QByteArray("{\\rtf1 \\u-10179?\\u-8704?}") << u"\U0001F600"_s;
    QTest::newRow("lone high surrogate") << QByteArray("{\\rtf1 \\u55357?x}") << u"\ufffdx"_s;
    // 64976 and -559 are U+FDD0 and U+FDD1, which QTextDocument uses inside its text to mark the
    // start and end of a frame. Let through as text, they could be mistaken for such marks.
    QTest::newRow("frame marks replaced") << QByteArray("{\\rtf1 \\u64976?\\u-559?x}") << u"\ufffd\ufffdx"_s;
    QTest::newRow("lone low surrogate") << QByteArray("{\\rtf1 \\u56832?x}") << u"\ufffdx"_s;
    QTest::newRow("starred destination") << QByteArray("{\\rtf1{\\*\\generator Riched20 10.0;}x}") << "x";
    // The four bytes after \bin4 are }{}} and must be skipped as raw data. Were they read as
    // braces, the groups would close too early; the fifth byte is the one that closes \pict.
    QTest::newRow("hidden destinations")
        << QByteArray("{\\rtf1{\\info{\\title t}}{\\stylesheet{\\s0 Normal;}}{\\pict\\bin4 }{}}}x}") << "x";
    QTest::newRow("unknown words") << QByteArray("{\\rtf1\\viewkind4\\lang1033\\sa-200\\rsid12345678 x\\|}") << "x";
    QTest::newRow("tables show no text") << QByteArray("{\\rtf1{\\fonttbl{\\f0 A;}}{\\colortbl;}x}") << "x";
    // The explicit length of 14 keeps the final zero byte in the array; without it the string
    // would stop short of that byte.
    QTest::newRow("white space after the end") << QByteArray("{\\rtf1 x}\r\n \t\0", 14) << "x";
    QTest::newRow("deepest nesting") << nested(RichTextMaxDepth) << "x";
    QTest::newRow("full colour table") << colourTable(RichTextMaxTableEntries) << "x";
    QTest::newRow("full font table") << fontTable(RichTextMaxTableEntries) << "x";
    // At the limit itself input is still accepted; rejectsMalformedInput goes past the same
    // limits.
    QTest::newRow("most paragraphs") << paragraphs(RichTextMaxParagraphs)
                                     << QStringList(RichTextMaxParagraphs, u"x"_s).join(u'\u2029');
    QTest::newRow("most runs") << runs(RichTextMaxRuns) << QString(RichTextMaxRuns, u'x');
    QTest::newRow("most characters") << word(RichTextMaxCharacters) << QString(RichTextMaxCharacters, u'x');
}

void TestRichText::readsCharacters()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QTextDocument document;
    ReadRichText(rtf, document);
    // Uses the raw text because toPlainText() would turn the line and paragraph separators into
    // plain line ends and the non-breaking space into an ordinary one, hiding the differences
    // these rows test.
    QCOMPARE(document.toRawText(), text);
}

void TestRichText::appliesCharacterFormat_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<qreal>("points");  // 0: the document's default
    QTest::addColumn<QColor>("colour"); // invalid: the document's default
    QTest::addColumn<QString>("family");

    // The empty first entry makes \cf0 the automatic colour and puts 1, 2, 3 at \cf1, unlike in
    // the help text, whose table starts with a real colour.
    const QByteArray tables = "{\\fonttbl{\\f0 Alpha;}{\\f1\\fnil Beta Sans;}}{\\colortbl;\\red1\\green2\\blue3;}";
    // Fills the first column and returns the row, so the caller streams the other six. The test
    // reads the first x in the document, so any other visible text must avoid that letter, as the
    // y in "group restores" does.
    const auto row = [&](const char *name, const QByteArray &body) -> QTestData & {
        return QTest::newRow(name) << "{\\rtf1" + tables + body + "}";
    };
    row("defaults", "x") << false << false << false << 0.0 << QColor() << "Alpha";
    // \fs21 is an odd number of half points and must give 10.5, not a rounded size.
    row("all set", "\\b\\i\\ul\\fs21\\cf1\\f1 x") << true << true << true << 10.5 << QColor(1, 2, 3) << "Beta Sans";
    row("group restores", "\\b{\\b0\\i\\cf1 y}x") << true << false << false << 0.0 << QColor() << "Alpha";
    row("switched off", "\\b\\i\\ul\\b0\\i0\\ulnone x") << false << false << false << 0.0 << QColor() << "Alpha";
    row("plain resets", "\\b\\i\\ul\\fs40\\cf1\\f1\\plain x") << false << false << false << 0.0 << QColor() << "Alpha";
    row("auto colour entry", "\\cf1\\cf0 x") << false << false << false << 0.0 << QColor() << "Alpha";
    row("colour beyond table", "\\cf7 x") << false << false << false << 0.0 << QColor() << "Alpha";
    row("font not in table", "\\f5 x") << false << false << false << 0.0 << QColor() << "";
    // Sizes outside the range are held to its ends instead of being refused: 99999 half points
    // become 1638 points, and 0 becomes a single half point.
    row("size clamped high", "\\fs99999 x") << false << false << false << 1638.0 << QColor() << "Alpha";
    row("size clamped low", "\\fs0 x") << false << false << false << 0.5 << QColor() << "Alpha";
    // \deff1 comes before the font table, so the number has to be remembered until the table has
    // named font 1.
    QTest::newRow("default font number") << QByteArray("{\\rtf1\\deff1{\\fonttbl{\\f0 Alpha;}{\\f1 Beta;}}x}") << false
                                         << false << false << 0.0 << QColor() << "Beta";
    // Without inner groups the semicolon alone separates the fonts. Hex escapes in a name are
    // decoded as in text.
    QTest::newRow("font table without groups") << QByteArray("{\\rtf1{\\fonttbl\\f0 Alpha;\\f1 Caf\\'e9;}\\f1 x}")
                                               << false << false << false << 0.0 << QColor() << u"Caf\u00e9"_s;
    // 300 is cut to 255 and -5 raised to 0. There is no font table, so no family is expected.
    QTest::newRow("colour components clamped") << QByteArray("{\\rtf1{\\colortbl\\red300\\green-5\\blue7;}\\cf0 x}")
                                               << false << false << false << 0.0 << QColor(255, 0, 7) << "";
}

void TestRichText::appliesCharacterFormat()
{
    QFETCH(QByteArray, rtf);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(qreal, points);
    QFETCH(QColor, colour);
    QFETCH(QString, family);
    QTextDocument document;
    ReadRichText(rtf, document);

    const std::optional<QTextCharFormat> format = formatOf(document, "x");
    QVERIFY(format);
    QCOMPARE(format->fontWeight(), int(bold ? QFont::Bold : QFont::Normal));
    QCOMPARE(format->fontItalic(), italic);
    QCOMPARE(format->fontUnderline(), underline);
    QCOMPARE(format->fontPointSize(), points);
    QCOMPARE(colourOf(*format), colour);
    QCOMPARE(familyOf(*format), family);
}

// The second column is a part of the fault text, not the whole. Limits appear in it as plain
// numbers while the input is built from the constants, so a changed constant needs its message
// changed here too.
void TestRichText::rejectsMalformedInput_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("fault");
    QTest::newRow("empty") << QByteArray() << "must begin with {\\rtf";
    QTest::newRow("plain text") << QByteArray("hello") << "must begin with {\\rtf";
    // Letters after \rtf belong to the same control word, so this one is rtfx and not \rtf
    // followed by text.
    QTest::newRow("other word") << QByteArray("{\\rtfx x}") << "must begin with {\\rtf";
    QTest::newRow("missing final brace") << QByteArray("{\\rtf1 x") << "1 group(s) still open";
    QTest::newRow("extra brace") << QByteArray("{\\rtf1 x}}") << "no group to close";
    QTest::newRow("text after the end") << QByteArray("{\\rtf1 x}y") << "after the final }";
    QTest::newRow("truncated control word") << QByteArray("{\\rtf1 x\\") << "ends inside a control word";
    QTest::newRow("truncated hex") << QByteArray("{\\rtf1 \\'4") << "two hex digits";
    QTest::newRow("bad hex") << QByteArray("{\\rtf1 \\'4g}") << "two hex digits";
    // Hidden groups show nothing, but their escapes are still checked.
    QTest::newRow("bad hex in hidden group") << QByteArray("{\\rtf1{\\*\\x \\'zz}}") << "two hex digits";
    QTest::newRow("minus without digits") << QByteArray("{\\rtf1 \\b- x}") << "- without a number";
    QTest::newRow("long parameter") << QByteArray("{\\rtf1 \\fs12345678901 x}") << "more than 10 digits";
    QTest::newRow("long word") << "{\\rtf1 \\" + QByteArray(33, 'a') + " x}"
                               << "longer than 32 letters";
    QTest::newRow("unicode too high") << QByteArray("{\\rtf1 \\u65536?}") << "outside -32768..65535";
    QTest::newRow("unicode too low") << QByteArray("{\\rtf1 \\u-32769?}") << "outside -32768..65535";
    QTest::newRow("binary past the end") << QByteArray("{\\rtf1 \\bin10 abc}") << "runs past the end";
    // A negative length gets the same fault as one beyond the data.
    QTest::newRow("negative binary length") << QByteArray("{\\rtf1 \\bin-1 abc}") << "runs past the end";
    QTest::newRow("too deep") << nested(RichTextMaxDepth + 1) << "nested deeper than 100";
    QTest::newRow("too many colours") << colourTable(RichTextMaxTableEntries + 1) << "more than 256 colours";
    QTest::newRow("too many fonts") << fontTable(RichTextMaxTableEntries + 1) << "more than 256 fonts";
    // This input breaks two limits. readsCharacters accepts a word of RichTextMaxCharacters, so
    // the byte limit lies above the character limit, and the fault about size has to be the one
    // reported.
    QTest::newRow("too large") << "{\\rtf1 " + QByteArray(RichTextMaxBytes, 'x') + "}"
                               << "more than the limit";
    // Qt's layout of a paragraph slows with the square of its runs and of its longest stretch without a break.
    QTest::newRow("too many paragraphs") << paragraphs(RichTextMaxParagraphs + 1) << "more than 10000 paragraphs";
    // Two more and not one, because runs() works in pairs and would round a single extra run away.
    QTest::newRow("too many runs") << runs(RichTextMaxRuns + 2) << "more than 10000 runs";
    QTest::newRow("too many characters") << word(RichTextMaxCharacters + 1) << "more than 100000 characters";
    // \line counts towards the characters, so a text without a single letter can still pass the
    // limit.
    QTest::newRow("too many line breaks")
        << "{\\rtf1 " + QByteArray("\\line ").repeated(RichTextMaxCharacters + 1) + "}"
        << "more than 100000 characters";
}

void TestRichText::rejectsMalformedInput()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, fault);
    // Starts with text in place so that the last check can show a failed read left it alone, even
    // when the fault lies at the very end of the input.
    QTextDocument document(QStringLiteral("before"));
    try {
        ReadRichText(rtf, document);
        QFAIL("read without error");
    } catch (const ERichTextError &error) {
        // Matches against Fault() but prints Message() when the match fails. An exception of any
        // other type is not caught here and does not pass as a rejection.
        QVERIFY2(error.Fault().contains(fault), qPrintable(error.Message()));
    }
    QCOMPARE(document.toPlainText(), QStringLiteral("before"));
}

QTEST_MAIN(TestRichText)
#include "tst_richtext.moc"
