#pragma once

#include <QCoreApplication>

#include "document/Certificate.h"
#include "document/ListPages.h"
#include "document/PageGeometry.h"
#include "document/PageSource.h"

#include <QMarginsF>
#include <QString>

#include <optional>

class QIODevice;
class QPainter;

/// A produced certificate: the record its two pages show, the workshop that issues it and the page margins
/// the operator set. The pages
/// are drawn from it the same way on the screen, the printer and in PDF. It can be saved to a file of our
/// own ("prepared report") and opened again.
class PreparedDocument
{
    Q_DECLARE_TR_FUNCTIONS(PreparedDocument)

public:
    PreparedDocument() = default;
    /// The identity is read once when the certificate is produced; a later change does not alter this one.
    PreparedDocument(CertificateRecord record, WorkshopIdentity identity);
    /// A printed list instead of a certificate, shown, printed and exported to PDF the same way; it is not
    /// saved as a prepared report.
    explicit PreparedDocument(ListPages list);

    bool isList() const { return m_list.has_value(); }

    const CertificateRecord& record() const { return m_record; }
    const WorkshopIdentity& identity() const { return m_identity; }
    int pageCount() const { return m_list ? m_list->pageCount() : Certificate::pageCount; }
    QSizeF pageSizePx() const { return m_list ? m_list->pageSizePx() : Certificate::pageSizePx(); }

    /// Margins in millimetres; the certificate's own are 10 mm on every side. Other margins move the
    /// printable area, and everything in it, on the paper.
    QMarginsF marginsMm() const { return m_marginsMm; }
    void setMarginsMm(const QMarginsF& margins) { m_marginsMm = margins; }

    /// Draws one page: painter unit one 96-dpi pixel, origin at the paper's corner.
    void paintPage(QPainter& painter, int pageIndex) const;
    PageSource pageSource() const;
    /// The visible text lines of a page, where this document's margins put them.
    QList<Certificate::TextLine> textLines(int pageIndex) const;

    [[nodiscard]] bool save(QIODevice* device, QString* error) const;
    [[nodiscard]] static bool load(QIODevice* device, PreparedDocument* document, QString* error);
    /// Through a temporary file that replaces the old one only when complete.
    [[nodiscard]] bool saveToFile(const QString& path, QString* error) const;
    [[nodiscard]] static bool loadFromFile(const QString& path, PreparedDocument* document, QString* error);

    /// The suffix and dialog filter of our prepared-report files.
    static QString fileSuffix() { return QStringLiteral("gplp"); }
    static QString fileFilter();

private:
    CertificateRecord m_record;
    WorkshopIdentity m_identity;
    QMarginsF m_marginsMm = PageGeometry::marginsMm();
    std::optional<ListPages> m_list;
};
