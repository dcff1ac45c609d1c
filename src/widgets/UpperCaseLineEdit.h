#pragma once

#include <QLineEdit>

class UpperCaseValidator;

/// A line edit that turns letters to upper case as the operator types, pastes or drops them, accented
/// letters included. Text set by the program (setText, a stored record) is shown and kept exactly as given,
/// so an untouched field gives back its stored text byte for byte.
class UpperCaseLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit UpperCaseLineEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    UpperCaseValidator* m_validator = nullptr;
};
