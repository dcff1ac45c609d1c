#pragma once

#include <QObject>

#include <functional>

class QWidget;

/// Runs a function once, from the event loop, right after a widget's first paint has been delivered:
/// work that the first screen does not need waits until it is on the screen. Deletes itself after the
/// call, or with the widget if it is never painted.
class FirstPaint : public QObject
{
    Q_OBJECT
public:
    static void after(QWidget* widget, std::function<void()> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FirstPaint(QWidget* widget, std::function<void()> action);

    std::function<void()> m_action;
};
