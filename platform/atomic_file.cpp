#include "atomic_file.h"

#include <QSaveFile>

namespace velmora {

QString writeFileAtomically(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    // QSaveFile buffers small writes, and a failure of the buffered flush inside commit() is not seen by it:
    // it would rename the short file over the old one. The explicit flush catches it (ENOSPC, EIO).
    if (file.write(data) != data.size() || !file.flush()) {
        const QString why = file.errorString();
        file.cancelWriting();
        file.commit();  // removes the temporary file
        return why;
    }
    if (!file.commit()) return file.errorString();
    return {};
}

}  // namespace velmora
