#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor on every way out.
struct Descriptor
{
    int fd;
    ~Descriptor() { ::close(fd); }
};

TFileContents failed(const QString &error)
{
    TFileContents contents;
    contents.error = error;
    return contents;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

TFileContents ReadRegularFile(const QString &fileName, qint64 maxBytes)
{
    TFileContents contents;
    if (fileName.startsWith(u':')) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return failed(file.errorString());
        if (file.size() > maxBytes) {
            contents.tooLarge = file.size();
            return contents;
        }
        contents.bytes = file.readAll();
        return contents;
    }
    // Without O_NONBLOCK opening a FIFO would wait for a writer. The type is the opened descriptor's, so the name
    // cannot be pointed elsewhere between the check and the read.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failed(systemError());
    const Descriptor descriptor{fd};
    struct stat status = {};
    if (::fstat(fd, &status) != 0)
        return failed(systemError());
    if (!S_ISREG(status.st_mode))
        return failed(QStringLiteral("it is not a regular file"));
    if (status.st_size > maxBytes) {
        contents.tooLarge = status.st_size;
        return contents;
    }
    contents.bytes = QByteArray(qsizetype(status.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < contents.bytes.size()) {
        const ssize_t got = ::read(fd, contents.bytes.data() + done, size_t(contents.bytes.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return failed(systemError());
        // A file cut short while it is read has as much as it still holds; one that grows, what it had.
        if (got == 0)
            break;
        done += got;
    }
    contents.bytes.truncate(done);
    return contents;
}
