#include "DerivedKey.h"

#include "Sqlite.h"
#include "platform/Platform.h"

#include <QCoreApplication>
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

// The cache is used only as the program made it: its folder and each key a folder and a regular file of this
// user's, not a link (whose target would be read, changed or replaced) nor a pipe (which would hang the opening).
// Anything else is left alone and said once; the key is derived as without a cache.
void warnUnused(const QString& path, const QString& reason)
{
    qWarning("%s", qPrintable(QCoreApplication::translate("DerivedKey", "the key cache %1 is not used: %2")
                                  .arg(QDir::toNativeSeparators(path), reason)));
}

bool cacheIsOwn(const QString& path, Platform::Kind kind)
{
    QString reason;
    if (Platform::ownEntry(path, kind, &reason) != Platform::Entry::Other)
        return true;
    warnUnused(path, reason);
    return false;
}

QByteArray readCached(const QString& path)
{
    if (!cacheIsOwn(QFileInfo(path).path(), Platform::Kind::Folder) || !cacheIsOwn(path, Platform::Kind::File))
        return {};
    const Platform::Handle fd = Platform::openExisting(path);
    QFile cached;
    if (fd == Platform::noHandle || !cached.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        Platform::close(fd);
        return {};
    }
    return cached.read(keyBytes + 1);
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
    m_key = readCached(m_cacheFile);
    m_fromCache = m_key.size() == keyBytes;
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
    QString reason;
    if (!QDir().mkpath(QFileInfo(folder).path()))
        return;
    if (!Platform::makePrivateFolder(folder, &reason)) {
        warnUnused(folder, reason);
        return;
    }
    // QSaveFile would write through a link: a key is put only in place of a regular file of this user's.
    if (!cacheIsOwn(m_cacheFile, Platform::Kind::File))
        return;
    QSaveFile file(m_cacheFile);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (file.write(m_key) == m_key.size())
        file.commit();
}

void DerivedKey::forget() const
{
    // Removing a link would only take the link away; what is not the program's is left as it is.
    if (!m_cacheFile.isEmpty() &&
        Platform::ownEntry(m_cacheFile, Platform::Kind::File, nullptr) == Platform::Entry::Own)
        QFile::remove(m_cacheFile);
}
