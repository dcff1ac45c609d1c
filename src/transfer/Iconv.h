#pragma once

#include <QByteArray>

/// Text in an older spreadsheet's encoding (WINDOWS-1252, WINDOWS-1256, ...) through the C library's iconv.
namespace Iconv {

/// The bytes converted from `encoding` (as iconv names it) to UTF-8. False when iconv does not know the
/// encoding (*failedAt -1) or when the bytes are not text in it (*failedAt the offset of the first bad byte).
[[nodiscard]] bool toUtf8(const QByteArray& bytes, const QByteArray& encoding, QByteArray* utf8, qsizetype* failedAt);

} // namespace Iconv
