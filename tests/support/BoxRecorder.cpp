/*
 * For the recorder's lifetime, a MessageBoxes handler records each request and returns whatever
 * the current answer function gives; the destructor removes the handler.
 */
#include "BoxRecorder.h"

BoxRecorder::BoxRecorder(QMessageBox::StandardButton answer)
{
    setAnswer(answer);
    MessageBoxes::setHandler([this](const MessageBoxes::Request& request) {
        // Recorded before it is answered, so an answer function already finds the box in boxes().
        m_boxes.append(request);
        return m_answer(request);
    });
}

BoxRecorder::~BoxRecorder()
{
    MessageBoxes::setHandler({});
}

void BoxRecorder::setAnswer(QMessageBox::StandardButton answer)
{
    m_answer = [answer](const MessageBoxes::Request&) { return answer; };
}

void BoxRecorder::setAnswer(Answer answer)
{
    m_answer = std::move(answer);
}

QStringList BoxRecorder::texts() const
{
    QStringList texts;
    for (const MessageBoxes::Request& box : m_boxes)
        texts << box.text;
    return texts;
}
