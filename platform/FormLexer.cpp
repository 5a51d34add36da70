/*
 * Cuts a form definition into tokens, one at a time as the reading asks for them. Advance takes
 * the next token from the lexer, which skips blanks and comments, picks a routine by the first
 * character and leaves its position just behind the token. FormTokens holds only the current
 * token, so text needed later is copied before the next Advance. The first Advance must come
 * before any check, as the token starts out as End.
 */
#include "platform/FormLexer.h"

#include "platform/Echo.h"
#include "platform/FormError.h"

FormToken FormLexer::Next()
{
    skipBlanks();
    FormToken token;
    token.line = line_;
    if (pos_ >= text_.size())
        return token;
    const Utf8Character c = DecodeUtf8(text_, pos_);
    if (c.valid && (QChar::isLetter(c.code) || c.code == u'_'))
        return identifier(token);
    if (c.valid && (QChar::isDigit(c.code) || c.code == u'-' || c.code == u'$'))
        return number(token);
    if (c.code == u'"')
        return string(token);
    if (c.valid && QStringView(u"=:[](),+").contains(QChar(c.code))) {
        ++pos_;
        token.kind = FormToken::Symbol;
        token.text = QChar(c.code);
        token.raw = token.text.toLatin1();
        return token;
    }
    fail(QStringLiteral("unexpected character '%1'").arg(EchoBytes(text_.mid(pos_, c.length))));
}

void FormLexer::fail(const QString &fault) const
{
    throw EFormError(QString(), line_, fault);
}

// Steps over a line end at the position, if there is one.
bool FormLexer::skipLineEnd()
{
    if (text_.at(pos_) == '\r') {
        ++pos_;
        if (pos_ < text_.size() && text_.at(pos_) == '\n')
            ++pos_;
    } else if (text_.at(pos_) == '\n') {
        ++pos_;
    } else {
        return false;
    }
    ++line_;
    return true;
}

void FormLexer::skipBlanks()
{
    // Line ends are tried first: isSpace holds for CR and LF too and would pass them uncounted. A
    // comment stops in front of its line end for the same reason.
    while (pos_ < text_.size()) {
        if (skipLineEnd())
            continue;
        const Utf8Character c = DecodeUtf8(text_, pos_);
        if (c.valid && QChar::isSpace(c.code)) {
            pos_ += c.length;
        } else if (c.code == u'#') {
            while (pos_ < text_.size() && text_.at(pos_) != '\n' && text_.at(pos_) != '\r')
                ++pos_;
        } else {
            break;
        }
    }
}

// A dotted name is one identifier: the path to a property of a property (Font.Style).
FormToken FormLexer::identifier(FormToken &token)
{
    const qsizetype start = pos_;
    while (pos_ < text_.size()) {
        const Utf8Character next = DecodeUtf8(text_, pos_);
        if (!next.valid || !(QChar::isLetterOrNumber(next.code) || next.code == u'_' || next.code == u'.'))
            break;
        pos_ += next.length;
    }
    token.kind = FormToken::Identifier;
    token.raw = text_.mid(start, pos_ - start);
    token.text = QString::fromUtf8(token.raw);
    return token;
}

// Takes an optional '-', an optional '$' for hexadecimal, then all letters and digits: "-$1F" has
// the digits "1F", 31 in base 16, and gives -31. "12ab" is one bad number, not 12 and a name.
FormToken FormLexer::number(FormToken &token)
{
    const qsizetype start = pos_;
    bool negative = false;
    if (text_.at(pos_) == '-') {
        negative = true;
        ++pos_;
    }
    int base = 10;
    if (pos_ < text_.size() && text_.at(pos_) == '$') {
        base = 16;
        ++pos_;
    }
    const qsizetype digitsStart = pos_;
    while (pos_ < text_.size()) {
        const Utf8Character next = DecodeUtf8(text_, pos_);
        if (!next.valid || !QChar::isLetterOrNumber(next.code))
            break;
        pos_ += next.length;
    }
    token.raw = text_.mid(start, pos_ - start);
    bool ok = false;
    // The sign stays out of the conversion, so the magnitude is at most 9223372036854775807 and
    // negating it cannot overflow. A lone "-" or "$" has no digits and fails.
    const qint64 magnitude = text_.mid(digitsStart, pos_ - digitsStart).toLongLong(&ok, base);
    if (!ok || digitsStart == pos_)
        fail(QStringLiteral("bad number \"%1\"").arg(EchoBytes(token.raw)));
    token.kind = FormToken::Integer;
    token.integer = negative ? -magnitude : magnitude;
    token.text = QString::fromUtf8(token.raw);
    return token;
}

FormToken FormLexer::string(FormToken &token)
{
    const qsizetype start = pos_++;
    QByteArray value;
    // Bad UTF-8 is only noted here and refused behind the closing quote, so the fault can echo the
    // whole string; a missing quote is reported first.
    bool valid = true;
    while (true) {
        if (pos_ >= text_.size() || text_.at(pos_) == '\n' || text_.at(pos_) == '\r')
            fail(QStringLiteral("unterminated string"));
        const Utf8Character c = DecodeUtf8(text_, pos_);
        valid = valid && c.valid;
        if (c.code == u'"' && c.valid)
            break;
        if (c.code != u'\\' || !c.valid) {
            value += text_.mid(pos_, c.length);
            pos_ += c.length;
            continue;
        }
        ++pos_;
        if (pos_ >= text_.size())
            fail(QStringLiteral("unterminated string"));
        // One byte decides, as the known escapes are all ASCII. For an unknown one the fault
        // decodes again from this byte, to echo a whole character.
        const char escaped = text_.at(pos_++);
        if (escaped == 'n')
            value += '\n';
        else if (escaped == 't')
            value += '\t';
        else if (escaped == '"' || escaped == '\\')
            value += escaped;
        else
            fail(QStringLiteral("unknown escape \\%1 in string")
                     .arg(EchoBytes(text_.mid(pos_ - 1, DecodeUtf8(text_, pos_ - 1).length))));
    }
    ++pos_;
    token.raw = text_.mid(start, pos_ - start);
    // Not a silent replacement character: the text would not be what its maker wrote.
    if (!valid)
        fail(QStringLiteral("string is not UTF-8: \"%1\"").arg(EchoBytes(value)));
    token.kind = FormToken::String;
    token.text = QString::fromUtf8(value);
    return token;
}

void FormTokens::Advance()
{
    try {
        // If this throws, token_ keeps the token before the fault.
        token_ = lexer_.Next();
    } catch (const EFormError &error) {
        Fail(error.Line(), error.Fault());
    }
}

void FormTokens::Fail(int line, const QString &fault) const
{
    throw EFormError(source_, line, fault);
}

bool FormTokens::IsSymbol(const char *symbol) const
{
    // The kind counts too: the string "=" has the same text as the symbol.
    return token_.kind == FormToken::Symbol && token_.text == QLatin1String(symbol);
}

bool FormTokens::IsKeyword(const char *word) const
{
    return token_.kind == FormToken::Identifier && token_.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

void FormTokens::ExpectSymbol(const char *symbol)
{
    if (!IsSymbol(symbol))
        Fail(QStringLiteral("expected '%1' but found %2").arg(QLatin1String(symbol), Describe()));
    Advance();
}

QString FormTokens::ExpectIdentifier(const QString &what)
{
    if (token_.kind != FormToken::Identifier || token_.text.contains(u'.'))
        Fail(QStringLiteral("expected %1 but found %2").arg(what, Describe()));
    const QString text = token_.text;
    Advance();
    return text;
}

QString FormTokens::ReadString()
{
    // The first token is taken unchecked, so call this only at a String. Blanks are skipped
    // between tokens, so "ab" + and "cd" on the next line give abcd.
    QString value = token_.text;
    Advance();
    while (IsSymbol("+")) {
        Advance();
        if (token_.kind != FormToken::String)
            Fail(QStringLiteral("expected a string after '+' but found %1").arg(Describe()));
        value += token_.text;
        Advance();
    }
    return value;
}

QString FormTokens::Describe() const
{
    switch (token_.kind) {
    case FormToken::End:
        return QStringLiteral("the end of the definition");
    case FormToken::String:
        return QStringLiteral("a string");
    case FormToken::Integer:
        return QStringLiteral("the number %1").arg(EchoBytes(token_.raw));
    default:
        return QStringLiteral("\"%1\"").arg(EchoBytes(token_.raw));
    }
}
