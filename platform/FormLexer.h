#pragma once

#include <QByteArray>
#include <QString>

// One word of a form definition: a name, a whole number, a string or a symbol, with the line it starts on.
struct FormToken
{
    enum Kind
    {
        End,
        Identifier,
        Integer,
        String,
        Symbol
    };
    Kind kind = End;
    QString text;
    QByteArray raw; // as written, for an error to echo
    qint64 integer = 0;
    int line = 1;
};

// Reads the definition's bytes as UTF-8. A line ends with CR, LF or CR LF. A fault throws EFormError without the
// definition's name, which FormTokens adds.
class FormLexer
{
public:
    explicit FormLexer(const QByteArray &text) : text_(text) {}
    FormToken Next();

private:
    bool skipLineEnd();
    void skipBlanks();
    FormToken identifier(FormToken &token);
    FormToken number(FormToken &token);
    FormToken string(FormToken &token);
    [[noreturn]] void fail(const QString &fault) const;

    QByteArray text_;
    qsizetype pos_ = 0;
    int line_ = 1;
};

// The token the reading stands at, and the checks on it that every part of the reading shares: each fault names
// the definition, the line and what was found instead.
class FormTokens
{
public:
    FormTokens(const QByteArray &text, const QString &sourceName) : lexer_(text), source_(sourceName) {}

    const FormToken &Current() const { return token_; }
    void Advance();

    bool IsSymbol(const char *symbol) const;
    bool IsKeyword(const char *word) const;
    void ExpectSymbol(const char *symbol);
    // A name without dots: a component, a class, a set member.
    QString ExpectIdentifier(const QString &what);
    // A string, joined to those that follow it with '+'.
    QString ReadString();
    // The current token as an error names it.
    QString Describe() const;

    [[noreturn]] void Fail(int line, const QString &fault) const;
    [[noreturn]] void Fail(const QString &fault) const { Fail(token_.line, fault); }

private:
    FormLexer lexer_;
    QString source_;
    FormToken token_;
};
