#include "DerivedKey.h"

#include "Sqlite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// The engine's own derivation for files keyed with a passphrase (its defaults, which every file of this program
// was made with).
constexpr int saltBytes = 16;
constexpr int keyBytes = 32;
constexpr int rounds = 64000;

QByteArray readSalt(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray salt = file.read(saltBytes);
    return salt.size() == saltBytes ? salt : QByteArray();
}

QByteArray derive(const QByteArray& passphrase, const QByteArray& salt)
{
    if (QString problem; !SqlCipher::load(&problem))
        return {}; // the opening reports it
    QByteArray key(keyBytes, Qt::Uninitialized);
    if (sqlite().pbkdf2Hmac(passphrase.constData(), int(passphrase.size()),
                            reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), rounds,
                            sqlite().sha1(), keyBytes, reinterpret_cast<unsigned char*>(key.data())) != 1)
        return {};
    return key;
}

} // namespace

QString DerivedKey::cacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/gpl-attest/keys");
}

DerivedKey::DerivedKey(const QString& path, const QByteArray& passphrase)
{
    const QByteArray salt = readSalt(path);
    if (salt.isEmpty())
        return;
    // Named by a digest of the salt and the passphrase: neither is written in the clear, and another passphrase
    // never finds this key.
    m_cacheFile = cacheFolder() + QLatin1Char('/') +
                  QString::fromLatin1(QCryptographicHash::hash(salt + passphrase, QCryptographicHash::Sha256).toHex());
    QFile cached(m_cacheFile);
    if (cached.open(QIODevice::ReadOnly)) {
        m_key = cached.read(keyBytes + 1);
        m_fromCache = m_key.size() == keyBytes;
    }
    if (!m_fromCache)
        m_key = derive(passphrase, salt);
    if (m_key.size() == keyBytes)
        m_keySpec = "x'" + m_key.toHex() + salt.toHex() + "'";
}

void DerivedKey::keep() const
{
    if (m_fromCache || m_key.size() != keyBytes)
        return;
    // A cache that cannot be written costs only the speed of the next opening.
    const QString folder = QFileInfo(m_cacheFile).path();
    if (!QDir().mkpath(folder))
        return;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QSaveFile file(m_cacheFile);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (file.write(m_key) == m_key.size())
        file.commit();
}

void DerivedKey::forget() const
{
    if (!m_cacheFile.isEmpty())
        QFile::remove(m_cacheFile);
}
