/*
 * Opens the certificate preview, one modal window at a time. showForNumber reads the record and
 * the workshop identity from the store, then hands a PreparedDocument to showDocument.
 * showDocument builds the window on its stack, keeps it in a shared guarded pointer, passes it to
 * the test handler if one is set, and runs it modally.
 */
#include "CertificatePreview.h"

#include "PreviewWindow.h"
#include "document/Certificate.h"
#include "output/PreparedDocument.h"
#include "sqlcipher/SqlCipherStore.h"
#include "widgets/MessageBoxes.h"

#include <QCoreApplication>
#include <QPointer>

namespace CertificatePreview {
namespace {

std::function<void(PreviewWindow*)>& openedHandler()
{
    static std::function<void(PreviewWindow*)> handler;
    return handler;
}

QPointer<PreviewWindow>& openPreview()
{
    // QPointer nulls itself when the stack window is destroyed, so a later check finds no window.
    static QPointer<PreviewWindow> window;
    return window;
}

} // namespace

void showForNumber(QWidget* parent, Store& store, const QString& number)
{
    // A call made while the open window is still producing returns without opening another.
    if (openPreview() && openPreview()->isProducing())
        return;
    CertificateRecord record;
    WorkshopIdentity identity;
    DbError error;
    // The identity is read only after the record opens; error holds whichever read failed.
    if (!Certificate::openRecord(store, number, &record, &error) || !store.readIdentity(&identity, &error)) {
        MessageBoxes::showError(parent, error.text());
        return;
    }
    // A certificate naming nobody, or another workshop, must not leave the building: none until it is saved.
    if (!identity.isSaved()) {
        MessageBoxes::askWarning(parent, QCoreApplication::translate("CertificatePreview", "Workshop identity"),
                                 identity.notSavedText(), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    showDocument(parent, PreparedDocument(record, identity));
}

void showDocument(QWidget* parent, const PreparedDocument& document)
{
    if (openPreview() && openPreview()->isProducing())
        return;
    PreviewWindow window(document, parent);
    // Valid only until this function returns, when the window's destruction clears the pointer.
    openPreview() = &window;
    if (openedHandler())
        openedHandler()(&window);
    window.exec();
}

void setOpenedHandler(std::function<void(PreviewWindow*)> handler)
{
    openedHandler() = std::move(handler);
}

} // namespace CertificatePreview
