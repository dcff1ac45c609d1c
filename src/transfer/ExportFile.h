#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

/// The one way the transfer layer writes a finished file (CSV or spreadsheet export): under a hidden temporary
/// name in the target's folder (PendingFile), readable by its owner only, renamed into place only when complete.
/// On any failure the old file, if any, is as it was and error says why; a temporary file that a killed export
/// left is removed by the next export to the same file.
namespace ExportFile {

/// Appends bytes to the file; false once a write has failed.
using Put = std::function<bool(const QByteArray& bytes)>;
/// Produces the file's bytes through put; false with error set when the content cannot be made (a read
/// failure), false with error empty after a failed put.
using Content = std::function<bool(const Put& put, QString* error)>;
/// Writes the whole file at pendingPath (an empty file there) itself; false with error set when it cannot.
using Fill = std::function<bool(const QString& pendingPath, QString* error)>;

/// Writes path with the bytes content gives.
[[nodiscard]] bool write(const QString& path, const Content& content, QString* error);
/// Writes path with what fill writes at the temporary file's path.
[[nodiscard]] bool fill(const QString& path, const Fill& fill, QString* error);

/// When path is a symbolic link, the file that an export to path writes (as cp does, through the link); empty
/// otherwise. What exports tell the user, so that a file written elsewhere than named is never a surprise.
QString linkTarget(const QString& path);

} // namespace ExportFile
