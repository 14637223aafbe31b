#include "atomic_file.h"

#include <unistd.h>

#include <QSaveFile>
#include <cerrno>
#include <cstring>

namespace velmora {

namespace {

// The operating system's reason for the last failure. QSaveFile's own text is "Unknown error" for a failed
// write or flush on a full disk, so the bytes go out through its descriptor, where errno tells why.
QString osReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Every byte to the descriptor; 0, or the errno of the failure.
int writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<std::size_t>(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        data += n;
        size -= n;
    }
    return 0;
}

}  // namespace

QString writeFileAtomically(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int error = errno;
        const QString why = file.errorString();
        return error && why == QLatin1String("Unknown error") ? osReason(error) : why;
    }
    // Written past QSaveFile's buffer: a failure of its buffered flush inside commit() would not be seen and
    // the short file renamed over the old one (ENOSPC, EIO).
    if (const int error = writeAll(file.handle(), data.constData(), data.size())) {
        file.cancelWriting();
        file.commit();  // removes the temporary file
        return osReason(error);
    }
    errno = 0;
    if (!file.commit()) {
        const int error = errno;
        const QString why = file.errorString();
        return error && why == QLatin1String("Unknown error") ? osReason(error) : why;
    }
    return {};
}

}  // namespace velmora
