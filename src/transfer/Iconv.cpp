#include "Iconv.h"

#include <cerrno>
#include <iconv.h>

namespace Iconv {

namespace {

const auto invalidConverter = reinterpret_cast<void*>(intptr_t{-1});

} // namespace

Converter::Converter(const QByteArray& encoding) : m_converter(iconv_open("UTF-8", encoding.constData())) {}

Converter::~Converter()
{
    if (isValid())
        iconv_close(static_cast<iconv_t>(m_converter));
}

bool Converter::isValid() const
{
    return m_converter != invalidConverter;
}

bool Converter::add(QByteArrayView bytes, bool last, QByteArray* utf8, qsizetype* failedAt)
{
    *failedAt = -1;
    if (!isValid())
        return false;
    QByteArray input = m_carry + bytes.toByteArray();
    const qsizetype inputStart = m_consumed - m_carry.size();
    m_carry.clear();
    // A single-byte encoding grows at most fourfold into UTF-8; the loop copes with any other.
    const qsizetype before = utf8->size();
    utf8->resize(before + input.size() * 4 + 16);
    char* in = input.data();
    size_t inLeft = static_cast<size_t>(input.size());
    size_t done = static_cast<size_t>(before);
    bool ok = true;
    while (inLeft > 0) {
        char* next = utf8->data() + done;
        size_t outLeft = static_cast<size_t>(utf8->size()) - done;
        const size_t result = iconv(static_cast<iconv_t>(m_converter), &in, &inLeft, &next, &outLeft);
        done = static_cast<size_t>(next - utf8->data());
        if (result != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            utf8->resize(utf8->size() * 2);
            continue;
        }
        // A character cut short by the end of this piece: its bytes wait for the next one.
        if (errno == EINVAL && !last) {
            m_carry = QByteArray(in, static_cast<qsizetype>(inLeft));
            inLeft = 0;
            break;
        }
        // EILSEQ, or EINVAL at the very end: a byte that is no character in this encoding, or one cut short.
        *failedAt = inputStart + input.size() - static_cast<qsizetype>(inLeft);
        ok = false;
        break;
    }
    utf8->truncate(static_cast<qsizetype>(done));
    m_consumed += bytes.size();
    return ok;
}

bool toUtf8(const QByteArray& bytes, const QByteArray& encoding, QByteArray* utf8, qsizetype* failedAt)
{
    utf8->clear();
    Converter converter(encoding);
    if (!converter.isValid()) {
        *failedAt = -1;
        return false;
    }
    return converter.add(bytes, true, utf8, failedAt);
}

} // namespace Iconv
