#pragma once

#include "Certificate.h"
#include "PageSource.h"

#include <QList>
#include <QString>
#include <QStringList>

class QPainter;

/// A plain printed list on A4 pages with the certificate's margins: the first page headed by the workshop's
/// name and the list's title and date, then a table whose column titles repeat on every page, rows broken
/// into pages, and "Page n / N" at the foot of each. One layout serves painting and the text lines.
class ListPages
{
public:
    ListPages() = default;
    /// columns: each column's title and its share of the width (any positive numbers, summed).
    ListPages(QString workshopName, QString title, QList<std::pair<QString, qreal>> columns, QList<QStringList> rows);

    /// The list's name as a print job, and the file name a save proposes (without suffix); see PageSource.
    void setNames(QString name, QString fileBaseName);

    int pageCount() const;
    QSizeF pageSizePx() const;
    /// Draws one page: painter unit one 96-dpi pixel, origin at the paper's corner (as the certificate).
    void paintPage(QPainter& painter, int pageIndex) const;
    /// The page's texts where paintPage puts them, for finding text in the preview.
    QList<Certificate::TextLine> textLines(int pageIndex) const;
    PageSource pageSource() const;

    /// How many rows the first page and each later page hold.
    static int rowsOnFirstPage();
    static int rowsOnLaterPage();

private:
    struct Placed
    {
        QString text;
        QRectF box;
        bool bold = false;
        qreal pointSize = 0;
    };
    QList<Placed> layout(int pageIndex) const;

    QString m_workshopName;
    QString m_title;
    QList<std::pair<QString, qreal>> m_columns;
    QList<QStringList> m_rows;
    QString m_name;
    QString m_fileBaseName;
};
