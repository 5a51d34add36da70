#pragma once

#include <QByteArray>
#include <QString>

// A file read whole from disk, or why it was not: a FIFO would block the read forever, a device such as /dev/zero
// never ends, and a huge (or sparse) file would be read whole before what it holds could be refused.
struct TFileContents
{
    QByteArray bytes;
    // Empty when the file was read; otherwise why not ("it is not a regular file", the system's word).
    QString error;
    // The file's size when it is larger than the bound, else -1.
    qint64 tooLarge = -1;

    bool ok() const { return error.isEmpty() && tooLarge < 0; }
};

// Reads the file, which must be a regular file of at most maxBytes. Names of Qt's resources (":/...") are read
// through Qt: they are compiled into the program, neither FIFOs nor devices.
TFileContents ReadRegularFile(const QString &fileName, qint64 maxBytes);
