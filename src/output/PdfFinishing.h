#pragma once

#include "PdfExportOptions.h"

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

/// The finishing of the PDF file the toolkit drew, done with qpdf in the program's module libgpl-attest-pdf.so:
/// loaded the first time a PDF is written, qpdf and its TLS libraries are not loaded at every start.
namespace PdfFinishing {

inline constexpr char moduleFile[] = "libgpl-attest-pdf.so";
inline constexpr char entryName[] = "gplFinishPdf";

/// The module's entry. drawn becomes the finished file in *pdf: the options' document information dated date
/// ("D:yyyyMMddHHmmss"), their viewer preferences, fonts named as subsets, Arabic text that reads as typed when
/// copied, every glyph's characters in the text layer (those the font's map lacks read from runs, the text of
/// each page's runs in drawing order, DrawnTextRuns.h), the exact paper size in points, PDF 1.5, compressed and
/// encrypted as the options say. False with qpdf's reason.
using Finish = bool(const QByteArray& drawn, const QList<QStringList>& runs, const PdfExportOptions& options,
                    const QString& date, const QSizeF& paperPt, QByteArray* pdf, QString* error);

} // namespace PdfFinishing
