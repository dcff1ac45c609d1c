#include "FixedLayout.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QPalette>
#include <QPointer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {

void fitNow(QLabel* label, QSize least)
{
    const QSize hint = label->sizeHint();
    label->resize(std::max(least.width(), hint.width()), least.height() > 0 ? least.height() : hint.height());
}

/// The labels of one window that wait for their size. Measuring a text loads its font, which the window's first
/// paint loads anyway: done when the window is exposed (mapped, not yet painted), it no longer holds back the
/// window's appearance, and the first paint already has every label at its size.
class PendingFits final : public QObject
{
    Q_OBJECT

public:
    static PendingFits& of(QWidget* window)
    {
        if (auto* pending = window->findChild<PendingFits*>(QString(), Qt::FindDirectChildrenOnly))
            return *pending;
        return *new PendingFits(window);
    }

    void add(QLabel* label, QSize least)
    {
        for (auto& [waiting, size] : m_labels) {
            if (waiting == label) { // the last text's size counts
                size = least;
                return;
            }
        }
        m_labels.append({label, least});
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Show)
            watchHandle(); // the native window exists from now on
        else if (watched != m_window && event->type() == QEvent::Expose && m_window->windowHandle() &&
                 m_window->windowHandle()->isExposed())
            fitAll();
        return false;
    }

private:
    explicit PendingFits(QWidget* window) : QObject(window), m_window(window)
    {
        m_window->installEventFilter(this);
        watchHandle();
    }

    void watchHandle()
    {
        if (QWindow* handle = m_window->windowHandle(); handle && handle != m_handle) {
            m_handle = handle;
            handle->installEventFilter(this);
        }
    }

    void fitAll()
    {
        const auto labels = std::exchange(m_labels, {});
        for (const auto& [label, least] : labels) {
            if (label)
                fitNow(label, least);
        }
        // Out of the window's children at once: a label waiting for the window's next exposure (hidden again
        // before this goes) gets a new one instead of this, which waits for no further exposure.
        setParent(nullptr);
        deleteLater();
    }

    QWidget* m_window;
    QPointer<QWindow> m_handle;
    QList<std::pair<QPointer<QLabel>, QSize>> m_labels;
};

} // namespace

namespace FixedLayout {

void fitText(QLabel* label, int w, int h)
{
    QWidget* window = label->window();
    if (const QWindow* handle = window->windowHandle(); handle && handle->isExposed())
        fitNow(label, QSize(w, h));
    else
        PendingFits::of(window).add(label, QSize(w, h));
}

QColor desktopColour()
{
    return QColor(58, 110, 165);
}

QLabel* label(QWidget* parent, const char* name, int x, int y, int w, int h, const QString& text, const QFont& font)
{
    auto* result = place(new QLabel(text, parent), name, x, y, w, h);
    // Labels show stored and typed values: "<b>" or "<img src=...>" in them is text, never markup.
    result->setTextFormat(Qt::PlainText);
    if (font != QFont())
        result->setFont(font);
    result->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fitText(result, w, h);
    return result;
}

QFrame* panel(QWidget* parent, const char* name, int x, int y, int w, int h, const QColor& background)
{
    auto* frame = place(new QFrame(parent), name, x, y, w, h);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, background);
    frame->setPalette(palette);
    return frame;
}

QFrame* rule(QWidget* parent, const char* name, int x, int y, int w, const QColor& colour)
{
    auto* line = place(new QFrame(parent), name, x, y, w, 1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    return line;
}

QToolButton* button(QWidget* parent, const char* name, int x, int y, int w, int h, const QString& text,
                    const QIcon& icon)
{
    auto* result = place(new QToolButton(parent), name, x, y, w, h);
    result->setText(text);
    result->setIcon(icon);
    result->setIconSize(QSize(20, 20));
    result->setToolButtonStyle(text.isEmpty()  ? Qt::ToolButtonIconOnly
                               : icon.isNull() ? Qt::ToolButtonTextOnly
                                               : Qt::ToolButtonTextBesideIcon);
    result->setCursor(Qt::PointingHandCursor);
    result->setFocusPolicy(Qt::NoFocus);
    return result;
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

void setColours(QWidget* widget, const QColor& background, const QColor& text)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Button, background);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    widget->setPalette(palette);
}

} // namespace FixedLayout

#include "FixedLayout.moc"
