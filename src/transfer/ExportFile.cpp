#include "ExportFile.h"

#include <QCoreApplication>
#include <QSaveFile>

namespace ExportFile {

bool write(const QString& path, const Content& content, QString* error)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(false); // never write over the old file in place
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QCoreApplication::translate("ExportFile", "cannot write %1 (%2)").arg(path, file.errorString());
        return false;
    }
    // The records are the customers' data, kept like the database: for the owner only. A file system without
    // modes (a FAT stick) refuses, and the file is written all the same.
    (void)file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    bool writeFailed = false;
    const Put put = [&](const QByteArray& bytes) {
        if (!writeFailed && file.write(bytes) != bytes.size())
            writeFailed = true;
        return !writeFailed;
    };
    QString contentError;
    const bool made = content(put, &contentError);
    if (!made && !contentError.isEmpty()) {
        *error = contentError;
        file.cancelWriting();
        return false;
    }
    if (!made || writeFailed || !file.commit()) {
        *error = QCoreApplication::translate("ExportFile", "cannot write %1 (%2)").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace ExportFile
