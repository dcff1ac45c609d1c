#include "CertificatePreview.h"

#include "PreviewWindow.h"
#include "document/Certificate.h"
#include "output/PreparedDocument.h"
#include "sqlcipher/SqlCipherStore.h"
#include "widgets/MessageBoxes.h"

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
    const QString question =
        QStringLiteral("L'identité de l'atelier n'a jamais été enregistrée : ce certificat porte celle de l'atelier "
                       "par défaut (%1, %2).\nOui : l'imprimer ainsi. Non : renseigner l'identité d'abord.\n"
                       // Each Arabic line embedded right to left: its stops end it on the left.
                       "\u202Bلم تسجل هوية الورشة بعد : تحمل هذه الشهادة هوية الورشة الافتراضية.\u202C\n"
                       "\u202Bنعم : طباعتها هكذا. لا : إدخال هوية الورشة أولا.\u202C")
            .arg(WorkshopIdentity::defaultValue(QStringLiteral("name")),
                 WorkshopIdentity::defaultValue(QStringLiteral("approval")));
    return MessageBoxes::askWarning(parent, QStringLiteral("Identité de l'atelier"), question,
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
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
