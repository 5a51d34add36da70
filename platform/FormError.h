#pragma once

#include <QString>

#include <stdexcept>

// A form definition that cannot be read: the line it failed on and what is wrong there.
class EFormError : public std::runtime_error
{
public:
    EFormError(const QString &source, int line, const QString &fault);
    QString Source() const { return source_; }
    int Line() const { return line_; }
    QString Fault() const { return fault_; }
    QString Message() const { return message_; }

private:
    QString source_;
    int line_;
    QString fault_;
    QString message_;
};
