/*
 * Formats the fault twice, as the UTF-8 what() and as a QString, keeping its parts apart too.
 */
#include "platform/FormError.h"

EFormError::EFormError(const QString &source, int line, const QString &fault)
    : std::runtime_error(QStringLiteral("%1, line %2: %3").arg(source).arg(line).arg(fault).toStdString()),
      source_(source), line_(line), fault_(fault),
      message_(QStringLiteral("%1, line %2: %3").arg(source).arg(line).arg(fault))
{
}
