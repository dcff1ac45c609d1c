#include "Utf8Text.h"

#include <QStringDecoder>

QString utf8Text(QByteArrayView bytes)
{
    // The common case stays on fromUtf8's fast path; only a leading EF BB BF needs the decoder that keeps it.
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}
