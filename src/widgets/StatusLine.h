#pragma once

#include <QLabel>

class OneShotTimer;

/// A status line below a form: one message at a time, in its colour, hidden at start and hidden again
/// when its timer ticks, `hideAfterMs` after the timer was started from the stopped state. A message shown
/// while the timer runs does not restart it, so it may stay for less than the full interval.
class StatusLine : public QLabel
{
    Q_OBJECT
public:
    explicit StatusLine(QWidget* parent = nullptr, int hideAfterMs = 3000);

    /// Sets the text, then the colour, then makes the line visible and enables the timer. The line takes the
    /// size of its text; within a room, a text wider than the room breaks into lines of its width, and one that
    /// needs more lines than its height holds is shortened in the middle (its start and its end, the Arabic
    /// line, stay) and shown whole in the tooltip.
    void showMessage(const QString& text, const QColor& colour);

    /// The room from the line's top-left corner, in pixels; an invalid size (the default) lets it grow. A line
    /// broken in several covers, with its background, what the window draws in that room (a rule).
    void setRoom(QSize room) { m_room = room; }

    /// The timer that hides the line; the window gives it its name.
    OneShotTimer* timer() const { return m_timer; }

private:
    void hideMessage();

    OneShotTimer* m_timer = nullptr;
    QSize m_room;
};
