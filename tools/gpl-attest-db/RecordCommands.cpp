// The commands that read or write records and the workshop identity through a store, on either engine.
#include "CommandHandlers.h"
#include "CommandSupport.h"
#include "document/Certificate.h"
#include "document/CutValueCheck.h"
#include "output/PdfWriter.h"
#include "output/PreparedDocument.h"
#include "records/DayCount.h"
#include "records/GuaranteeDue.h"
#include "records/RecordFields.h"
#include "records/RecordHistory.h"
#include "records/Store.h"
#include "records/WorkshopIdentity.h"
#include "transfer/ExportFile.h"
#include "transfer/RecordExport.h"

#include <QElapsedTimer>
#include <QMap>

using namespace CommandSupport;

namespace {

// Output form for every date the due list prints, with day and month always two digits, so the
// tab-separated columns keep one width.
const QString dayFormat = QStringLiteral("dd/MM/yyyy");

// Tries day-first with a slash, then ISO year-month-day; the first format that yields a valid date
// wins. On failure *date holds the invalid result of the last attempt, and callers reject the
// input rather than use it.
bool parseDay(const QString& text, QDate* date)
{
    for (const QString& format : {QStringLiteral("d/M/yyyy"), QStringLiteral("yyyy-MM-dd")}) {
        *date = QDate::fromString(text, format);
        if (date->isValid())
            return true;
    }
    return false;
}

// What a dry run shows beyond the count: how the dates were read and which record becomes the newest.
QString importSummary(const RecordCsv::ImportReport& report)
{
    // This line is written on every dry run or apply, even when no newest record is named below
    // it.
    QString text = Tool::tr("dates read day first (dd/mm/yyyy)") + QLatin1Char('\n');
    // Mentioned only when at least one separator-only row was skipped; %n picks the singular or
    // plural form from the count.
    if (report.separatorRows > 0)
        text += Tool::tr("skipped %n row(s) made only of separators", nullptr, int(report.separatorRows)) +
                QLatin1Char('\n');
    // A newest line of 0 is read as no newest record, so the order and newest sentences are left
    // out.
    if (report.newestLine == 0)
        return text;
    // Called at once so that order can be a const QString; the final empty return covers any order
    // value the switch does not name.
    const auto order = [&] {
        switch (report.order) {
        case RecordCsv::Order::NewestFirst:
            return Tool::tr("the file lists the newest first");
        case RecordCsv::Order::OldestFirst:
            return Tool::tr("the file lists the oldest first");
        case RecordCsv::Order::ByDate:
            return Tool::tr("the file is in no date order: numbered by date, equal dates in the file's order");
        case RecordCsv::Order::ById:
            return Tool::tr("numbered in the order of the file's id column");
        }
        return QString();
    }();
    // Whole sentences, each translated as one: "is" and "will be" do not translate apart from their sentence.
    const QString newest = report.applied ? Tool::tr("%1; the newest record is %2 (line %3)")
                                          : Tool::tr("%1; the newest record will be %2 (line %3)");
    return text + newest.arg(order, report.newestNumber, QString::number(report.newestLine)) + QLatin1Char('\n');
}

// One record per line, its values apart by tabs: a tab or a line break inside a value would split it.
QString oneLine(const QString& value)
{
    // Works on a copy and replaces one character with one, so the length never changes. A carriage
    // return is replaced as well, so CRLF line breaks inside a value cannot split the line either.
    QString text = value;
    for (QChar& c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return text;
}

// "FILE:LINE: ", the place of a problem in the form editors and terminals jump to.
QString lineOf(const QString& path, qsizetype line)
{
    return QStringLiteral("%1:%2: ").arg(path, QString::number(line));
}

// A value the certificate cuts: its column, its label on the windows and the page, as a report line names it.
QString cutDescription(const Certificate::CutValue& cut)
{
    // A column that no field names gives null, and then the label is empty while the parentheses
    // stay.
    const RecordField* field = RecordFields::byColumn(cut.column);
    const QString label = field ? QString::fromUtf8(field->label).trimmed() : QString();
    // The page index counts from zero, so index 0 is reported as page 1.
    return Tool::tr("%1 (%2) on page %3").arg(cut.column, label, QString::number(cut.pageIndex + 1));
}

} // namespace

int certificateCommand(const QStringList& arguments, CommandIo& io)
{
    // Exactly two arguments are expected: the record number, then the PDF path.
    if (arguments.size() != 2)
        return usage(io);
    const DatabaseChoice choice = chooseDatabase(io);
    const std::unique_ptr<Store> store = openStore(io, choice);
    if (!store)
        return 1;
    CertificateRecord record;
    WorkshopIdentity identity;
    DbError error;
    // Short-circuit: the identity is read only after the record opened, so error holds the text of
    // whichever step failed.
    if (!Certificate::openRecord(*store, arguments.at(0), &record, &error) || !store->readIdentity(&identity, &error))
        return failOn(io, choice, error.text());
    // A script asked for one certificate: a blank one for a mistyped number would pass for the real thing.
    if (!record)
        return fail(io, Tool::tr("no record with the number %1").arg(arguments.at(0)));
    // No file at all rather than one naming nobody, or another workshop.
    if (!identity.isSaved())
        return fail(io, identity.notSavedText());
    // The writer's failure text goes back through about(), which ties it to the output path.
    QString errorText;
    if (!PdfWriter::writeFile(arguments.at(1), PreparedDocument(record, identity).pageSource(), PdfExportOptions(),
                              io.now, &errorText))
        return fail(io, about(arguments.at(1), errorText));
    // Written all the same, as the preview shows it, but the script that asked is told what the pages lack.
    for (const Certificate::CutValue& cut : Certificate::valuesCutShort(record, identity))
        io.err << programName << ": " << Tool::tr("warning: %1 will not print whole").arg(cutDescription(cut)) << '\n';
    // Cut values are only warnings on standard error, so the exit status stays 0 once the file is
    // written.
    return 0;
}

// Prints the workshop identity, or sets the given keys together: one refusal changes nothing.
int identityCommand(const QStringList& arguments, CommandIo& io)
{
    const DatabaseChoice choice = chooseDatabase(io);
    const std::unique_ptr<Store> store = openStore(io, choice);
    if (!store)
        return 1;
    DbError error;
    // With no arguments the command only prints; with arguments it prints the values as stored
    // after the write.
    if (!arguments.isEmpty()) {
        QMap<QString, QString> changes;
        for (const QString& argument : arguments) {
            const qsizetype equals = argument.indexOf(QLatin1Char('='));
            // -1 means there is no '=' and 0 means an empty key, as in "=x"; both are refused. An
            // empty value, as in "key=", is accepted. The split is at the first '=', so "a=b=c"
            // sets a to "b=c".
            if (equals <= 0)
                return fail(io, Tool::tr("\"%1\" is not KEY=VALUE; keys: %2")
                                    .arg(argument, WorkshopIdentity::keys().join(QStringLiteral(", "))));
            // QMap keeps one value per key, so a repeated key keeps its last value: "a=1 a=2"
            // writes 2.
            changes.insert(argument.left(equals), argument.mid(equals + 1));
        }
        // The plain refusals are checked first; the cut check runs only when there are none, and
        // it uses the stored identity merged with the changes.
        QList<WorkshopIdentity::Refusal> refusals = WorkshopIdentity::refusals(changes);
        if (refusals.isEmpty()) {
            // Reading the stored identity means the cut check sees the values as they will be
            // after the write, not only the keys being changed.
            WorkshopIdentity changed;
            if (!store->readIdentity(&changed, &error))
                return failOn(io, choice, error.text());
            for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
                changed.setValue(it.key(), it.value());
            // Nothing is written that the certificate would print cut short.
            for (const QString& key : changed.keysCutShort(&Certificate::identityCutShort))
                refusals.append({WorkshopIdentity::Refusal::Reason::CutShort, key, 0});
        }
        // Any refusal returns here before writeIdentity, so no key of the batch is written.
        if (!refusals.isEmpty())
            return fail(io, WorkshopIdentity::refusalText(refusals, WorkshopIdentity::Naming::KeyAndLabel));
        // Only the changed keys are passed to the store, not the merged identity.
        if (!store->writeIdentity(changes, &error))
            return failOn(io, choice, error.text());
    }
    // Printed in the order of keys(), from a fresh read, so the output shows what the store holds.
    WorkshopIdentity current;
    if (!store->readIdentity(&current, &error))
        return failOn(io, choice, error.text());
    for (const QString& key : WorkshopIdentity::keys())
        io.out << key << '=' << current.value(key) << '\n';
    return 0;
}

int exportCommand(const QStringList& arguments, CommandIo& io)
{
    QStringList args = arguments;
    if (args.isEmpty())
        return usage(io);
    const QString path = args.takeFirst();
    QDate from;
    QDate to;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        // Each option needs a value after it; an unknown option or a missing value shows the
        // usage. A repeated option overwrites the earlier date.
        if ((option != QLatin1String("--from") && option != QLatin1String("--to")) || args.isEmpty())
            return usage(io);
        const QString value = args.takeFirst();
        // The option's date is parsed straight into from or to; a date left unset stays invalid
        // and means that end is open.
        if (!parseDay(value, option == QLatin1String("--from") ? &from : &to))
            return fail(io, Tool::tr("impossible date \"%1\" (expected DD/MM/YYYY)").arg(value));
    }
    // Checked only when both ends are given; equal dates pass and select a single day.
    if (from.isValid() && to.isValid() && from > to)
        return fail(io, Tool::tr("--from is after --to"));
    // Started before the store opens, so the reported milliseconds include opening it.
    QElapsedTimer timer;
    timer.start();
    const DatabaseChoice choice = chooseDatabase(io);
    const std::unique_ptr<Store> store = openStore(io, choice);
    if (!store)
        return 1;
    qint64 written = 0;
    QString error;
    // Looked up before the export; a non-empty target adds a line naming the file that was really
    // written.
    const QString linkTarget = ExportFile::linkTarget(path);
    if (!RecordExport::exportStore(*store, path, from, to, &written, &error))
        return failOn(io, choice, error);
    io.out << Tool::tr("exported %n records to %1 in %2 ms", nullptr, int(written))
                  .arg(path, QString::number(timer.elapsed()))
           << '\n';
    if (!linkTarget.isEmpty())
        io.out << Tool::tr("%1 is a symbolic link: the file written is %2").arg(path, linkTarget) << '\n';
    return 0;
}

int importCommand(const QStringList& arguments, CommandIo& io)
{
    QStringList args = arguments;
    if (args.isEmpty())
        return usage(io);
    const QString path = args.takeFirst();
    RecordCsv::ImportOptions options;
    // The import judges dates against the command's own clock, not a separate reading of the time.
    options.today = io.now.date();
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        // Flags may repeat harmlessly. --encoding consumes the next argument and converts it to
        // Latin-1; with no argument left it falls through to the usage.
        if (option == QLatin1String("--apply"))
            options.apply = true;
        else if (option == QLatin1String("--allow-duplicates"))
            options.allowDuplicates = true;
        else if (option == QLatin1String("--encoding") && !args.isEmpty())
            options.encoding = args.takeFirst().toLatin1();
        else if (option == QLatin1String("--allow-empty"))
            options.allowEmpty = true;
        else if (option == QLatin1String("--strict"))
            options.strict = true;
        else
            return usage(io);
    }
    QElapsedTimer timer;
    timer.start();
    const DatabaseChoice choice = chooseDatabase(io);
    const std::unique_ptr<Store> store = openStore(io, choice);
    if (!store)
        return 1;
    WorkshopIdentity identity;
    DbError identityError;
    if (!CutValueCheck::measuringIdentity(*store, &identity, &identityError))
        return failOn(io, choice, identityError.text());
    // Each row measured against the certificate it will print, as the entry window measures a typed one.
    CutValueCheck cutValues(identity);
    // The lambda holds cutValues by reference, which stays valid because importFile runs and
    // returns within this function.
    options.cutCheck = [&cutValues](const AttestationRecord& record) {
        QStringList cuts;
        for (const Certificate::CutValue& cut : cutValues.cutValues(record))
            cuts << cutDescription(cut);
        return cuts;
    };
    RecordCsv::ImportReport report;
    QString error;
    const bool ok = RecordCsv::importFile(*store, path, options, &report, &error);
    // Problems are printed even when the import failed, so the lines already checked are reported
    // before the failure message.
    for (const RecordCsv::Problem& problem : std::as_const(report.refused))
        io.err << lineOf(path, problem.line) << Tool::tr("refused: %1").arg(problem.reason) << '\n';
    for (const RecordCsv::Problem& problem : std::as_const(report.duplicates))
        io.err << lineOf(path, problem.line) << Tool::tr("duplicate: %1").arg(problem.reason) << '\n';
    for (const RecordCsv::Problem& problem : std::as_const(report.cutShort))
        io.err << lineOf(path, problem.line) << Tool::tr("will not print whole: %1").arg(problem.reason) << '\n';
    // Flushing standard error first keeps the problem lines ahead of the summary or failure text
    // that follows.
    io.err.flush();
    if (!ok)
        return failOn(io, choice, error);
    // The wording follows report.applied, the outcome the import reports, rather than the --apply
    // flag itself.
    if (report.applied)
        io.out << Tool::tr("imported %n records in %1 ms", nullptr, int(report.accepted)).arg(timer.elapsed()) << '\n';
    else
        io.out << Tool::tr("would import %n records (dry run; --apply imports them)", nullptr, int(report.accepted))
               << '\n';
    io.out << importSummary(report);
    return 0;
}

// The browser's guarantees-due list on standard output: the end date first, then the number, the owner, the
// vehicle and the start date, one record per line.
int dueCommand(const QStringList& arguments, CommandIo& io)
{
    // With no arguments the default window is used; otherwise the only accepted form is exactly
    // "--days N".
    int days = GuaranteeDue::defaultDays;
    if (!arguments.isEmpty()) {
        if (arguments.size() != 2 || arguments.first() != QLatin1String("--days"))
            return usage(io);
        bool number = false;
        // toInt reports a non-number through number, and the range check then admits 0 through
        // maxDays. Example: 30 lists guarantees ending from today to today plus 30 days.
        days = arguments.at(1).toInt(&number);
        if (!number || days < 0 || days > GuaranteeDue::maxDays)
            return fail(io, Tool::tr("--days takes a whole number of days from 0 to %1, not \"%2\"")
                                .arg(QString::number(GuaranteeDue::maxDays), arguments.at(1)));
    }
    const DatabaseChoice choice = chooseDatabase(io);
    const std::unique_ptr<Store> store = openStore(io, choice);
    if (!store)
        return 1;
    const QDate today = io.now.date();
    QList<AttestationRecord> rows;
    DbError error;
    if (!GuaranteeDue::read(*store, today, days, &rows, &error))
        return failOn(io, choice, error.text());
    // The header repeats the window just read and the count of rows that follow it.
    io.out << Tool::tr("guarantees ending from %1 to %2: %n records", nullptr, int(rows.size()))
                  .arg(today.toString(dayFormat), today.addDays(days).toString(dayFormat))
           << '\n';
    // Each end date is derived from the record's start date, and the start date goes through
    // DayCount before it is formatted.
    for (const AttestationRecord& record : std::as_const(rows))
        io.out << GuaranteeDue::endDate(record.startDate).toString(dayFormat) << '\t'
               << oneLine(record.certificateNumber) << '\t' << oneLine(record.owner) << '\t'
               << oneLine(record.registration) << '\t'
               << DayCount::toDateTime(record.startDate).date().toString(dayFormat) << '\n';
    return 0;
}

int historyCommand(const QStringList& arguments, CommandIo& io)
{
    // Exactly one argument is expected, the certificate number whose history is read.
    if (arguments.size() != 1)
        return usage(io);
    const DatabaseChoice choice = chooseDatabase(io);
    const std::unique_ptr<Store> store = openStore(io, choice);
    if (!store)
        return 1;
    QList<RecordHistory::Entry> entries;
    DbError error;
    // The history is looked up by a key built from the number as typed.
    if (!store->readHistory(RecordHistory::Key::ofNumber(arguments.first()), &entries, &error))
        return failOn(io, choice, error.text());
    for (const QString& line : RecordHistory::formatLines(entries))
        io.out << line << '\n';
    return 0;
}
