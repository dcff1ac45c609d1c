#include "UpperCaseLineEdit.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QValidator>

/// Upper-cases what the operator inserts, and only that: while an operator's edit is under way it compares
/// the new text with the text before the edit and turns the inserted part to upper case. Outside an
/// operator's edit (setText and the like) it accepts the text as it is.
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;

    void beginUserEdit(const QString& before)
    {
        m_before = before;
        m_userEdit = true;
    }
    void endUserEdit() { m_userEdit = false; }

    State validate(QString& input, int& position) const override
    {
        if (!m_userEdit)
            return Acceptable;
        qsizetype prefix = 0;
        const qsizetype shorter = std::min(input.size(), m_before.size());
        while (prefix < shorter && input.at(prefix) == m_before.at(prefix))
            ++prefix;
        qsizetype suffix = 0;
        while (suffix < shorter - prefix &&
               input.at(input.size() - 1 - suffix) == m_before.at(m_before.size() - 1 - suffix))
            ++suffix;
        const qsizetype insertedLength = input.size() - prefix - suffix;
        if (insertedLength <= 0)
            return Acceptable;
        const QString inserted = input.mid(prefix, insertedLength);
        const QString upper = inserted.toUpper();
        if (upper != inserted) {
            input.replace(prefix, insertedLength, upper);
            if (position >= prefix) // a letter such as ß grows when upper-cased
                position += static_cast<int>(upper.size() - inserted.size());
        }
        return Acceptable;
    }

private:
    QString m_before;
    bool m_userEdit = false;
};

namespace {
// Marks the span of one operator's action; undo and redo give back earlier texts and are left alone.
class UserEdit
{
public:
    UserEdit(UpperCaseValidator* validator, const QString& before, bool active = true) : m_validator(validator)
    {
        if (active)
            m_validator->beginUserEdit(before);
    }
    ~UserEdit() { m_validator->endUserEdit(); }
    UserEdit(const UserEdit&) = delete;
    UserEdit& operator=(const UserEdit&) = delete;

private:
    UpperCaseValidator* m_validator;
};
} // namespace

UpperCaseLineEdit::UpperCaseLineEdit(QWidget* parent) : QLineEdit(parent), m_validator(new UpperCaseValidator(this))
{
    setValidator(m_validator);
}

void UpperCaseLineEdit::keyPressEvent(QKeyEvent* event)
{
    const bool undoOrRedo = event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo);
    const UserEdit edit(m_validator, text(), !undoOrRedo);
    QLineEdit::keyPressEvent(event);
}

void UpperCaseLineEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const UserEdit edit(m_validator, text());
    QLineEdit::inputMethodEvent(event);
}

void UpperCaseLineEdit::dropEvent(QDropEvent* event)
{
    const UserEdit edit(m_validator, text());
    QLineEdit::dropEvent(event);
}

void UpperCaseLineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // The standard menu runs here, not after the event returns, so that its Paste counts as the operator's.
    QPointer<QMenu> menu = createStandardContextMenu();
    if (!menu)
        return;
    const UserEdit edit(m_validator, text());
    menu->exec(event->globalPos());
    delete menu;
}
