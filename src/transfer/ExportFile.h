#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

/// The one way the transfer layer writes a finished file (CSV or spreadsheet export).
namespace ExportFile {

/// Appends bytes to the file; false once a write has failed.
using Put = std::function<bool(const QByteArray& bytes)>;
/// Produces the file's bytes through put; false with error set when the content cannot be made (a read
/// failure), false with error empty after a failed put.
using Content = std::function<bool(const Put& put, QString* error)>;

/// Writes path through a temporary file in its folder, renamed into place only when complete: on any
/// failure the old file, if any, is as it was and error says why.
[[nodiscard]] bool write(const QString& path, const Content& content, QString* error);

} // namespace ExportFile
