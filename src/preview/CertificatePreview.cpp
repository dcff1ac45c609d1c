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

std::function<void(QWidget*)>& identityEditor()
{
    static std::function<void(QWidget*)> editor;
    return editor;
}

bool& identityQuestionAsked()
{
    static bool asked = false;
    return asked;
}

/// Once per run while the identity was never saved: prints with the default workshop's identity (true), or
/// lets the operator fill it in first (false). Escape fills it in: the safer way.
bool printsWithDefaultIdentity(QWidget* parent)
{
    if (identityQuestionAsked())
        return true;
    identityQuestionAsked() = true;
    //: The French lines, then each Arabic line embedded right to left (U+202B ... U+202C): its stops end it on
    //: the left.
    const QString question =
        QCoreApplication::translate("CertificatePreview",
                                    "The workshop identity was never saved: this certificate carries the default "
                                    "workshop's (%1, %2).\nYes: print it so. No: fill in the identity first.")
            .arg(WorkshopIdentity::defaultValue(QStringLiteral("name")),
                 WorkshopIdentity::defaultValue(QStringLiteral("approval")));
    return MessageBoxes::askWarning(parent, QCoreApplication::translate("CertificatePreview", "Workshop identity"),
                                    question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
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
    WorkshopIdentity identity;
    DbError error;
    if (!Certificate::openRecord(store, number, &record, &error) || !store.readIdentity(&identity, &error)) {
        MessageBoxes::showError(parent, error.text());
        return;
    }
    if (!identity.isSaved() && !printsWithDefaultIdentity(parent) && identityEditor()) {
        identityEditor()(parent);
        if (!store.readIdentity(&identity, &error)) {
            MessageBoxes::showError(parent, error.text());
            return;
        }
    }
    showDocument(parent, PreparedDocument(record, identity));
}

void showDocument(QWidget* parent, const PreparedDocument& document)
{
    if (openPreview() && openPreview()->isProducing())
        return;
    PreviewWindow window(document, parent);
    openPreview() = &window;
    if (openedHandler())
        openedHandler()(&window);
    window.exec();
}

void setIdentityEditor(std::function<void(QWidget*)> editor)
{
    identityEditor() = std::move(editor);
    identityQuestionAsked() = false;
}

void setOpenedHandler(std::function<void(PreviewWindow*)> handler)
{
    openedHandler() = std::move(handler);
}

} // namespace CertificatePreview
