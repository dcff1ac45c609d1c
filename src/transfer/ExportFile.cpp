/*
 * Writes an export file through a PendingFile temporary file, which is renamed into place only
 * once it is complete. fill finds the real file behind a symbolic link, opens the pending file and
 * hands its path to the caller's Fill. It then reopens the written file to sync it to disk before
 * committing. write builds on fill: it opens the pending file and gives a Content producer a Put
 * that appends bytes.
 */
#include "ExportFile.h"

#include "files/PendingFile.h"
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace ExportFile {

namespace {

QString cannotWrite(const QString& path, const QString& reason)
{
    return QCoreApplication::translate("ExportFile", "cannot write %1 (%2)").arg(path, reason);
}

} // namespace

QString linkTarget(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return {};
    // A link to a file not there yet names the file it makes.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

bool fill(const QString& path, const Fill& fill, QString* error)
{
    const QString target = linkTarget(path);
    // Writing at the link's target makes the commit replace that file, not the link itself.
    PendingFile pending(target.isEmpty() ? path : target);
    DbError dbError;
    if (!pending.open(&dbError)) {
        *error = cannotWrite(path, dbError.text());
        return false;
    }
    if (!fill(pending.path(), error))
        return false;
    // Only what is on the disk is put in place.
    QFile written(pending.path());
    // The Fill has closed its own handle, so a fresh read-only handle is opened to sync what
    // reached the file.
    if (!written.open(QIODevice::ReadOnly) || !Platform::syncFile(written)) {
        *error = cannotWrite(path, written.errorString());
        return false;
    }
    written.close();
    if (!pending.commit(PendingFile::Replace::Existing, &dbError)) {
        *error = cannotWrite(path, dbError.text());
        return false;
    }
    return true;
}

bool write(const QString& path, const Content& content, QString* error)
{
    return fill(
        path,
        [&](const QString& pendingPath, QString* fillError) {
            QFile file(pendingPath);
            if (!file.open(QIODevice::WriteOnly)) {
                *fillError = cannotWrite(path, file.errorString());
                return false;
            }
            bool writeFailed = false;
            // Once a write fails, the failure sticks: later puts write nothing and return false,
            // so a partial write cannot go unnoticed.
            const Put put = [&](const QByteArray& bytes) {
                if (!writeFailed && file.write(bytes) != bytes.size())
                    writeFailed = true;
                return !writeFailed;
            };
            QString contentError;
            const bool made = content(put, &contentError);
            // An error from the content itself, such as a read failure, is passed on as it is. A
            // failed put or flush falls through to the write error below.
            if (!made && !contentError.isEmpty()) {
                *fillError = contentError;
                return false;
            }
            if (!made || writeFailed || !file.flush()) {
                *fillError = cannotWrite(path, file.errorString());
                return false;
            }
            return true;
        },
        error);
}

} // namespace ExportFile
