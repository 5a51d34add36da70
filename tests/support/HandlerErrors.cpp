/*
 * Raises handler errors by name and pairs each name with the report expected for it. Kinds
 * supplies the pairs and AddKindRows turns them into test rows. The names there must match those
 * Raise compares, since Raise answers an unknown name with the plain "reading failed" error.
 */
#include "support/HandlerErrors.h"

#include "controls/SetupSupporter.h"
#include "platform/Application.h"

#include <QTest>

#include <new>
#include <stdexcept>

namespace HandlerErrors {

std::string LongText()
{
    return LongTextStart + std::string(10 * 1024 * 1024, 'x');
}

QList<std::pair<QString, QString>> Kinds()
{
    const QString longStart = QString::fromLatin1(LongTextStart);
    // The fill is counted before escaping: the 23 characters of the start leave ReportLength - 23
    // for x, though the newline then grows to the four characters \x0A.
    const QString longReport = QString(longStart).replace(u'\n', QStringLiteral("\\x0A")) +
                               QString(TApplication::ReportLength - longStart.size(), u'x') + QStringLiteral("...");
    return {{QStringLiteral("standard error"), QStringLiteral("reading failed")},
            {QStringLiteral("out of memory"), QStringLiteral("Out of memory")},
            {QStringLiteral("no timer left"), QStringLiteral("Not enough timers available")},
            {QStringLiteral("unknown kind"), QStringLiteral("An unknown error occurred")},
            {QStringLiteral("10 MB text"), longReport}};
}

void AddKindRows()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("report");
    for (const auto &[kind, report] : Kinds())
        QTest::newRow(qPrintable(kind)) << kind << report;
}

void Raise(const QString &kind)
{
    if (kind == u"out of memory")
        throw std::bad_alloc();
    if (kind == u"no timer left")
        throw EOutOfResources("Not enough timers available");
    // An int is no std::exception, so only a catch-all handler gets it.
    if (kind == u"unknown kind")
        throw 42;
    if (kind == u"10 MB text")
        throw std::runtime_error(LongText());
    throw std::runtime_error("reading failed");
}

} // namespace HandlerErrors
