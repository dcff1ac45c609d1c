#include "RecordCsv.h"

#include "Csv.h"
#include "ExportFile.h"
#include "Iconv.h"
#include "files/PendingFile.h"
#include "platform/Platform.h"
#include "records/DayCount.h"
#include "records/RecordFields.h"
#include "records/SchemaVersion.h"
#include "records/SearchIndex.h"
#include "records/Utf8Text.h"
#include "sqlcipher/RecordStaging.h"
#include "sqlcipher/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <deque>
#include <optional>

namespace RecordCsv {

namespace {

constexpr QChar separator = u';';
constexpr int textColumns = RecordFields::gridColumnCount;
const QString dateFormat = QStringLiteral("dd/MM/yyyy HH:mm:ss");

// The grid's columns, in its order, then the date.
std::array<QString*, textColumns> textsOf(AttestationRecord& r)
{
    std::array<QString*, textColumns> texts{};
    for (int i = 0; i < textColumns; ++i)
        texts[static_cast<size_t>(i)] = &(r.*RecordFields::grid().at(i)->text);
    return texts;
}

QString formatDate(double days)
{
    return DayCount::toDateTime(days).toString(dateFormat);
}

// Reads up to `maxDigits` digits at text[*at]; returns how many were read (0: none).
int readNumber(const QString& text, qsizetype* at, int maxDigits, int* value)
{
    int digits = 0;
    *value = 0;
    while (*at < text.size() && digits < maxDigits && text.at(*at).isDigit() && text.at(*at).unicode() < 128) {
        *value = *value * 10 + (text.at(*at).unicode() - '0');
        ++*at;
        ++digits;
    }
    return digits;
}

bool readSeparator(const QString& text, qsizetype* at, QChar separatorChar)
{
    if (*at >= text.size() || text.at(*at) != separatorChar)
        return false;
    ++*at;
    return true;
}

// d/M/yyyy or d/M/yy (a two-digit year in today's century, as the date field reads it) with an optional
// H:mm and an optional :ss, as the export writes it and spreadsheets shorten it. Day first always: a
// month-first date reads as an impossible one or as another day, never silently as both.
// (This runs once per line, so it is written out rather than through the general date parser.)
bool parseDate(const QString& text, QDate today, double* days, bool* twoDigitYear)
{
    const QString t = text.trimmed();
    qsizetype at = 0;
    int day = 0;
    int month = 0;
    int year = 0;
    if (!readNumber(t, &at, 2, &day) || !readSeparator(t, &at, u'/') || !readNumber(t, &at, 2, &month) ||
        !readSeparator(t, &at, u'/'))
        return false;
    const int yearDigits = readNumber(t, &at, 4, &year);
    *twoDigitYear = yearDigits == 2;
    if (yearDigits == 2)
        year += today.year() / 100 * 100;
    else if (yearDigits != 4 || year < 1000)
        return false;
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (at < t.size()) {
        if (!readSeparator(t, &at, u' ') || !readNumber(t, &at, 2, &hour) || !readSeparator(t, &at, u':') ||
            !readNumber(t, &at, 2, &minute))
            return false;
        if (at < t.size() && (!readSeparator(t, &at, u':') || !readNumber(t, &at, 2, &second)))
            return false;
        if (at != t.size())
            return false;
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return false;
    *days = DayCount::fromDateTime(QDateTime(date, time));
    return true;
}

QString normalisedTitle(const QString& title)
{
    return title.trimmed().toCaseFolded();
}

// The file's bytes as text, a piece at a time: UTF-8 (a byte-order mark at its start dropped), or the named encoding
// through iconv. A character cut by the end of a piece is completed by the next one.
class Decoder
{
public:
    Decoder(const QString& path, const QByteArray& encoding)
        : m_path(path), m_encoding(encoding), m_converter(encoding.isEmpty() ? QByteArray("UTF-8") : encoding)
    {
    }

    bool decode(QByteArrayView bytes, bool last, QString* text, QString* error)
    {
        if (m_encoding.isEmpty()) {
            *text = m_utf8(bytes);
            if (m_utf8.hasError()) {
                *error =
                    QCoreApplication::translate(
                        "RecordCsv", "%1 is not UTF-8 text; save it from the spreadsheet as \"CSV UTF-8\", or name "
                                     "its encoding with --encoding (--encoding WINDOWS-1252 for a French Excel, "
                                     "--encoding WINDOWS-1256 for an Arabic one)")
                        .arg(m_path);
                return false;
            }
        } else {
            QByteArray utf8;
            qsizetype failedAt = -1;
            if (!m_converter.add(bytes, last, &utf8, &failedAt)) {
                *error = failedAt < 0 ? QCoreApplication::translate("RecordCsv", "unknown encoding \"%1\"")
                                            .arg(QString::fromLatin1(m_encoding))
                                      : QCoreApplication::translate("RecordCsv", "%1 is not %2 text (byte %3)")
                                            .arg(m_path, QString::fromLatin1(m_encoding))
                                            .arg(failedAt + 1);
                return false;
            }
            *text = utf8Text(utf8);
        }
        // A byte-order mark is dropped at the very start of the file only: anywhere else it is a field's text.
        if (m_first && text->startsWith(QChar(0xFEFF)))
            text->remove(0, 1);
        m_first = m_first && text->isEmpty();
        return true;
    }

private:
    QString m_path;
    QByteArray m_encoding;
    QStringDecoder m_utf8{QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom};
    Iconv::Converter m_converter;
    bool m_first = true;
};

// The longest line a record can take: each column and the old table's id at its longest, every character a doubled
// quote (or a character of two UTF-16 units), with a guarding "'", quoted, the separators and the line break. A longer
// line is no record (a file of another kind, a quote never closed) and is refused before more of it is held.
qsizetype maxLineLength()
{
    const qsizetype fields = headerTitles().size() + 1;
    return fields * (2 + 2 * (Schema::maxTextLength + 1)) + (fields - 1) + 1;
}

bool onlySeparators(const Csv::Line& line)
{
    return line.error.isEmpty() && line.fields.size() > 1 &&
           std::all_of(line.fields.cbegin(), line.fields.cend(), [](const QString& f) { return f.isEmpty(); });
}

// Where each value comes from in a line: the field of each of the export's columns, and of the old table's id.
struct Columns
{
    QList<int> position;      // by headerTitles() index
    int id = -1;              // the old table's id column, -1 when absent
    bool oldDateName = false; // the date column is named as in the old table
};

bool readHeader(const Csv::Line& header, Columns* columns, QString* error)
{
    const QStringList titles = headerTitles();
    // Each column by its title in our export, or by its name in the old table (as mdb-export writes it).
    QHash<QString, int> known;
    for (int i = 0; i < titles.size(); ++i)
        known.insert(normalisedTitle(titles.at(i)), i);
    for (int i = 0; i < textColumns; ++i)
        known.insert(normalisedTitle(QLatin1String(RecordFields::grid().at(i)->column)), i);
    const QString oldDateTitle =
        normalisedTitle(QLatin1String(RecordFields::byMember(&AttestationRecord::startDate).column));
    known.insert(oldDateTitle, textColumns);
    const QString idTitle = normalisedTitle(QLatin1String(RecordFields::idColumn));
    columns->position = QList<int>(titles.size(), -1);
    for (int f = 0; f < header.fields.size(); ++f) {
        const QString title = Csv::readValue(header.fields.at(f));
        if (normalisedTitle(title) == idTitle) {
            if (columns->id >= 0) {
                *error = QCoreApplication::translate("RecordCsv", "line %1: the column \"%2\" appears twice")
                             .arg(header.number)
                             .arg(Csv::excerpt(title));
                return false;
            }
            columns->id = f;
            continue;
        }
        const auto found = known.constFind(normalisedTitle(title));
        if (found == known.cend()) {
            *error = QCoreApplication::translate("RecordCsv", "line %1: unknown column \"%2\" (the columns are: %3)")
                         .arg(header.number)
                         .arg(Csv::excerpt(title), titles.join(QStringLiteral(", ")));
            return false;
        }
        if (columns->position[*found] >= 0) {
            *error = QCoreApplication::translate("RecordCsv", "line %1: the column \"%2\" appears twice")
                         .arg(header.number)
                         .arg(Csv::excerpt(title));
            return false;
        }
        columns->position[*found] = f;
        if (normalisedTitle(title) == oldDateTitle)
            columns->oldDateName = true;
    }
    for (int i = 0; i < titles.size(); ++i) {
        if (columns->position.at(i) < 0) {
            *error = QCoreApplication::translate("RecordCsv", "line %1: the header has no column \"%2\"")
                         .arg(header.number)
                         .arg(titles.at(i));
            return false;
        }
    }
    return true;
}

// The staged rows in the order they are inserted: the oldest first, so the last gets the greatest id.
RecordStaging::Order stagingOrder(Order order)
{
    switch (order) {
    case Order::NewestFirst:
        return RecordStaging::Order::AddedReversed;
    case Order::OldestFirst:
        return RecordStaging::Order::Added;
    case Order::ByDate: // by date (the staged key), equal dates in the file's order
    case Order::ById:   // by the old table's id (the staged key)
        break;
    }
    return RecordStaging::Order::ByKey;
}

// The line that becomes the newest record under each order, kept as the lines pass.
struct NewestCandidates
{
    struct Candidate
    {
        int line = 0;
        QString number;
        double key = 0;
    };
    Candidate first, last, latestDate, greatestId;
    bool increases = false;
    bool decreases = false;
    double previousDate = 0;
    int lines = 0;

    void add(int line, const AttestationRecord& record, qint64 oldId)
    {
        if (lines > 0) {
            increases = increases || record.startDate > previousDate;
            decreases = decreases || record.startDate < previousDate;
        }
        previousDate = record.startDate;
        const Candidate here{line, record.certificateNumber, 0};
        if (lines == 0)
            first = here;
        last = here;
        // Sorted by key with equal keys in the file's order, the last of the greatest key comes last.
        if (lines == 0 || record.startDate >= latestDate.key)
            latestDate = {line, record.certificateNumber, record.startDate};
        if (lines == 0 || static_cast<double>(oldId) >= greatestId.key)
            greatestId = {line, record.certificateNumber, static_cast<double>(oldId)};
        ++lines;
    }

    Order order(bool hasIds) const
    {
        if (hasIds)
            return Order::ById;
        if (!increases)
            return Order::NewestFirst; // as our export writes it, and as this import always read a file
        if (!decreases)
            return Order::OldestFirst;
        return Order::ByDate;
    }

    const Candidate& newest(Order order) const
    {
        switch (order) {
        case Order::NewestFirst:
            return first;
        case Order::OldestFirst:
            return last;
        case Order::ByDate:
            return latestDate;
        case Order::ById:
            break;
        }
        return greatestId;
    }
};

} // namespace

QStringList headerTitles()
{
    QStringList titles;
    for (const RecordField* field : RecordFields::grid())
        titles << QString::fromUtf8(field->title);
    titles << QString::fromUtf8(RecordFields::byMember(&AttestationRecord::startDate).title);
    return titles;
}

QString formatLine(const AttestationRecord& record)
{
    AttestationRecord copy = record;
    QString line;
    for (const QString* text : textsOf(copy)) {
        line += Csv::writeField(*text, separator);
        line += separator;
    }
    line += formatDate(record.startDate);
    line += QStringLiteral("\r\n");
    return line;
}

bool writeFile(const QString& path, const RecordSource& source, qint64* written, QString* error)
{
    *written = 0;
    const bool ok = ExportFile::write(
        path,
        [&](const ExportFile::Put& put, QString* readError) {
            QByteArray buffer = QByteArrayLiteral("\xEF\xBB\xBF");
            QStringList titles;
            for (const QString& title : headerTitles())
                titles << Csv::writeField(title, separator);
            buffer += titles.join(separator).toUtf8() + "\r\n";
            bool putFailed = false;
            const bool read = source(
                [&](const AttestationRecord& record) {
                    buffer += formatLine(record).toUtf8();
                    ++*written;
                    if (buffer.size() < (1 << 20))
                        return true;
                    putFailed = !put(buffer);
                    buffer.clear();
                    return !putFailed;
                },
                readError);
            return read && !putFailed && put(buffer);
        },
        error);
    if (!ok)
        *written = 0;
    return ok;
}

bool importFile(Store& store, const QString& path, const ImportOptions& options, ImportReport* report, QString* error)
{
    *report = {};
    const QDate today = options.today.isValid() ? options.today : QDate::currentDate();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QCoreApplication::translate("RecordCsv", "cannot read %1 (%2)").arg(path, file.errorString());
        return false;
    }
    Decoder decoder(path, options.encoding);
    if (!options.encoding.isEmpty() && !Iconv::Converter(options.encoding).isValid()) {
        *error = QCoreApplication::translate("RecordCsv", "unknown encoding \"%1\"")
                     .arg(QString::fromLatin1(options.encoding));
        return false;
    }
    // The numbers already in the database and those of the lines before: both checked as the lines pass.
    // The scratch database is held while the import runs, in the program's own folder: one that a killed import
    // left there is removed by the next. Declared first, it goes after the staging has closed it.
    const QString scratchFolder = RecordStaging::folder();
    PendingFile scratch(scratchFolder + QStringLiteral("/import.db"));
    RecordStaging staging;
    DbError dbError;
    if (QString reason;
        !QDir().mkpath(QFileInfo(scratchFolder).path()) || !Platform::makePrivateFolder(scratchFolder, &reason)) {
        *error = DbError::fileError(DbProblem::CannotCreateFolder, {scratchFolder}, reason).text();
        return false;
    }
    if (!scratch.open(&dbError) || !staging.open(scratch.path(), &dbError) ||
        !staging.readStoreNumbers(store, &dbError)) {
        *error = dbError.text();
        return false;
    }
    const QStringList titles = headerTitles();
    std::optional<Csv::Line> header;
    Columns columns;
    NewestCandidates newest;
    bool failed = false; // a header or scratch database failure, with error set

    const auto readLine = [&](const Csv::Line& line) {
        if (line.overlong) {
            *error = QCoreApplication::translate("RecordCsv", "line %1: %2").arg(line.number).arg(line.error);
            failed = true;
            return;
        }
        // A spreadsheet saves the empty rows of its used range as separators only: nothing to import there.
        if (onlySeparators(line)) {
            ++report->separatorRows;
            return;
        }
        if (!header) {
            header = line;
            if (!line.error.isEmpty()) {
                *error = QCoreApplication::translate("RecordCsv", "line %1: %2").arg(line.number).arg(line.error);
                failed = true;
            } else if (!readHeader(line, &columns, error)) {
                failed = true;
            }
            return;
        }
        if (!line.error.isEmpty()) {
            report->refused << Problem{line.number, line.error};
            return;
        }
        if (line.fields.size() < header->fields.size()) {
            report->refused << Problem{
                line.number, QCoreApplication::translate("RecordCsv", "missing column: %1 fields instead of %2")
                                 .arg(line.fields.size())
                                 .arg(header->fields.size())};
            return;
        }
        if (line.fields.size() > header->fields.size()) {
            report->refused << Problem{line.number,
                                       QCoreApplication::translate("RecordCsv", "too many fields: %1 instead of %2")
                                           .arg(line.fields.size())
                                           .arg(header->fields.size())};
            return;
        }
        AttestationRecord record;
        qint64 oldId = 0;
        QString reason;
        const auto texts = textsOf(record);
        for (int c = 0; c < textColumns; ++c) {
            const QString& value = *texts[static_cast<size_t>(c)] =
                Csv::readValue(line.fields.at(columns.position.at(c)));
            if (!reason.isEmpty())
                continue;
            if (SearchIndex::characterCount(value) > Schema::maxTextLength)
                reason = QCoreApplication::translate("RecordCsv", "text over %1 characters in \"%2\"")
                             .arg(Schema::maxTextLength)
                             .arg(titles.at(c));
            // The windows' rule: no field may be empty (spaces count as text). Old data may need them anyway.
            else if (value.isEmpty() && !options.allowEmpty)
                reason = QCoreApplication::translate("RecordCsv", "empty \"%1\" (--allow-empty imports it)")
                             .arg(titles.at(c));
            // Nothing types a NUL; the engine would cut the text there or keep a character no window shows.
            else if (value.contains(QChar(u'\0')))
                reason = QCoreApplication::translate("RecordCsv", "NUL character in \"%1\"").arg(titles.at(c));
        }
        const QString dateText = line.fields.at(columns.position.at(textColumns));
        bool twoDigitYear = false;
        if (reason.isEmpty() && !parseDate(dateText, today, &record.startDate, &twoDigitYear))
            reason = QCoreApplication::translate("RecordCsv",
                                                 "impossible date \"%1\" (expected day first: dd/MM/yyyy HH:mm:ss)")
                         .arg(Csv::excerpt(dateText));
        // mdb-export without -T writes the month first with a two-digit year: read day first, 06/08/26 would
        // quietly become 6 August.
        if (reason.isEmpty() && twoDigitYear && columns.oldDateName)
            reason = QCoreApplication::translate(
                         "RecordCsv", "date \"%1\" with a two-digit year in the old table's export: mdb-export writes "
                                      "the month first unless it is run with -T '%d/%m/%Y %H:%M:%S'")
                         .arg(Csv::excerpt(dateText));
        // A date far ahead is a typing slip (a wrong year) that would stand as the newest record for years.
        if (reason.isEmpty() && DayCount::toDateTime(record.startDate).date() > today.addYears(1))
            reason = QCoreApplication::translate("RecordCsv", "date \"%1\" is more than a year after today")
                         .arg(Csv::excerpt(dateText));
        if (reason.isEmpty() && columns.id >= 0) {
            bool isNumber = false;
            oldId = line.fields.at(columns.id).trimmed().toLongLong(&isNumber);
            if (!isNumber)
                reason = QCoreApplication::translate("RecordCsv", "impossible id \"%1\"")
                             .arg(Csv::excerpt(line.fields.at(columns.id)));
        }
        if (!reason.isEmpty()) {
            report->refused << Problem{line.number, reason};
            return;
        }
        bool held = false;
        int earlierLine = 0;
        if (!staging.storeHolds(record.certificateNumber, &held, &dbError) ||
            (!held && !staging.claimNumber(record.certificateNumber, line.number, &earlierLine, &dbError))) {
            *error = dbError.text();
            failed = true;
            return;
        }
        if (held)
            report->duplicates << Problem{
                line.number, QCoreApplication::translate("RecordCsv", "number %1 is already in the database")
                                 .arg(Csv::excerpt(record.certificateNumber))};
        else if (earlierLine > 0)
            report->duplicates << Problem{line.number,
                                          QCoreApplication::translate("RecordCsv", "number %1 is also on line %2")
                                              .arg(Csv::excerpt(record.certificateNumber))
                                              .arg(earlierLine)};
        if (options.cutCheck) {
            for (const QString& cut : options.cutCheck(record))
                report->cutShort << Problem{line.number, cut};
        }
        newest.add(line.number, record, oldId);
        // Rows are kept for writing only while the import can still go ahead.
        const bool mayApply = options.apply && report->refused.isEmpty() &&
                              (options.allowDuplicates || report->duplicates.isEmpty()) &&
                              (!options.strict || report->cutShort.isEmpty());
        if (mayApply && !staging.add(record, line.number,
                                     columns.id >= 0 ? static_cast<double>(oldId) : record.startDate, &dbError)) {
            *error = dbError.text();
            failed = true;
        }
    };

    // The file a piece at a time; the separator is the one the title line uses most, so the text is held
    // until that line is whole.
    constexpr qint64 pieceBytes = 1 << 20;
    QByteArray bytes;
    QString text;
    QString start;
    std::optional<Csv::Reader> reader;
    QList<Csv::Line> lines;
    bool atEnd = false;
    while (!atEnd && !failed) {
        bytes.resize(pieceBytes);
        const qint64 got = file.read(bytes.data(), pieceBytes);
        if (got < 0) {
            *report = {};
            *error = QCoreApplication::translate("RecordCsv", "cannot read %1 (%2)").arg(path, file.errorString());
            return false;
        }
        bytes.truncate(got);
        atEnd = got == 0;
        if (!decoder.decode(bytes, atEnd, &text, error)) {
            *report = {};
            return false;
        }
        if (!reader) {
            start += text;
            if (!atEnd && !start.contains(u'\n') && !start.contains(u'\r') && start.size() <= maxLineLength())
                continue;
            reader.emplace(Csv::detectSeparator(start), maxLineLength());
            text = std::move(start);
        }
        reader->add(text, &lines);
        if (atEnd)
            reader->finish(&lines);
        for (const Csv::Line& line : std::as_const(lines)) {
            readLine(line);
            if (failed)
                break;
        }
        lines.clear();
    }
    if (failed)
        return false;
    if (!header) {
        *error = QCoreApplication::translate("RecordCsv", "%1 holds no header line").arg(path);
        return false;
    }

    report->accepted = newest.lines;
    report->order = newest.order(columns.id >= 0);
    if (newest.lines > 0) {
        report->newestLine = newest.newest(report->order).line;
        report->newestNumber = newest.newest(report->order).number;
    }
    if (!report->refused.isEmpty()) {
        *error = QCoreApplication::translate("RecordCsv", "%1 line(s) refused; nothing imported")
                     .arg(report->refused.size());
        return false;
    }
    if (!report->duplicates.isEmpty() && !options.allowDuplicates) {
        *error = QCoreApplication::translate(
                     "RecordCsv", "%1 duplicate number(s); nothing imported (--allow-duplicates imports them)")
                     .arg(report->duplicates.size());
        return false;
    }
    if (options.strict && !report->cutShort.isEmpty()) {
        QList<int> cutLines;
        for (const Problem& cut : std::as_const(report->cutShort)) {
            if (cutLines.isEmpty() || cutLines.last() != cut.line)
                cutLines << cut.line;
        }
        *error = QCoreApplication::translate(
                     "RecordCsv", "%1 line(s) with a value the certificate will not print whole; nothing imported")
                     .arg(cutLines.size());
        return false;
    }
    if (!options.apply)
        return true;
    const RecordStaging::Order order = stagingOrder(report->order);
    // The numbers read above may be stale: another import may have committed since. Read again under the
    // table's write lock, which holds off any other writer until this one commits.
    const auto recheck = [&](DbError* checkError) {
        if (options.allowDuplicates)
            return true;
        if (!staging.readStoreNumbers(store, checkError) ||
            !staging.readHeld(
                order,
                [&](int line, const QString& number) {
                    report->duplicates << Problem{
                        line,
                        QCoreApplication::translate("RecordCsv", "number %1 was added meanwhile by another program")
                            .arg(Csv::excerpt(number))};
                    return true;
                },
                checkError))
            return false;
        if (report->duplicates.isEmpty())
            return true;
        *checkError = {0, DbProblem::NumbersAddedMeanwhile, {QString::number(report->duplicates.size())}, {}};
        return false;
    };
    // The lines of the rows given but perhaps not yet written: a refused row is one of them.
    const int batchRows = std::max(1, options.batchRows);
    std::deque<int> recentLines;
    qint64 given = 0;
    const auto feed = [&](const Store::RecordPut& put, DbError* feedError) {
        return staging.read(
            order,
            [&](const AttestationRecord& record, int line) {
                recentLines.push_back(line);
                if (recentLines.size() > static_cast<size_t>(batchRows) + 1)
                    recentLines.pop_front();
                ++given;
                return put(record);
            },
            feedError);
    };
    qint64 failedIndex = -1;
    if (!store.insertStreamed(feed, batchRows, recheck, {}, &failedIndex, &dbError)) {
        const qint64 recent = failedIndex - (given - static_cast<qint64>(recentLines.size()));
        *error = failedIndex >= 0 && recent >= 0 && recent < static_cast<qint64>(recentLines.size())
                     ? QCoreApplication::translate("RecordCsv", "line %1: %2; nothing imported")
                           .arg(recentLines.at(static_cast<size_t>(recent)))
                           .arg(dbError.text())
                     : QCoreApplication::translate("RecordCsv", "%1; nothing imported").arg(dbError.text());
        return false;
    }
    report->applied = true;
    return true;
}

} // namespace RecordCsv
