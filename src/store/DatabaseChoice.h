#pragma once

#include "DatabaseLocation.h"
#include "records/DbError.h"
#include "records/Store.h"
#include "records/StoreCapabilities.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

/// Which database the program and the companion tool work on, and the store that opens it. Taken, in order,
/// from "--database URL" on the command line, the GPL_ATTEST_DATABASE environment variable, "[Database] url="
/// in the settings file, else the program's own file rule (given by the caller). A postgresql:// or postgres://
/// URI, or any text whose first word is followed by "=" (libpq's key=value form: host=..., password=...),
/// selects a PostgreSQL server; anything else is the path of an encrypted file (./NAME for a file named so). A server
/// string holding a password is refused: passwords come only from libpq's own places (~/.pgpass, PGPASSWORD, a service
/// file), so none is ever stored or printed by us.
class DatabaseChoice
{
public:
    enum class Engine { File, Server };
    enum class Source { CommandLine, Environment, Settings, Default };

    /// The program's and the tool's one rule: commandLine (the --database value, or a command's FILE), else the
    /// environment, else the settings, else DatabaseLocation's file, which is looked for (and made, as asked)
    /// only when none of them names a database.
    static DatabaseChoice resolve(const QString& commandLine, DatabaseLocation::Creation creation);
    /// The same with every input given; an empty (or blank) text means "not given".
    static DatabaseChoice resolve(const QString& commandLine, const QString& environment, const QString& settings,
                                  const std::function<QString()>& defaultFile);

    /// The value of "--database URL" or "--database=URL" in arguments, empty if absent.
    static QString commandLineValue(const QStringList& arguments);
    /// arguments without any "--database URL" or "--database=URL".
    static QStringList withoutDatabaseOption(const QStringList& arguments);
    /// Whether the text names a server rather than a file.
    static bool isServer(const QString& address);

    /// A store on the given address, of the engine its text selects (for a reader on another thread, say).
    static std::unique_ptr<Store> makeStore(const QString& address);

    Engine engine() const { return m_engine; }
    Source source() const { return m_source; }
    /// The file path or the server's connection string.
    QString address() const { return m_address; }
    /// For messages: the file's absolute path, or the server and database, never a password.
    QString description() const;

    /// Refuses what cannot be opened safely: a server string that does not parse or holds a password.
    [[nodiscard]] bool check(DbError* error) const;
    /// A store on this database, not yet opened.
    std::unique_ptr<Store> makeStore() const { return makeStore(m_address); }

    /// What the chosen engine does itself: file backups, a search index built later, an upgrade when opened.
    StoreCapabilities capabilities() const;
    /// A file that is not there yet, which a copy makes (a server's database is made ready by createDatabase).
    bool isMissingFile() const;
    /// A new database: a keyed file with its table and search index, its folder made if needed and never over
    /// an existing file; or the tables on a server's empty database (description() names it).
    [[nodiscard]] bool createDatabase(DbError* error) const;

    struct Upgrade
    {
        int from = 0;     // the version found; the current one when nothing was to be done
        QString keptCopy; // a file's verified copy made before the change; empty for a server
    };
    /// Brings an older database to the current structure in one transaction (a file after a verified copy beside
    /// it); a current one is left alone and a newer one refused.
    [[nodiscard]] bool upgrade(const QDateTime& now, Upgrade* result, DbError* error) const;

private:
    Engine m_engine = Engine::File;
    Source m_source = Source::Default;
    QString m_address;
};
