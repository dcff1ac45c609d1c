#include "IdentityDialog.h"

#include "document/Certificate.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct FieldTitle
{
    const char* key;
    const char* title;
    bool rightToLeft;
};

const FieldTitle fieldTitles[] = {
    {"name", "Nom de l'installateur", false},
    {"name_ar", "Nom en arabe", true},
    {"approval", "N° d'agrément", false},
    {"town", "Ville", false},
    {"address_ar", "Adresse (arabe)", true},
    {"phone", "Téléphone", false},
    {"email", "E-mail", false},
    {"web", "Site web (pied de page)", false},
    {"price", "Prix", false},
};

} // namespace

QString IdentityDialog::purposeText()
{
    return QStringLiteral(
        "Ces informations sont imprimées sur chaque certificat : enregistrez celles de votre atelier, "
        "sinon les certificats portent celles d'un autre atelier.\n"
        // The Arabic sentence is embedded right to left, so that its final stop ends it on the left.
        "\u202Bهذه المعلومات تطبع على كل شهادة : سجلوا معلومات ورشتكم، وإلا حملت الشهادات معلومات ورشة أخرى.\u202C");
}

IdentityDialog::IdentityDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("IdentityDialog"));
    setWindowTitle(QStringLiteral("Identité de l'atelier"));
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
        form->addRow(QString::fromUtf8(entry.title), edit);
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
    buttons->button(QDialogButtonBox::Save)->setText(QStringLiteral("Enregistrer"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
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
    for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it)
        it.value()->setText(identity.value(it.key()));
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
                titles.append(QString::fromUtf8(entry.title));
        }
    }
    return QStringLiteral("Trop long pour être imprimé en entier sur le certificat : %1 (cadre %2).\n"
                          "أطول من أن يطبع كاملا على الشهادة.")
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
