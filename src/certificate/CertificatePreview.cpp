/*
 * Opens a modal preview for a record number or a prepared document, remembering the open window in
 * a static QPointer so that a new request is ignored while that window is producing. A static
 * handler, when set, receives each new window before it runs.
 */
#include "CertificatePreview.h"

#include "Certificate.h"
#include "PreparedDocument.h"
#include "PreviewWindow.h"
#include "widgets/MessageBoxes.h"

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
    static QPointer<PreviewWindow> window;
    return window;
}

} // namespace

void showForNumber(QWidget* parent, Store& store, const QString& number)
{
    if (openPreview() && openPreview()->isProducing())
        return;
    CertificateRecord record;
    DbError error;
    // An unknown number still previews: openRecord succeeds with the reset, empty record.
    if (!Certificate::openRecord(store, number, &record, &error)) {
        MessageBoxes::showError(parent, error.message);
        return;
    }
    showDocument(parent, PreparedDocument(record));
}

void showDocument(QWidget* parent, const PreparedDocument& document)
{
    if (openPreview() && openPreview()->isProducing())
        return;
    // On the stack for exec(); the QPointer empties itself when the window is destroyed on return.
    PreviewWindow window(document, parent);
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
