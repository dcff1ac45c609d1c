#include "RecordCsv.h"

#include "Csv.h"
#include "ExportFile.h"
#include "Iconv.h"
#include "records/DayCount.h"
#include "records/RecordFields.h"
#include "records/SchemaVersion.h"
#include "records/SearchIndex.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <array>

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

// The file's bytes as text: UTF-8 (its byte-order mark dropped), or the named encoding through iconv.
bool decodeText(const QByteArray& bytes, const QString& path, const QByteArray& encoding, QString* text, QString* error)
{
    if (encoding.isEmpty()) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        *text = decoder(bytes);
        if (decoder.hasError()) {
            *error = QStringLiteral("%1 is not UTF-8 text; save it from the spreadsheet as \"CSV UTF-8\", or name "
                                    "its encoding with --encoding (--encoding WINDOWS-1252 for a French Excel, "
                                    "--encoding WINDOWS-1256 for an Arabic one)")
                         .arg(path);
            return false;
        }
    } else {
        QByteArray utf8;
        qsizetype failedAt = -1;
        if (!Iconv::toUtf8(bytes, encoding, &utf8, &failedAt)) {
            *error = failedAt < 0 ? QStringLiteral("unknown encoding \"%1\"").arg(QString::fromLatin1(encoding))
                                  : QStringLiteral("%1 is not %2 text (byte %3)")
                                        .arg(path, QString::fromLatin1(encoding))
                                        .arg(failedAt + 1);
            return false;
        }
        *text = QString::fromUtf8(utf8);
    }
    if (text->startsWith(QChar(0xFEFF)))
        text->remove(0, 1);
    return true;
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
                *error = QStringLiteral("line %1: the column \"%2\" appears twice").arg(header.number).arg(title);
                return false;
            }
            columns->id = f;
            continue;
        }
        const auto found = known.constFind(normalisedTitle(title));
        if (found == known.cend()) {
            *error = QStringLiteral("line %1: unknown column \"%2\" (the columns are: %3)")
                         .arg(header.number)
                         .arg(title, titles.join(QStringLiteral(", ")));
            return false;
        }
        if (columns->position[*found] >= 0) {
            *error = QStringLiteral("line %1: the column \"%2\" appears twice").arg(header.number).arg(title);
            return false;
        }
        columns->position[*found] = f;
        if (normalisedTitle(title) == oldDateTitle)
            columns->oldDateName = true;
    }
    for (int i = 0; i < titles.size(); ++i) {
        if (columns->position.at(i) < 0) {
            *error = QStringLiteral("line %1: the header has no column \"%2\"").arg(header.number).arg(titles.at(i));
            return false;
        }
    }
    return true;
}

struct ReadLine
{
    AttestationRecord record;
    int line = 0;
    qint64 oldId = 0; // the old table's id, when the file has that column
};

Order orderOf(const QList<ReadLine>& lines, bool hasIds)
{
    if (hasIds)
        return Order::ById;
    bool increases = false;
    bool decreases = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        increases = increases || lines.at(i).record.startDate > lines.at(i - 1).record.startDate;
        decreases = decreases || lines.at(i).record.startDate < lines.at(i - 1).record.startDate;
    }
    if (!increases)
        return Order::NewestFirst; // as our export writes it, and as this import always read a file
    if (!decreases)
        return Order::OldestFirst;
    return Order::ByDate;
}

// The lines in the order they are inserted: the oldest first, so the last gets the greatest id.
QList<ReadLine> oldestFirst(QList<ReadLine> lines, Order order)
{
    switch (order) {
    case Order::NewestFirst:
        std::reverse(lines.begin(), lines.end());
        break;
    case Order::OldestFirst:
        break;
    case Order::ByDate:
        std::stable_sort(lines.begin(), lines.end(),
                         [](const ReadLine& a, const ReadLine& b) { return a.record.startDate < b.record.startDate; });
        break;
    case Order::ById:
        std::stable_sort(lines.begin(), lines.end(),
                         [](const ReadLine& a, const ReadLine& b) { return a.oldId < b.oldId; });
        break;
    }
    return lines;
}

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
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    QString text;
    if (!decodeText(file.readAll(), path, options.encoding, &text, error))
        return false;
    QList<Csv::Line> lines = Csv::parse(text, Csv::detectSeparator(text));
    text.clear();
    // A spreadsheet saves the empty rows of its used range as separators only: nothing to import there.
    const auto blank = std::remove_if(lines.begin(), lines.end(), onlySeparators);
    report->separatorRows = static_cast<int>(lines.end() - blank);
    lines.erase(blank, lines.end());
    if (lines.isEmpty()) {
        *error = QStringLiteral("%1 holds no header line").arg(path);
        return false;
    }

    const Csv::Line& header = lines.first();
    if (!header.error.isEmpty()) {
        *error = QStringLiteral("line %1: %2").arg(header.number).arg(header.error);
        return false;
    }
    Columns columns;
    if (!readHeader(header, &columns, error))
        return false;
    const QStringList titles = headerTitles();

    QSet<QString> numbers;
    DbError dbError;
    if (!store.existingNumbers(&numbers, &dbError)) {
        *error = dbError.message;
        return false;
    }
    QHash<QString, int> numbersInFile;
    QList<ReadLine> read;
    for (qsizetype l = 1; l < lines.size(); ++l) {
        const Csv::Line& line = lines.at(l);
        if (!line.error.isEmpty()) {
            report->refused << Problem{line.number, line.error};
            continue;
        }
        if (line.fields.size() < header.fields.size()) {
            report->refused << Problem{line.number, QStringLiteral("missing column: %1 fields instead of %2")
                                                        .arg(line.fields.size())
                                                        .arg(header.fields.size())};
            continue;
        }
        if (line.fields.size() > header.fields.size()) {
            report->refused << Problem{
                line.number,
                QStringLiteral("too many fields: %1 instead of %2").arg(line.fields.size()).arg(header.fields.size())};
            continue;
        }
        ReadLine entry;
        entry.line = line.number;
        AttestationRecord& record = entry.record;
        QString reason;
        const auto texts = textsOf(record);
        for (int c = 0; c < textColumns; ++c) {
            const QString& value = *texts[static_cast<size_t>(c)] =
                Csv::readValue(line.fields.at(columns.position.at(c)));
            if (!reason.isEmpty())
                continue;
            if (SearchIndex::characterCount(value) > Schema::maxTextLength)
                reason =
                    QStringLiteral("text over %1 characters in \"%2\"").arg(Schema::maxTextLength).arg(titles.at(c));
            // The windows' rule: no field may be empty (spaces count as text). Old data may need them anyway.
            else if (value.isEmpty() && !options.allowEmpty)
                reason = QStringLiteral("empty \"%1\" (--allow-empty imports it)").arg(titles.at(c));
            // Nothing types a NUL; the engine would cut the text there or keep a character no window shows.
            else if (value.contains(QChar(u'\0')))
                reason = QStringLiteral("NUL character in \"%1\"").arg(titles.at(c));
        }
        const QString dateText = line.fields.at(columns.position.at(textColumns));
        bool twoDigitYear = false;
        if (reason.isEmpty() && !parseDate(dateText, today, &record.startDate, &twoDigitYear))
            reason = QStringLiteral("impossible date \"%1\" (expected day first: dd/MM/yyyy HH:mm:ss)").arg(dateText);
        // mdb-export without -T writes the month first with a two-digit year: read day first, 06/08/26 would
        // quietly become 6 August.
        if (reason.isEmpty() && twoDigitYear && columns.oldDateName)
            reason = QStringLiteral("date \"%1\" with a two-digit year in the old table's export: mdb-export writes "
                                    "the month first unless it is run with -T '%d/%m/%Y %H:%M:%S'")
                         .arg(dateText);
        // A date far ahead is a typing slip (a wrong year) that would stand as the newest record for years.
        if (reason.isEmpty() && DayCount::toDateTime(record.startDate).date() > today.addYears(1))
            reason = QStringLiteral("date \"%1\" is more than a year after today").arg(dateText);
        if (reason.isEmpty() && columns.id >= 0) {
            bool isNumber = false;
            entry.oldId = line.fields.at(columns.id).trimmed().toLongLong(&isNumber);
            if (!isNumber)
                reason = QStringLiteral("impossible id \"%1\"").arg(line.fields.at(columns.id));
        }
        if (!reason.isEmpty()) {
            report->refused << Problem{line.number, reason};
            continue;
        }
        if (numbers.contains(record.certificateNumber)) {
            report->duplicates << Problem{
                line.number, QStringLiteral("number %1 is already in the database").arg(record.certificateNumber)};
        } else if (const auto earlier = numbersInFile.constFind(record.certificateNumber);
                   earlier != numbersInFile.cend()) {
            report->duplicates << Problem{
                line.number,
                QStringLiteral("number %1 is also on line %2").arg(record.certificateNumber).arg(*earlier)};
        } else {
            numbersInFile.insert(record.certificateNumber, line.number);
        }
        read << entry;
    }
    lines.clear();
    report->accepted = static_cast<int>(read.size());
    report->order = orderOf(read, columns.id >= 0);
    read = oldestFirst(std::move(read), report->order);
    if (!read.isEmpty()) {
        report->newestLine = read.last().line;
        report->newestNumber = read.last().record.certificateNumber;
    }
    if (!report->refused.isEmpty()) {
        *error = QStringLiteral("%1 line(s) refused; nothing imported").arg(report->refused.size());
        return false;
    }
    if (!report->duplicates.isEmpty() && !options.allowDuplicates) {
        *error = QStringLiteral("%1 duplicate number(s); nothing imported (--allow-duplicates imports them)")
                     .arg(report->duplicates.size());
        return false;
    }
    if (!options.apply)
        return true;
    QList<AttestationRecord> records;
    records.reserve(read.size());
    for (const ReadLine& entry : std::as_const(read))
        records << entry.record;
    // The numbers read above may be stale: another import may have committed since. Read again under the
    // table's write lock, which holds off any other writer until this one commits.
    const auto recheck = [&](DbError* checkError) {
        if (options.allowDuplicates)
            return true;
        QSet<QString> present;
        if (!store.existingNumbers(&present, checkError))
            return false;
        for (const ReadLine& entry : std::as_const(read)) {
            if (present.contains(entry.record.certificateNumber))
                report->duplicates << Problem{entry.line, QStringLiteral("number %1 was added meanwhile by another "
                                                                         "program")
                                                              .arg(entry.record.certificateNumber)};
        }
        if (report->duplicates.isEmpty())
            return true;
        *checkError = {0, QStringLiteral("%1 number(s) were added meanwhile by another program (an import at the "
                                         "same time?)")
                              .arg(report->duplicates.size())};
        return false;
    };
    int failed = -1;
    if (!store.insertAll(records, recheck, {}, &failed, &dbError)) {
        *error = failed >= 0
                     ? QStringLiteral("line %1: %2; nothing imported").arg(read.at(failed).line).arg(dbError.message)
                     : dbError.message + QStringLiteral("; nothing imported");
        return false;
    }
    report->applied = true;
    return true;
}

} // namespace RecordCsv
