#pragma once

#include "records/AttestationRecord.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

/// A temporary working directory, made current for the fixture's life, optionally holding a fresh keyed
/// database named as the program expects it. The previous working directory is restored at the end.
class TestDatabase
{
public:
    enum class Content { Empty, NoDatabase };
    explicit TestDatabase(Content content = Content::Empty);
    ~TestDatabase();

    bool isValid() const { return m_valid; }
    QString path() const;
    QString directory() const { return m_dir.path(); }

    /// A plausible record, varied by n (owner "OWNER n", number "n-2020"...).
    static AttestationRecord sampleRecord(int n);
    /// SQL that takes the search index away and leaves the table, as a database made before the index existed.
    static QString dropSearchIndexSql();
    /// Writes at path what an Access file begins with: a version word, then its engine's name ("Standard Jet DB"
    /// for .mdb, "Standard ACE DB" for .accdb), on a 4096-byte page. False when the file cannot be written.
    static bool writeAccessFile(const QString& path, const QByteArray& engine = QByteArrayLiteral("Standard Jet DB"),
                                const QByteArray& version = QByteArray("\x00\x01\x00\x00", 4));

private:
    QTemporaryDir m_dir;
    QString m_previous;
    bool m_valid = false;
};
