#pragma once

#include <QByteArray>
#include <QByteArrayView>

/// Text in an older spreadsheet's encoding (WINDOWS-1252, WINDOWS-1256, ...) through the C library's iconv.
namespace Iconv {

/// Converts text that arrives in pieces from `encoding` (as iconv names it) to UTF-8. A character cut by the
/// end of a piece is completed by the next one.
class Converter
{
public:
    explicit Converter(const QByteArray& encoding);
    ~Converter();
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    /// False when iconv does not know the encoding.
    bool isValid() const;
    /// Appends the UTF-8 of the next piece to utf8; `last` says that no piece follows. False when the bytes
    /// are not text in the encoding: *failedAt is then the offset of the first bad byte from the first piece.
    [[nodiscard]] bool add(QByteArrayView bytes, bool last, QByteArray* utf8, qsizetype* failedAt);

private:
    void* m_converter;
    QByteArray m_carry; // the start of a character cut by the end of the previous piece
    qsizetype m_consumed = 0;
};

/// The bytes converted from `encoding` (as iconv names it) to UTF-8. False when iconv does not know the
/// encoding (*failedAt -1) or when the bytes are not text in it (*failedAt the offset of the first bad byte).
[[nodiscard]] bool toUtf8(const QByteArray& bytes, const QByteArray& encoding, QByteArray* utf8, qsizetype* failedAt);

} // namespace Iconv
