#pragma once

#include <QList>
#include <QPaintDevice>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <memory>

class TextRunEngine;

/// A sheet of paper at a chosen resolution that keeps, instead of pixels, every text run painted on it: its
/// characters, where its baseline starts and how wide it is, in device pixels. The painter gives it one run
/// per face drawn, as it gives the toolkit's PDF writer.
class TextRunDevice : public QPaintDevice
{
public:
    struct Run
    {
        QString text;
        QPointF origin;
        qreal width = 0;
    };

    explicit TextRunDevice(int dotsPerInch, const QSizeF& paperMm = QSizeF(210, 297));
    ~TextRunDevice() override;

    QPaintEngine* paintEngine() const override;
    /// The runs painted so far, in the order painted.
    const QList<Run>& runs() const;
    /// The runs painted so far; the device keeps none.
    QList<Run> takeRuns();

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    int m_dotsPerInch;
    QSizeF m_paperMm;
    std::unique_ptr<TextRunEngine> m_engine;
};
