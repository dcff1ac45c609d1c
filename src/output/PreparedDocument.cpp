/*
 * Holds either a certificate (record and workshop identity) or a list of pages, and draws either
 * one moved by the difference between its own margins and the standard ones. Painting, text lines
 * and page sources all apply that same shift. Only certificates can be stored, in a versioned
 * binary stream: magic number, version, a record flag, the record's id and its fields in
 * RecordFields::all order, the four margins and the identity values. load reads the same sequence
 * and replaces the target document only when the stream stays valid.
 */
#include "PreparedDocument.h"

#include "SafeFileWrite.h"
#include "document/PageGeometry.h"
#include "records/RecordFields.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

namespace {

constexpr quint32 fileMagic = 0x47504C50; // "GPLP"
// The record is streamed field by field in the table's order: a field added there needs a new version.
constexpr quint16 fileVersion = 3;   // 2: 64-bit record ids; 3: the workshop identity
constexpr quint16 oldestVersion = 2; // files without an identity show the defaults

// A certificate number as part of a file name: a folder separator, a character that other systems refuse in
// a name, a control character or a blank becomes "-", and the name never starts with "." (hidden) or "-".
QString fileNameSafe(const QString& number)
{
    // Refused characters are replaced, not dropped, so " 12/A:3 " trims to "12/A:3" and becomes
    // "12-A-3". Leading dots and dashes, including dashes just produced, are then stripped: "./7"
    // gives "7", and a number made only of such characters gives an empty string.
    QString safe;
    safe.reserve(number.size());
    for (const QChar c : number.trimmed()) {
        const bool refused = c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
                             c.isSpace() || QStringView(u"/\\:*?\"<>|").contains(c);
        safe.append(refused ? QLatin1Char('-') : c);
    }
    while (safe.startsWith(QLatin1Char('.')) || safe.startsWith(QLatin1Char('-')))
        safe.remove(0, 1);
    return safe;
}

} // namespace

PreparedDocument::PreparedDocument(CertificateRecord record, WorkshopIdentity identity)
    : m_record(std::move(record)), m_identity(std::move(identity))
{
}

PreparedDocument::PreparedDocument(ListPages list) : m_list(std::move(list)) {}

QString PreparedDocument::fileFilter()
{
    return tr("Prepared report (*.%1)").arg(fileSuffix());
}

void PreparedDocument::paintPage(QPainter& painter, int pageIndex) const
{
    // save and restore hand the painter back with the caller's transform, undoing the shift.
    painter.save();
    // Only the difference from the standard margins moves the drawing: a left margin of 15 mm
    // against the standard 10 mm moves everything 5 mm right, and equal margins leave it in place.
    const QMarginsF shift = m_marginsMm - PageGeometry::marginsMm();
    painter.translate(shift.left() * PageGeometry::pixelsPerMillimetre,
                      shift.top() * PageGeometry::pixelsPerMillimetre);
    if (m_list)
        m_list->paintPage(painter, pageIndex);
    else
        Certificate::paintPage(painter, pageIndex, m_record, m_identity);
    painter.restore();
}

QList<Certificate::TextLine> PreparedDocument::textLines(int pageIndex) const
{
    QList<Certificate::TextLine> lines =
        m_list ? m_list->textLines(pageIndex) : Certificate::textLines(pageIndex, m_record, m_identity);
    const QMarginsF shift = m_marginsMm - PageGeometry::marginsMm();
    const qreal across = shift.left() * PageGeometry::pixelsPerMillimetre;
    for (Certificate::TextLine& line : lines) {
        line.rect.translate(across, shift.top() * PageGeometry::pixelsPerMillimetre);
        // Character edges are horizontal positions only, so they take the horizontal shift while
        // the rectangle takes both.
        for (auto& [left, right] : line.characterEdges) {
            left += across;
            right += across;
        }
    }
    return lines;
}

PageSource PreparedDocument::pageSource() const
{
    // A copy, so the source stays valid whatever happens to this document.
    const PreparedDocument copy = *this;
    PageSource source{pageCount(), pageSizePx(),
                      [copy](QPainter& painter, int page) { copy.paintPage(painter, page); }};
    if (m_list) {
        const PageSource list = m_list->pageSource();
        source.name = list.name;
        source.fileBaseName = list.fileBaseName;
    } else {
        // The certificate's own French words, as on its first page; a record without a number is still named.
        const QString number = m_record ? m_record->certificateNumber.trimmed() : QString();
        const QString safe = fileNameSafe(number);
        // With the number "A 12", the name is "Attestation A 12" and the base is
        // "attestation-A-12"; with no number, only the fixed words remain.
        source.name = number.isEmpty() ? QStringLiteral("Attestation") : QStringLiteral("Attestation ") + number;
        source.fileBaseName = safe.isEmpty() ? QStringLiteral("attestation") : QStringLiteral("attestation-") + safe;
    }
    return source;
}

bool PreparedDocument::save(QIODevice* device, QString* error) const
{
    if (m_list) {
        *error = tr("A list is not kept as a prepared report: print it or export it to PDF");
        return false;
    }
    QDataStream out(device);
    // A fixed stream version keeps the encoding of reals, strings and maps the same across Qt
    // releases, so files written now stay readable.
    out.setVersion(QDataStream::Qt_6_0);
    out << fileMagic << fileVersion;
    out << m_record.has_value();
    if (m_record) {
        const AttestationRecord& r = *m_record;
        out << r.id;
        for (const RecordField& field : RecordFields::all) {
            if (field.isText())
                out << r.*field.text;
            else
                out << r.*field.date;
        }
    }
    out << m_marginsMm.left() << m_marginsMm.top() << m_marginsMm.right() << m_marginsMm.bottom();
    out << m_identity.values();
    // The status is checked once, after all fields: a failed write sets it, and later writes do
    // not reset it to Ok.
    if (out.status() != QDataStream::Ok) {
        *error = tr("The prepared report could not be written: %1").arg(device->errorString());
        return false;
    }
    return true;
}

bool PreparedDocument::load(QIODevice* device, PreparedDocument* document, QString* error)
{
    QDataStream in(device);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint16 version = 0;
    in >> magic >> version;
    if (in.status() != QDataStream::Ok || magic != fileMagic) {
        *error = tr("This file is not a prepared report");
        return false;
    }
    // Version 2 files are accepted and simply lack the identity, which is read only from version 3
    // on; a newer version is refused because its fields may differ.
    if (version < oldestVersion || version > fileVersion) {
        *error = tr("This prepared report was written by another version of the program");
        return false;
    }
    bool hasRecord = false;
    in >> hasRecord;
    PreparedDocument loaded;
    if (hasRecord) {
        AttestationRecord r;
        in >> r.id;
        for (const RecordField& field : RecordFields::all) {
            if (field.isText())
                in >> r.*field.text;
            else
                in >> r.*field.date;
        }
        loaded.m_record = r;
    }
    qreal left = 0, top = 0, right = 0, bottom = 0;
    in >> left >> top >> right >> bottom;
    if (version >= 3) {
        QMap<QString, QString> identity;
        in >> identity;
        for (auto it = identity.constBegin(); it != identity.constEnd(); ++it) {
            // Keys the program does not know are dropped, so a file cannot add identity entries of
            // its own.
            if (WorkshopIdentity::isKey(it.key()))
                loaded.m_identity.setValue(it.key(), it.value());
        }
    }
    // This check covers every read, margins included: a truncated file leaves the stream not Ok
    // and *document untouched.
    if (in.status() != QDataStream::Ok) {
        *error = tr("The prepared report is damaged or incomplete");
        return false;
    }
    loaded.m_marginsMm = QMarginsF(left, top, right, bottom);
    *document = loaded;
    return true;
}

bool PreparedDocument::saveToFile(const QString& path, QString* error) const
{
    return SafeFileWrite::write(
        path, [this](QIODevice* device, QString* saveError) { return save(device, saveError); }, error);
}

bool PreparedDocument::loadFromFile(const QString& path, PreparedDocument* document, QString* error)
{
    // The file is read in place: loading changes nothing on disk, so no temporary file is needed.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = tr("Cannot open %1: %2").arg(QFileInfo(path).fileName(), file.errorString());
        return false;
    }
    return load(&file, document, error);
}
