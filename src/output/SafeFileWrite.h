#pragma once

#include <QString>

#include <functional>

class QIODevice;

namespace SafeFileWrite {

/// Fills a device with a file's content. False with a message in error refuses the content; false with error
/// left empty is a short write, reported with the device's own reason.
using Content = std::function<bool(QIODevice* device, QString* error)>;

/// Writes the file at path through a temporary file in the same folder, which replaces the old file only
/// when every byte is on the disk: on any failure (no room, no right, content refused) the old file, if any,
/// is as it was and error says why. The file is readable and writable by its owner only.
[[nodiscard]] bool write(const QString& path, const Content& content, QString* error);

} // namespace SafeFileWrite
