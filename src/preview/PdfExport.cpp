/*
 * Runs one PDF export: options dialog, save path, then PdfWriter, with the folder of the last path
 * chosen kept in a function-local static for the rest of the run. Cancelling either dialog ends
 * the export with an empty path and nothing written.
 */
#include "PdfExport.h"

#include "PreviewDialogs.h"
#include "output/PdfWriter.h"
#include "widgets/Clock.h"
#include "widgets/MessageBoxes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace PdfExport {
namespace {

// Empty until a save path is chosen; resetProposedPath empties it again.
QString& chosenFolder()
{
    static QString folder;
    return folder;
}

} // namespace

QString proposedPath(const PageSource& pages)
{
    // The pages' own name, never the last file's: that one holds the previous customer's certificate.
    const QString name = pages.fileBaseName.isEmpty() ? QStringLiteral("document") : pages.fileBaseName;
    const QDir folder(chosenFolder().isEmpty() ? QDir::currentPath() : chosenFolder());
    return folder.absoluteFilePath(name + QStringLiteral(".pdf"));
}

void resetProposedPath()
{
    chosenFolder().clear();
}

QString writtenNotice(const QString& path)
{
    return QCoreApplication::translate("PdfExport", "Written: %1").arg(QDir::toNativeSeparators(path));
}

QString run(QWidget* parent, const PageSource& pages)
{
    PreviewDialogs& dialogs = PreviewDialogs::current();
    // Default options each time, so what the dialog changes lasts for this export only.
    PdfExportOptions options;
    if (!dialogs.askPdfOptions(parent, &options))
        return {};
    const QString path =
        dialogs.askSavePath(parent, {QCoreApplication::translate("PdfExport", "Save As"), proposedPath(pages),
                                     QString::fromLatin1(fileFilter), QStringLiteral("pdf")});
    if (path.isEmpty())
        return {};
    // Kept before writing, so a failed write still proposes this folder next time.
    chosenFolder() = QFileInfo(path).absolutePath();

    QString error;
    if (!PdfWriter::writeFile(path, pages, options, Clock::now(), &error)) {
        MessageBoxes::showError(parent, error);
        return {};
    }
    return path;
}

} // namespace PdfExport
