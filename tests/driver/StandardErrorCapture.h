#pragma once

#include <QString>
#include <QTemporaryFile>
#include <QtGlobal>

#include <unistd.h>

#include <cstdio>

// What is written to the standard error stream, at the descriptor, from its construction to Text().
class StandardErrorCapture
{
public:
    StandardErrorCapture()
    {
        if (!file_.open())
            qFatal("no temporary file for the standard error stream");
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        dup2(file_.handle(), STDERR_FILENO);
    }
    ~StandardErrorCapture() { Restore(); }

    QString Text()
    {
        Restore();
        file_.seek(0);
        return QString::fromLocal8Bit(file_.readAll());
    }

private:
    void Restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }

    QTemporaryFile file_;
    int saved_ = -1;
};

// The binding's one line about a library it passed over or a fault of the driver.
inline bool IsOneReport(const QString &said)
{
    return said.startsWith(u"Settings: driver library: ") && said.endsWith(u'\n') && said.count(u'\n') == 1;
}
