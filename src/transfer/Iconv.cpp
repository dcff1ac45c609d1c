#include "Iconv.h"

#include <cerrno>
#include <iconv.h>

namespace Iconv {

bool toUtf8(const QByteArray& bytes, const QByteArray& encoding, QByteArray* utf8, qsizetype* failedAt)
{
    *failedAt = -1;
    utf8->clear();
    iconv_t converter = iconv_open("UTF-8", encoding.constData());
    if (converter == reinterpret_cast<iconv_t>(intptr_t{-1}))
        return false;
    // A single-byte encoding grows at most fourfold into UTF-8; the loop copes with any other.
    QByteArray out(bytes.size() * 4 + 16, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.constData()); // iconv's signature; it does not write there
    size_t inLeft = static_cast<size_t>(bytes.size());
    size_t done = 0;
    bool ok = true;
    while (inLeft > 0) {
        char* next = out.data() + done;
        size_t outLeft = static_cast<size_t>(out.size()) - done;
        const size_t result = iconv(converter, &in, &inLeft, &next, &outLeft);
        done = static_cast<size_t>(next - out.data());
        if (result != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL: a byte that is no character in this encoding, or one cut short at the end.
        *failedAt = bytes.size() - static_cast<qsizetype>(inLeft);
        ok = false;
        break;
    }
    iconv_close(converter);
    if (!ok)
        return false;
    out.truncate(static_cast<qsizetype>(done));
    *utf8 = out;
    return true;
}

} // namespace Iconv
