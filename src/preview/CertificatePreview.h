#pragma once

#include <QString>

#include <functional>

class PreparedDocument;
class PreviewWindow;
class QWidget;
class Store;

/// Shows the certificate of a number: opens the record source, then the modal preview from which the
/// operator prints or exports it. A database failure is shown in the error box and nothing opens.
namespace CertificatePreview {

/// A number that matches no row shows the pages without record values. Returns when the preview closes;
/// does nothing while another certificate is still being produced. While the workshop's identity was never
/// saved, the first certificate of the run asks whether to print with the default identity or to fill it in
/// first (through the identity editor, then with what was saved).
void showForNumber(QWidget* parent, Store& store, const QString& number);

/// The preview of a document already produced from its record.
void showDocument(QWidget* parent, const PreparedDocument& document);

/// How the identity is filled in from that question: runs the identity dialog and returns when it closes.
/// Set once per run of the program, which is also when the question may come again.
void setIdentityEditor(std::function<void(QWidget*)> editor);

/// Test seam: called with each preview window before it runs, so a test can drive and close it.
void setOpenedHandler(std::function<void(PreviewWindow*)> handler);

} // namespace CertificatePreview
