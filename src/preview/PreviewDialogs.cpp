/*
 * Implements the real dialogs behind PreviewDialogs and the switch between them and a test
 * override. current() hands out a function-static instance unless setOverride stored a pointer,
 * which every later current() call returns until it is set back to nullptr. askSavePath adds
 * suffix completion and its own replace question on top of askSaveFile, so an override that
 * answers askSaveFile still goes through them.
 */
#include "PreviewDialogs.h"

#include "PageSettingsDialog.h"
#include "PdfExportDialog.h"
#include "widgets/MessageBoxes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// A reference to the static pointer, so setOverride writes the same variable that current() reads.
PreviewDialogs*& overrideDialogs()
{
    static PreviewDialogs* dialogs = nullptr;
    return dialogs;
}

QString runFileDialog(QWidget* parent, const PreviewDialogs::FileRequest& request, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, request.caption, request.proposedPath, request.filter);
    dialog.setAcceptMode(mode);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // The program asks itself (askSavePath), in its own words and with "Non" by default.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // A save dialog opens on the proposed file; an open dialog only accepts a file that exists.
    if (mode == QFileDialog::AcceptSave)
        dialog.selectFile(request.proposedPath);
    else
        dialog.setFileMode(QFileDialog::ExistingFile);
    // Cancelled, or accepted with nothing selected: an empty path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace

bool PreviewDialogs::hasPrinter()
{
    // True with any printer the system lists, default or not.
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

bool PreviewDialogs::askPrint(QWidget* parent, QPrinter* printer)
{
    QPrintDialog dialog(printer, parent);
    dialog.setWindowTitle(QStringLiteral("Print"));
    // Selection and current page are turned off, leaving all pages or a page range, the two cases
    // the certificate printing handles.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog.exec() == QDialog::Accepted;
}

bool PreviewDialogs::askPdfOptions(QWidget* parent, PdfExportOptions* options)
{
    PdfExportDialog dialog(*options, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *options = dialog.options();
    return true;
}

QString PreviewDialogs::askSaveFile(QWidget* parent, const FileRequest& request)
{
    return runFileDialog(parent, request, QFileDialog::AcceptSave);
}

QString PreviewDialogs::askOpenFile(QWidget* parent, const FileRequest& request)
{
    return runFileDialog(parent, request, QFileDialog::AcceptOpen);
}

QString PreviewDialogs::askSavePath(QWidget* parent, const FileRequest& request)
{
    QString path = askSaveFile(parent, request);
    if (path.isEmpty())
        return {};
    // "cert" becomes "cert.pdf"; "cert.txt" keeps its own suffix.
    if (!request.defaultSuffix.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + request.defaultSuffix;
    // Checked after the suffix is added, so the question names the file that would really be
    // replaced.
    if (QFileInfo::exists(path) &&
        MessageBoxes::askWarning(parent, MessageBoxes::questionTitle(), replaceQuestion(path),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return {};
    return path;
}

QString PreviewDialogs::replaceQuestion(const QString& path)
{
    const QFileInfo file(path);
    return QCoreApplication::translate("PreviewDialogs", "The file %1 already exists in %2. Do you want to replace it?")
        .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()));
}

bool PreviewDialogs::askPageMargins(QWidget* parent, QMarginsF* marginsMm)
{
    PageSettingsDialog dialog(*marginsMm, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *marginsMm = dialog.marginsMm();
    return true;
}

PreviewDialogs& PreviewDialogs::current()
{
    // Built on first use and kept for the rest of the program.
    static PreviewDialogs real;
    return overrideDialogs() ? *overrideDialogs() : real;
}

void PreviewDialogs::setOverride(PreviewDialogs* dialogs)
{
    overrideDialogs() = dialogs;
}
