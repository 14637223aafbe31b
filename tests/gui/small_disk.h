// A file system of its own of a few pages (tmpfs), filled up so that the next write fails with ENOSPC as on a
// full disk. Mounting needs root (as in CI); a test skips when the mount is not possible.
#pragma once

#include <sys/mount.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace velmora::test {

class SmallDisk {
public:
    explicit SmallDisk(int kilobytes = 64) {
        if (!dir_.isValid()) return;
        const QByteArray options = "size=" + QByteArray::number(kilobytes * 1024);
        mounted_ = ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0,
                           options.constData()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

    // Writes `bytes` to `name` as a file that is already there.
    bool put(const QString& name, const QByteArray& bytes) const {
        QFile f(filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
    }
    // Takes every free block.
    void fill() const {
        QFile f(filePath(QStringLiteral("filler")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
        const QByteArray block(1024, 'f');
        while (f.write(block) == block.size()) {
        }
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

}  // namespace velmora::test
