#include "SafeFileWrite.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

namespace SafeFileWrite {

bool write(const QString& path, const Content& content, QString* error)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(false); // never write over the old file in place
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QCoreApplication::translate("SafeFileWrite", "Cannot create %1: %2")
                     .arg(QFileInfo(path).fileName(), file.errorString());
        return false;
    }
    // A certificate or a list names customers: for the owner only, like the database and the exports. A file
    // system without modes (a FAT stick) refuses, and the file is written all the same.
    (void)file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString contentError;
    const bool filled = content(&file, &contentError);
    if (!filled && !contentError.isEmpty()) {
        *error = contentError;
        file.cancelWriting();
        return false;
    }
    // A short write (disk full, file size limit) is not always reported by write(): compare what landed on
    // the disk before the old file is replaced.
    const qint64 written = file.pos();
    if (!filled || !file.flush() || file.size() != written || !file.commit()) {
        const QString reason = file.error() != QFileDevice::NoError
                                   ? file.errorString()
                                   : QCoreApplication::translate("SafeFileWrite", "the disk may be full");
        *error =
            QCoreApplication::translate("SafeFileWrite", "Cannot write %1: %2").arg(QFileInfo(path).fileName(), reason);
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace SafeFileWrite
