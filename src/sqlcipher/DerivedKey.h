#pragma once

#include <QByteArray>
#include <QString>

/// The raw key of an encrypted database file: what the engine derives from the passphrase and the file's salt (its
/// first 16 bytes) with PBKDF2-HMAC-SHA1 in 64,000 rounds, the derivation that makes every keying slow on purpose.
/// The program's passphrase is its own constant, so a file's key depends on its salt alone and is what any copy of
/// the program derives for it: derived once, it is kept in the user's cache folder, readable by its owner only, and
/// later openings key the file at once. A key that does not open its file is forgotten and the passphrase decides.
/// The cache's folder and keys are used only as this class makes them, a folder and regular files of the user's: a
/// link or a pipe there is neither followed nor waited on, but left alone with a warning, and the key derived.
class DerivedKey
{
public:
    /// Looks the key of the file at path up in the cache, or derives it; none when the file has no salt to read
    /// (absent, or shorter than a salt).
    DerivedKey(const QString& path, const QByteArray& passphrase);

    /// The key as the engine takes it in place of a passphrase, "x'<key><salt>'" in hexadecimal; empty when none.
    const QByteArray& keySpec() const { return m_keySpec; }
    /// The key opened its file: cached for the next opening, if it was derived now.
    void keep() const;
    /// The key did not open its file: whatever the cache holds for it goes.
    void forget() const;

    /// Where the keys are cached: the user's cache folder's gpl-attest/keys.
    static QString cacheFolder();

private:
    QString m_cacheFile;
    QByteArray m_key; // the raw key's 32 bytes
    QByteArray m_keySpec;
    bool m_fromCache = false;
};
