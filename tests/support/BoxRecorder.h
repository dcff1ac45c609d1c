#pragma once

#include "widgets/MessageBoxes.h"

#include <QList>
#include <QStringList>

#include <functional>

/// While it lives, the program's message boxes are not shown: each is recorded and answered, by default
/// with OK. The boxes are shown again when it goes.
class BoxRecorder
{
public:
    using Answer = std::function<QMessageBox::StandardButton(const MessageBoxes::Request&)>;

    explicit BoxRecorder(QMessageBox::StandardButton answer = QMessageBox::Ok);
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    /// The button every later box gets, or a function that chooses it per box.
    void setAnswer(QMessageBox::StandardButton answer);
    void setAnswer(Answer answer);

    const QList<MessageBoxes::Request>& boxes() const { return m_boxes; }
    QStringList texts() const;
    void clear() { m_boxes.clear(); }

private:
    QList<MessageBoxes::Request> m_boxes;
    Answer m_answer;
};
