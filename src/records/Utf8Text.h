#pragma once

#include <QByteArrayView>
#include <QString>

/// The text of UTF-8 bytes read back from a database or a file, every character kept. QString::fromUtf8 drops a
/// leading U+FEFF (it takes it for a byte-order mark), so a value that starts with one would read back without it
/// and no longer equal what was written.
QString utf8Text(QByteArrayView bytes);
