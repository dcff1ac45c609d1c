#pragma once

#include "document/PageSource.h"

#include <QString>

class QWidget;

/// The operator's PDF export: the "Export to PDF" options, then a save dialog proposing the pages' own file
/// name (a certificate's number: "attestation-0004-2026.pdf") in the folder chosen last in this run (the working
/// directory at first), the question before replacing an existing file, then the file, readable by its owner
/// only. A failure is shown in the error box.
namespace PdfExport {

/// The path written; empty when cancelled or failed.
QString run(QWidget* parent, const PageSource& pages);

/// The path the save dialog proposes for these pages.
QString proposedPath(const PageSource& pages);
/// Back to the working directory, as at the start of a run.
void resetProposedPath();

/// The status-line notice naming the file written.
QString writtenNotice(const QString& path);

inline constexpr const char* fileFilter = "Adobe PDF file (*.pdf)";

} // namespace PdfExport
