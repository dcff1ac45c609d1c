#include "StatusLine.h"

#include "widgets/OneShotTimer.h"

StatusLine::StatusLine(QWidget* parent, int hideAfterMs) : QLabel(parent), m_timer(new OneShotTimer(hideAfterMs, this))
{
    setTextFormat(Qt::PlainText); // a reason may quote a file name or a value
    hide();
    connect(m_timer, &OneShotTimer::ticked, this, &StatusLine::hideMessage);
}

void StatusLine::showMessage(const QString& text, const QColor& colour)
{
    setText(text);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, colour);
    setPalette(colours);
    setWordWrap(false);
    adjustSize();
    // A long message (a reason naming a file, then its Arabic line) would run under the next panel.
    if (m_wrapWidth > 0 && width() > m_wrapWidth) {
        setWordWrap(true);
        resize(m_wrapWidth, heightForWidth(m_wrapWidth));
    }
    show();
    m_timer->enable();
}

void StatusLine::hideMessage()
{
    hide();
    m_timer->disable();
}
