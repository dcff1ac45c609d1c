#pragma once

#include "records/WorkshopIdentity.h"

#include <QDialog>
#include <QMap>
#include <QSet>

class QLabel;
class QLineEdit;

/// "Identité de l'atelier…": the workshop's names, approval number, town, contacts and price, one field per
/// key (object names IdentityEdit_<key>), each labelled as WorkshopIdentity::label names it. It holds no SQL:
/// Save emits saveRequested, and whoever stores the values answers with accept() or refuse(), which keeps
/// everything as typed. Save is refused, and nothing emitted, while a required field is empty or a value is
/// refused; the refused fields are marked (property "refused", a red background, the reason as tool tip).
class IdentityDialog : public QDialog
{
    Q_OBJECT
public:
    explicit IdentityDialog(QWidget* parent = nullptr);

    /// Fills the fields with the values stored, nothing for a key never set (its field shows a greyed example);
    /// an identity never saved also shows purposeText above them.
    void setIdentity(const WorkshopIdentity& identity);
    /// One sentence, in French and Arabic, of what the identity is for.
    static QString purposeText();
    /// Why the values cannot be saved, each refused field named by its label with its place on the certificate;
    /// empty when they can.
    static QString refusalMessage(const QMap<QString, QString>& values);
    /// Every key with the text of its field.
    QMap<QString, QString> values() const;
    QLineEdit* field(const QString& key) const { return m_fields.value(key); }

public Q_SLOTS:
    /// Shows why the values were not stored, in red under the fields; the fields stay as typed.
    void refuse(const QString& message);

Q_SIGNALS:
    void saveRequested(const QMap<QString, QString>& values);

private:
    void requestSave();
    /// Marks the fields whose value cannot print whole as they are typed (property "cutShort") and those the
    /// last save refused until they are edited (property "refused"): a red background, the reason as tool tip.
    void markFields();
    static QList<WorkshopIdentity::Refusal> refusalsOf(const QMap<QString, QString>& values);

    QMap<QString, QLineEdit*> m_fields;
    QSet<QString> m_refusedKeys;
    QString m_refusal;
    QLabel* m_message = nullptr;
    QLabel* m_purpose = nullptr;
};
