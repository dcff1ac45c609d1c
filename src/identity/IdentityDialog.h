#pragma once

#include "records/WorkshopIdentity.h"

#include <QDialog>
#include <QMap>

class QLabel;
class QLineEdit;

/// "Identité de l'atelier…": the workshop's names, approval number, town, contacts and price, one field per
/// key (object names IdentityEdit_<key>). It holds no SQL: Save emits saveRequested, and whoever stores the
/// values answers with accept() or refuse(), which keeps everything as typed.
class IdentityDialog : public QDialog
{
    Q_OBJECT
public:
    explicit IdentityDialog(QWidget* parent = nullptr);

    /// Fills the fields; an identity never saved also shows purposeText above them.
    void setIdentity(const WorkshopIdentity& identity);
    /// One sentence, in French and Arabic, of what the identity is for.
    static QString purposeText();
    /// Why the certificate cannot print the identity whole, naming the fields and the boxes; empty when it can.
    static QString cutShortMessage(const WorkshopIdentity& identity);
    /// Every key with the text of its field.
    QMap<QString, QString> values() const;
    QLineEdit* field(const QString& key) const { return m_fields.value(key); }

public Q_SLOTS:
    /// Shows why the values were not stored, in red under the fields; the fields stay as typed.
    void refuse(const QString& message);

Q_SIGNALS:
    void saveRequested(const QMap<QString, QString>& values);

private:
    /// Save is refused, and nothing emitted, while a value cannot print whole on the certificate.
    void requestSave();
    /// Marks the fields whose value cannot print whole (property "cutShort", a red background, the reason as
    /// tool tip).
    void markValuesCutShort();
    WorkshopIdentity typedIdentity() const;

    QMap<QString, QLineEdit*> m_fields;
    QLabel* m_message = nullptr;
    QLabel* m_purpose = nullptr;
};
