#include "IdentityDialog.h"

#include "document/Certificate.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct Field
{
    const char* key;
    bool rightToLeft;
};

// The fields in the order of WorkshopIdentity::keys(); their labels are the identity's own.
const Field fields[] = {
    {"name", false},  {"name_ar", true}, {"approval", false}, {"town", false},  {"address_ar", true},
    {"phone", false}, {"email", false},  {"web", false},      {"price", false},
};

} // namespace

QString IdentityDialog::purposeText()
{
    //: The French sentence, then on its own line the Arabic one, embedded right to left (U+202B ... U+202C) so
    //: that its final stop ends it on the left.
    return tr("This information is printed on every certificate: no certificate is produced until your workshop's "
              "installer's name, name in Arabic, approval number and town are saved.");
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
    for (const Field& entry : fields) {
        const QString key = QString::fromLatin1(entry.key);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("IdentityEdit_") + key);
        // The database keeps at most this many characters; the field says so before a save is refused.
        edit->setMaxLength(WorkshopIdentity::maxLength);
        edit->setMinimumWidth(320);
        if (entry.rightToLeft)
            edit->setLayoutDirection(Qt::RightToLeft);
        // A hint of the kind of value expected, never a value: an example saved would name another workshop.
        if (const QString example = WorkshopIdentity::exampleValue(key); !example.isEmpty())
            edit->setPlaceholderText(tr("e.g. %1").arg(example));
        form->addRow(WorkshopIdentity::label(key), edit);
        m_fields.insert(key, edit);
        connect(edit, &QLineEdit::textChanged, this, [this, key] {
            m_refusedKeys.remove(key); // edited since the refusal: judged again as it is typed
            markFields();
        });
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
    m_refusedKeys.clear();
    markFields();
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

QList<WorkshopIdentity::Refusal> IdentityDialog::refusalsOf(const QMap<QString, QString>& values)
{
    QList<WorkshopIdentity::Refusal> refusals = WorkshopIdentity::refusals(values);
    WorkshopIdentity typed;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        typed.setValue(it.key(), it.value());
    for (const QString& key : typed.keysCutShort(&Certificate::identityCutShort)) {
        const bool refused =
            std::any_of(refusals.cbegin(), refusals.cend(),
                        [&key](const WorkshopIdentity::Refusal& refusal) { return refusal.key == key; });
        if (!refused)
            refusals.append({WorkshopIdentity::Refusal::Reason::CutShort, key, 0});
    }
    return refusals;
}

QString IdentityDialog::refusalMessage(const QMap<QString, QString>& values)
{
    const QList<WorkshopIdentity::Refusal> refusals = refusalsOf(values);
    return refusals.isEmpty() ? QString() : WorkshopIdentity::refusalText(refusals, WorkshopIdentity::Naming::Label);
}

void IdentityDialog::markFields()
{
    // Marked as the operator types, before a save is refused for it.
    WorkshopIdentity typed;
    for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it)
        typed.setValue(it.key(), it.value()->text());
    const QStringList cut = typed.keysCutShort(&Certificate::identityCutShort);
    QList<WorkshopIdentity::Refusal> cutRefusals;
    for (const QString& key : cut)
        cutRefusals.append({WorkshopIdentity::Refusal::Reason::CutShort, key, 0});
    const QString cutWhy =
        cut.isEmpty() ? QString() : WorkshopIdentity::refusalText(cutRefusals, WorkshopIdentity::Naming::Label);
    for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it) {
        const bool cutShort = cut.contains(it.key());
        const bool refused = m_refusedKeys.contains(it.key());
        it.value()->setProperty("cutShort", cutShort);
        it.value()->setProperty("refused", refused || cutShort);
        it.value()->setStyleSheet(refused || cutShort ? QStringLiteral("QLineEdit { background: #ffc0c0; }")
                                                      : QString());
        it.value()->setToolTip(refused ? m_refusal : cutShort ? cutWhy : QString());
    }
}

void IdentityDialog::requestSave()
{
    m_message->hide();
    const QMap<QString, QString> typed = values();
    const QList<WorkshopIdentity::Refusal> refusals = refusalsOf(typed);
    if (!refusals.isEmpty()) {
        m_refusal = WorkshopIdentity::refusalText(refusals, WorkshopIdentity::Naming::Label);
        m_refusedKeys.clear();
        for (const WorkshopIdentity::Refusal& refusal : refusals)
            m_refusedKeys.insert(refusal.key);
        markFields();
        refuse(m_refusal);
        // The operator's eye and cursor go to the first field to mend, in the dialog's order.
        for (const QString& key : WorkshopIdentity::keys()) {
            if (m_refusedKeys.contains(key)) {
                m_fields.value(key)->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
        return;
    }
    Q_EMIT saveRequested(typed);
}
