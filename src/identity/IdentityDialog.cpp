#include "IdentityDialog.h"

#include "document/Certificate.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

struct FieldTitle
{
    const char* key;
    const char* title;
    bool rightToLeft;
};

// The titles are translated where they are shown (title()).
const FieldTitle fieldTitles[] = {
    {"name", QT_TRANSLATE_NOOP("IdentityDialog", "Installer's name"), false},
    {"name_ar", QT_TRANSLATE_NOOP("IdentityDialog", "Name in Arabic"), true},
    {"approval", QT_TRANSLATE_NOOP("IdentityDialog", "Approval number"), false},
    {"town", QT_TRANSLATE_NOOP("IdentityDialog", "Town"), false},
    {"address_ar", QT_TRANSLATE_NOOP("IdentityDialog", "Address (Arabic)"), true},
    {"phone", QT_TRANSLATE_NOOP("IdentityDialog", "Telephone"), false},
    {"email", QT_TRANSLATE_NOOP("IdentityDialog", "E-mail"), false},
    {"web", QT_TRANSLATE_NOOP("IdentityDialog", "Web site (page footer)"), false},
    {"price", QT_TRANSLATE_NOOP("IdentityDialog", "Price"), false},
};

QString title(const FieldTitle& entry)
{
    return IdentityDialog::tr(entry.title);
}

} // namespace

QString IdentityDialog::purposeText()
{
    //: The French sentence, then on its own line the Arabic one, embedded right to left (U+202B ... U+202C) so
    //: that its final stop ends it on the left.
    return tr("This information is printed on every certificate: save your workshop's, otherwise the certificates "
              "carry another workshop's.");
}

IdentityDialog::IdentityDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("IdentityDialog"));
    setWindowTitle(tr("Workshop identity"));
    // Until the identity is saved once, the dialog says why it is there: the operator may never have heard of it.
    m_purpose = new QLabel(purposeText(), this);
    m_purpose->setObjectName(QStringLiteral("IdentityPurpose"));
    m_purpose->setTextFormat(Qt::PlainText);
    m_purpose->setWordWrap(true);
    m_purpose->hide();
    auto* form = new QFormLayout;
    for (const FieldTitle& entry : fieldTitles) {
        const QString key = QString::fromLatin1(entry.key);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("IdentityEdit_") + key);
        // The database keeps at most this many characters; the field says so before a save is refused.
        edit->setMaxLength(WorkshopIdentity::maxLength);
        edit->setMinimumWidth(320);
        if (entry.rightToLeft)
            edit->setLayoutDirection(Qt::RightToLeft);
        form->addRow(title(entry), edit);
        m_fields.insert(key, edit);
        connect(edit, &QLineEdit::textChanged, this, &IdentityDialog::markValuesCutShort);
    }
    m_message = new QLabel(this);
    m_message->setTextFormat(Qt::PlainText); // the refusal may quote a typed value
    m_message->setObjectName(QStringLiteral("IdentityMessage"));
    m_message->setStyleSheet(QStringLiteral("color: red"));
    m_message->setWordWrap(true);
    m_message->hide();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("IdentityButtons"));
    buttons->button(QDialogButtonBox::Save)->setObjectName(QStringLiteral("IdentitySave"));
    buttons->button(QDialogButtonBox::Save)->setText(tr("Save"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &IdentityDialog::requestSave);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_purpose);
    layout->addLayout(form);
    layout->addWidget(m_message);
    layout->addWidget(buttons);
}

void IdentityDialog::setIdentity(const WorkshopIdentity& identity)
{
    // Every value in place before they are measured once: each edit's own change would measure them all.
    for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it) {
        const QSignalBlocker quiet(it.value());
        it.value()->setText(identity.value(it.key()));
    }
    markValuesCutShort();
    m_message->hide();
    m_purpose->setVisible(!identity.isSaved());
}

QMap<QString, QString> IdentityDialog::values() const
{
    QMap<QString, QString> result;
    for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it)
        result.insert(it.key(), it.value()->text());
    return result;
}

void IdentityDialog::refuse(const QString& message)
{
    m_message->setText(message);
    m_message->show();
}

WorkshopIdentity IdentityDialog::typedIdentity() const
{
    WorkshopIdentity identity;
    for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it)
        identity.setValue(it.key(), it.value()->text());
    return identity;
}

QString IdentityDialog::cutShortMessage(const WorkshopIdentity& identity)
{
    const QStringList boxes = Certificate::identityCutShort(identity);
    if (boxes.isEmpty())
        return QString();
    QStringList titles;
    for (const QString& key : Certificate::identityKeysCutShort(identity)) {
        for (const FieldTitle& entry : fieldTitles) {
            if (key == QLatin1String(entry.key))
                titles.append(title(entry));
        }
    }
    //: %1 the fields, %2 the certificate's boxes; then the Arabic on its own line.
    return tr("Too long to be printed whole on the certificate: %1 (box %2).")
        .arg(titles.join(QStringLiteral(", ")), boxes.join(QStringLiteral(", ")));
}

void IdentityDialog::markValuesCutShort()
{
    // Marked as the operator types, before a save is refused for it.
    const WorkshopIdentity identity = typedIdentity();
    const QStringList cut = Certificate::identityKeysCutShort(identity);
    const QString why = cut.isEmpty() ? QString() : cutShortMessage(identity);
    for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it) {
        const bool marked = cut.contains(it.key());
        it.value()->setProperty("cutShort", marked);
        it.value()->setStyleSheet(marked ? QStringLiteral("QLineEdit { background: #ffc0c0; }") : QString());
        it.value()->setToolTip(marked ? why : QString());
    }
}

void IdentityDialog::requestSave()
{
    m_message->hide();
    const QString cutShort = cutShortMessage(typedIdentity());
    if (!cutShort.isEmpty()) {
        refuse(cutShort);
        return;
    }
    Q_EMIT saveRequested(values());
}
