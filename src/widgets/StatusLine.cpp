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
    setToolTip(QString());
    setWordWrap(false);
    setAutoFillBackground(false);
    adjustSize();
    // A long message (a reason naming a file, then its Arabic line) would run under the next panel.
    if (m_room.isValid() && width() > m_room.width()) {
        setWordWrap(true);
        setAutoFillBackground(true);
        raise();
        const int roomWidth = m_room.width();
        int budget = fontMetrics().horizontalAdvance(text);
        while (heightForWidth(roomWidth) > m_room.height() && budget > roomWidth) {
            budget = budget * 9 / 10;
            setText(fontMetrics().elidedText(text, Qt::ElideMiddle, budget));
        }
        if (this->text() != text)
            setToolTip(text);
        resize(roomWidth, heightForWidth(roomWidth));
    }
    show();
    m_timer->enable();
}

void StatusLine::hideMessage()
{
    hide();
    m_timer->disable();
}
