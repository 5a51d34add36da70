#pragma once

#include "controls/SetupSupporter.h"
#include "platform/Application.h"

#include <QList>
#include <QString>
#include <QTest>

#include <new>
#include <stdexcept>
#include <string>
#include <utility>

// The kinds of error a handler can raise, each with the text the application's exception report shows for it:
// none of them may end the program.
namespace HandlerErrors {

// A text far too long for a message box, over two lines: the report shows its start on one line.
constexpr char LongTextStart[] = "first line\nsecond line ";
inline std::string LongText()
{
    return LongTextStart + std::string(10 * 1024 * 1024, 'x');
}

// Kind, then report.
inline QList<std::pair<QString, QString>> Kinds()
{
    const QString longStart = QString::fromLatin1(LongTextStart);
    const QString longReport = QString(longStart).replace(u'\n', QStringLiteral("\\x0A")) +
                               QString(TApplication::ReportLength - longStart.size(), u'x') + QStringLiteral("...");
    return {{QStringLiteral("standard error"), QStringLiteral("reading failed")},
            {QStringLiteral("out of memory"), QStringLiteral("Out of memory")},
            {QStringLiteral("no timer left"), QStringLiteral("Not enough timers available")},
            {QStringLiteral("unknown kind"), QStringLiteral("An unknown error occurred")},
            {QStringLiteral("10 MB text"), longReport}};
}

// The rows of a data-driven test over every kind: columns "kind" and "report", a row named after each kind.
inline void AddKindRows()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("report");
    for (const auto &[kind, report] : Kinds())
        QTest::newRow(qPrintable(kind)) << kind << report;
}

[[noreturn]] inline void Raise(const QString &kind)
{
    if (kind == u"out of memory")
        throw std::bad_alloc();
    if (kind == u"no timer left")
        throw EOutOfResources("Not enough timers available");
    if (kind == u"unknown kind")
        throw 42;
    if (kind == u"10 MB text")
        throw std::runtime_error(LongText());
    throw std::runtime_error("reading failed");
}

} // namespace HandlerErrors
