#pragma once

#include <QList>
#include <QString>

#include <string>
#include <utility>

// The kinds of error a handler can raise, each with the text the application's exception report shows for it:
// none of them may end the program.
namespace HandlerErrors {

// A text far too long for a message box, over two lines: the report shows its start on one line.
constexpr char LongTextStart[] = "first line\nsecond line ";
std::string LongText();

// Kind, then report.
QList<std::pair<QString, QString>> Kinds();

// The rows of a data-driven test over every kind: columns "kind" and "report", a row named after each kind.
void AddKindRows();

[[noreturn]] void Raise(const QString &kind);

} // namespace HandlerErrors
