/*
 * Filters a widget's events until its first paint, then runs the stored action once from a
 * zero-delay timer and deletes itself; being the widget's child, it is destroyed with it if no
 * paint ever arrives.
 */
#include "FirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

void FirstPaint::after(QWidget* widget, std::function<void()> action)
{
    new FirstPaint(widget, std::move(action));
}

FirstPaint::FirstPaint(QWidget* widget, std::function<void()> action) : QObject(widget), m_action(std::move(action))
{
    widget->installEventFilter(this);
}

bool FirstPaint::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        // Queued: the paint in progress finishes and reaches the screen before the action runs.
        QTimer::singleShot(0, this, [this] {
            // Moved out first so the action no longer depends on this object once deleteLater is
            // queued.
            const std::function<void()> action = std::move(m_action);
            deleteLater();
            action();
        });
    }
    // The paint is passed on unchanged; the filter never consumes it.
    return QObject::eventFilter(watched, event);
}
