#include "CertificatePrinter.h"

#include "PreviewDialogs.h"
#include "document/PageGeometry.h"
#include "output/PageRenderer.h"
#include "widgets/MessageBoxes.h"

#include <QCoreApplication>
#include <QPrinter>

namespace CertificatePrinter {

bool preparePageLayout(const PageSource& pages, QPrinter& printer)
{
    // A printer keeps margins it cannot print in: give it the certificate's, then let the pages, which carry
    // their own margins, be painted from the sheet's corner.
    const bool ok = printer.setPageLayout(PageGeometry::pageLayout(PageGeometry::pageSizeForPx(pages.pageSizePx)));
    // After the layout: setting a layout with margins turns full-page mode off again.
    printer.setFullPage(true);
    return ok && printer.fullPage();
}

bool print(QWidget* parent, const PageSource& pages)
{
    PreviewDialogs& dialogs = PreviewDialogs::current();
    if (!dialogs.hasPrinter()) {
        MessageBoxes::askWarning(parent, MessageBoxes::programTitle(QCoreApplication::applicationFilePath()),
                                 QString::fromLatin1(noPrinterMessage), QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    QPrinter printer(QPrinter::HighResolution); // the default printer
    printer.setCopyCount(1);
    printer.setCollateCopies(true);
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFromTo(0, 0);
    // The job's name in the printer's queue, so that the operator tells one job from another there.
    printer.setDocName(pages.name);
    // The dialog opens on the pages' paper; a printer that refuses it is reported when printing starts.
    (void)preparePageLayout(pages, printer);
    if (!dialogs.askPrint(parent, &printer))
        return false;

    int first = 0;
    int last = pages.pageCount - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        last = printer.toPage() > 0 ? printer.toPage() - 1 : last;
    }
    QString error;
    if (!PageRenderer::renderPages(pages, printer, first, last, &error,
                                   [&] { return preparePageLayout(pages, printer); })) {
        MessageBoxes::showError(parent, error);
        return false;
    }
    return true;
}

} // namespace CertificatePrinter
