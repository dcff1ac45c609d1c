#include "RecordCsv.h"

#include "Csv.h"
#include "store/DayCount.h"
#include "store/RecordFields.h"
#include "store/Schema.h"
#include "store/SearchIndex.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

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

// Reads up to `maxDigits` digits at text[*at]; false when there is none.
bool readNumber(const QString& text, qsizetype* at, int maxDigits, int* value)
{
    int digits = 0;
    *value = 0;
    while (*at < text.size() && digits < maxDigits && text.at(*at).isDigit() && text.at(*at).unicode() < 128) {
        *value = *value * 10 + (text.at(*at).unicode() - '0');
        ++*at;
        ++digits;
    }
    return digits > 0;
}

bool readSeparator(const QString& text, qsizetype* at, QChar separatorChar)
{
    if (*at >= text.size() || text.at(*at) != separatorChar)
        return false;
    ++*at;
    return true;
}

// d/M/yyyy with an optional H:mm and an optional :ss, as the export writes it and spreadsheets shorten it
// (this runs once per line, so it is written out rather than through the general date parser).
bool parseDate(const QString& text, double* days)
{
    const QString t = text.trimmed();
    qsizetype at = 0;
    int day = 0;
    int month = 0;
    int year = 0;
    if (!readNumber(t, &at, 2, &day) || !readSeparator(t, &at, u'/') || !readNumber(t, &at, 2, &month) ||
        !readSeparator(t, &at, u'/') || !readNumber(t, &at, 4, &year) || year < 1000)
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    // The records are the customers' data, kept like the database: for the owner only. A file system without
    // modes (a FAT stick) refuses, and the file is written all the same.
    (void)file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray buffer = QByteArrayLiteral("\xEF\xBB\xBF");
    QStringList titles;
    for (const QString& title : headerTitles())
        titles << Csv::writeField(title, separator);
    buffer += titles.join(separator).toUtf8() + "\r\n";
    bool writeFailed = false;
    const auto flush = [&] {
        if (file.write(buffer) != buffer.size())
            writeFailed = true;
        buffer.clear();
        return !writeFailed;
    };
    const bool read = source(
        [&](const AttestationRecord& record) {
            buffer += formatLine(record).toUtf8();
            ++*written;
            return buffer.size() < (1 << 20) || flush();
        },
        error);
    if (!read || writeFailed || !flush() || !file.commit()) {
        if (read)
            *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        file.cancelWriting();
        *written = 0;
        return false;
    }
    return true;
}

bool exportStore(Store& store, const QString& path, QDate from, QDate to, qint64* written, QString* error)
{
    std::optional<double> start;
    std::optional<double> before;
    if (from.isValid())
        start = DayCount::fromDate(from);
    if (to.isValid())
        before = DayCount::fromDate(to.addDays(1));
    return writeFile(
        path,
        [&](const std::function<bool(const AttestationRecord&)>& visit, QString* readError) {
            DbError dbError;
            bool visitFailed = false;
            const bool ok = store.readAll(
                start, before,
                [&](const AttestationRecord& r) {
                    visitFailed = !visit(r);
                    return !visitFailed;
                },
                &dbError);
            if (!ok && !visitFailed)
                *readError = dbError.message;
            return ok || visitFailed; // a write failure is reported by writeFile
        },
        written, error);
}

bool exportSearch(Store& store, Store::Search search, const QString& prefix, const QString& path, qint64* written,
                  QString* error)
{
    return writeFile(
        path,
        [&](const std::function<bool(const AttestationRecord&)>& visit, QString* readError) {
            constexpr int page = 5000;
            qint64 before = 0;
            for (;;) {
                QList<AttestationRecord> rows;
                DbError dbError;
                if (!store.fetchPage(search, prefix, before, page, &rows, &dbError)) {
                    *readError = dbError.message;
                    return false;
                }
                for (const AttestationRecord& r : std::as_const(rows)) {
                    if (!visit(r))
                        return true; // a write failure is reported by writeFile
                }
                if (rows.size() < page)
                    return true;
                before = rows.last().id;
            }
        },
        written, error);
}

bool importFile(Store& store, const QString& path, const ImportOptions& options, ImportReport* report, QString* error)
{
    *report = {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError()) {
        *error = QStringLiteral("%1 is not UTF-8 text; save it from the spreadsheet as \"CSV UTF-8\"").arg(path);
        return false;
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QList<Csv::Line> lines = Csv::parse(text, Csv::detectSeparator(text));
    if (lines.isEmpty()) {
        *error = QStringLiteral("%1 holds no header line").arg(path);
        return false;
    }

    // Which field of a line feeds which value: by the header's titles, in any order.
    const Csv::Line& header = lines.first();
    if (!header.error.isEmpty()) {
        *error = QStringLiteral("line %1: %2").arg(header.number).arg(header.error);
        return false;
    }
    const QStringList titles = headerTitles();
    QHash<QString, int> known;
    for (int i = 0; i < titles.size(); ++i)
        known.insert(normalisedTitle(titles.at(i)), i);
    QList<int> position(titles.size(), -1);
    for (int f = 0; f < header.fields.size(); ++f) {
        const QString title = Csv::readValue(header.fields.at(f));
        const auto found = known.constFind(normalisedTitle(title));
        if (found == known.cend()) {
            *error = QStringLiteral("line %1: unknown column \"%2\" (the columns are: %3)")
                         .arg(header.number)
                         .arg(title, titles.join(QStringLiteral(", ")));
            return false;
        }
        if (position[*found] >= 0) {
            *error = QStringLiteral("line %1: the column \"%2\" appears twice").arg(header.number).arg(title);
            return false;
        }
        position[*found] = f;
    }
    for (int i = 0; i < titles.size(); ++i) {
        if (position.at(i) < 0) {
            *error = QStringLiteral("line %1: the header has no column \"%2\"").arg(header.number).arg(titles.at(i));
            return false;
        }
    }

    QSet<QString> numbers;
    DbError dbError;
    if (!store.existingNumbers(&numbers, &dbError)) {
        *error = dbError.message;
        return false;
    }
    QHash<QString, int> numbersInFile;
    QList<AttestationRecord> records;
    QList<int> lineOf;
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
        AttestationRecord record;
        QString reason;
        const auto texts = textsOf(record);
        for (int c = 0; c < textColumns; ++c) {
            const QString& value = *texts[static_cast<size_t>(c)] = Csv::readValue(line.fields.at(position.at(c)));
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
        const QString dateText = line.fields.at(position.at(textColumns));
        if (reason.isEmpty() && !parseDate(dateText, &record.startDate))
            reason = QStringLiteral("impossible date \"%1\" (expected dd/MM/yyyy HH:mm:ss)").arg(dateText);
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
        records << record;
        lineOf << line.number;
    }
    report->accepted = static_cast<int>(records.size());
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
    // The export lists the newest first: insert from the last line so that the first becomes the newest.
    QList<AttestationRecord> oldestFirst(records.crbegin(), records.crend());
    // The numbers read above may be stale: another import may have committed since. Read again under the
    // table's write lock, which holds off any other writer until this one commits.
    const auto recheck = [&](DbError* checkError) {
        if (options.allowDuplicates)
            return true;
        QSet<QString> present;
        if (!store.existingNumbers(&present, checkError))
            return false;
        for (qsizetype i = 0; i < records.size(); ++i) {
            if (present.contains(records.at(i).certificateNumber))
                report->duplicates << Problem{lineOf.at(i), QStringLiteral("number %1 was added meanwhile by another "
                                                                           "program")
                                                                .arg(records.at(i).certificateNumber)};
        }
        if (report->duplicates.isEmpty())
            return true;
        *checkError = {0, QStringLiteral("%1 number(s) were added meanwhile by another program (an import at the "
                                         "same time?)")
                              .arg(report->duplicates.size())};
        return false;
    };
    int failed = -1;
    if (!store.insertAll(oldestFirst, recheck, {}, &failed, &dbError)) {
        *error = failed >= 0 ? QStringLiteral("line %1: %2; nothing imported")
                                   .arg(lineOf.at(lineOf.size() - 1 - failed))
                                   .arg(dbError.message)
                             : dbError.message + QStringLiteral("; nothing imported");
        return false;
    }
    report->applied = true;
    return true;
}

} // namespace RecordCsv
