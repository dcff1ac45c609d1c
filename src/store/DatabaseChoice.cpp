#include "DatabaseChoice.h"

#include "files/DatabaseFile.h"
#include "postgres/PgConnection.h"
#include "postgres/PostgresStore.h"
#include "sqlcipher/Schema.h"
#include "sqlcipher/SqlCipherStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString option = QStringLiteral("--database");
const QString optionWithValue = QStringLiteral("--database=");

} // namespace

DatabaseChoice DatabaseChoice::resolve(const QString& commandLine, DatabaseLocation::Creation creation)
{
    const QSettings settings(QStringLiteral("gpl-attest"), QStringLiteral("gpl-attest"));
    return resolve(commandLine, qEnvironmentVariable("GPL_ATTEST_DATABASE"),
                   settings.value(QStringLiteral("Database/url")).toString(),
                   [creation] { return DatabaseLocation::resolve(creation).filePath(); });
}

DatabaseChoice DatabaseChoice::resolve(const QString& commandLine, const QString& environment, const QString& settings,
                                       const std::function<QString()>& defaultFile)
{
    DatabaseChoice choice;
    const std::pair<QString, Source> candidates[] = {
        {commandLine, Source::CommandLine}, {environment, Source::Environment}, {settings, Source::Settings}};
    for (const auto& [text, source] : candidates) {
        if (!text.trimmed().isEmpty()) {
            choice.m_address = text.trimmed();
            choice.m_source = source;
            break;
        }
    }
    if (choice.m_address.isEmpty()) {
        choice.m_address = defaultFile();
        choice.m_source = Source::Default;
    }
    choice.m_engine = isServer(choice.m_address) ? Engine::Server : Engine::File;
    return choice;
}

QString DatabaseChoice::commandLineValue(const QStringList& arguments)
{
    QString value;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == option && i + 1 < arguments.size())
            value = arguments.at(++i);
        else if (arguments.at(i).startsWith(optionWithValue))
            value = arguments.at(i).mid(optionWithValue.size());
    }
    return value;
}

QStringList DatabaseChoice::withoutDatabaseOption(const QStringList& arguments)
{
    QStringList rest;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == option && i + 1 < arguments.size())
            ++i;
        else if (!arguments.at(i).startsWith(optionWithValue))
            rest << arguments.at(i);
    }
    return rest;
}

bool DatabaseChoice::isServer(const QString& address)
{
    const QString text = address.trimmed();
    // libpq reads only "postgresql://" and "postgres://"; a mistyped one ("postgresql:/db", "PostgreSQL://")
    // is still meant for a server, and is refused as an address instead of making a file of that name.
    if (text.startsWith(QLatin1String("postgres:"), Qt::CaseInsensitive) ||
        text.startsWith(QLatin1String("postgresql:"), Qt::CaseInsensitive))
        return true;
    // Any first word followed by "=" is read as libpq's key=value form, whatever the keyword: a list of known
    // keywords sends the others (password=..., options=...) to a file of that name. A file whose name looks so
    // is given as ./NAME. (Read by hand: this runs on every start, where a pattern's compilation would cost more
    // than the whole test.)
    const auto letter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; };
    if (text.isEmpty() || !letter(text.front()))
        return false;
    qsizetype at = 1;
    while (at < text.size() && (letter(text.at(at)) || (text.at(at) >= u'0' && text.at(at) <= u'9')))
        ++at;
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    return at < text.size() && text.at(at) == u'=';
}

std::unique_ptr<Store> DatabaseChoice::makeStore(const QString& address)
{
    if (isServer(address))
        return std::make_unique<PostgresStore>(address);
    return std::make_unique<SqlCipherStore>(address);
}

QString DatabaseChoice::description() const
{
    return m_engine == Engine::Server ? PgConnection::describe(m_address) : QFileInfo(m_address).absoluteFilePath();
}

bool DatabaseChoice::check(DbError* error) const
{
    if (m_engine == Engine::File)
        return true;
    DbProblem problem = DbProblem::ServerAddress;
    if (!PgConnection::checkConnectionString(m_address, &problem)) {
        *error = {PgConnection::connectionError, problem, {description()}, {}};
        return false;
    }
    return true;
}

StoreCapabilities DatabaseChoice::capabilities() const
{
    return m_engine == Engine::Server ? PostgresStore::capabilities : SqlCipherStore::capabilities;
}

bool DatabaseChoice::isMissingFile() const
{
    return m_engine == Engine::File && !QFileInfo::exists(m_address);
}

bool DatabaseChoice::createDatabase(DbError* error) const
{
    if (!check(error))
        return false;
    if (m_engine == Engine::Server) {
        return PostgresStore::createSchema(m_address, error);
    }
    const QString path = description();
    // The data folder's database, as the program would make it, may need its folder.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        *error = DbError::fileError(DbProblem::CannotCreateFolder, {folder});
        return false;
    }
    return DatabaseFile::create(path, SqlCipherStore::password(), error);
}

bool DatabaseChoice::upgrade(const QDateTime& now, Upgrade* result, DbError* error) const
{
    *result = {};
    if (!check(error))
        return false;
    if (m_engine == Engine::Server)
        return PostgresStore::upgradeSchema(m_address, &result->from, error);
    DatabaseFile::Upgrade upgraded;
    if (!DatabaseFile::upgrade(description(), SqlCipherStore::password(), now, &upgraded, error))
        return false;
    result->from = upgraded.from;
    result->keptCopy = upgraded.keptCopy;
    return true;
}
