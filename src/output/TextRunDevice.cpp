/*
 * A paint device that records text instead of pixels. Its engine ignores every drawing call except
 * text items, follows the painter's transform through updateState, and stores each run's text,
 * transformed baseline origin and scaled width. The device reports the paper's size at its
 * resolution, so the painter lays text out as on real output. Runs are then read, or taken, from
 * the engine.
 */
#include "TextRunDevice.h"

#include <QPaintEngine>
#include <QTransform>

#include <climits>
#include <utility>

class TextRunEngine : public QPaintEngine
{
public:
    TextRunEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    void updateState(const QPaintEngineState& newState) override
    {
        // Only the transform is kept; pen, font and clip changes do not affect what is recorded.
        if (newState.state() & QPaintEngine::DirtyTransform)
            m_transform = newState.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawLines(const QLineF*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTextItem(const QPointF& position, const QTextItem& item) override
    {
        // The width takes only the transform's horizontal scale m11: at scale 2, a 50-pixel run is
        // recorded as 100.
        m_runs.append({item.text(), m_transform.map(position), item.width() * m_transform.m11()});
    }

    QList<TextRunDevice::Run> m_runs;

private:
    QTransform m_transform;
};

TextRunDevice::TextRunDevice(int dotsPerInch, const QSizeF& paperMm)
    : m_dotsPerInch(dotsPerInch), m_paperMm(paperMm), m_engine(std::make_unique<TextRunEngine>())
{
}

TextRunDevice::~TextRunDevice() = default;

QPaintEngine* TextRunDevice::paintEngine() const
{
    return m_engine.get();
}

const QList<TextRunDevice::Run>& TextRunDevice::runs() const
{
    return m_engine->m_runs;
}

QList<TextRunDevice::Run> TextRunDevice::takeRuns()
{
    return std::exchange(m_engine->m_runs, {});
}

int TextRunDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        // A4 at 96 dpi: 210 / 25.4 × 96 ≈ 793.7, rounded to 794 pixels wide; 297 mm gives 1122.5,
        // rounded to 1123 high.
        return qRound(m_paperMm.width() / 25.4 * m_dotsPerInch);
    case PdmHeight:
        return qRound(m_paperMm.height() / 25.4 * m_dotsPerInch);
    case PdmWidthMM:
        return qRound(m_paperMm.width());
    case PdmHeightMM:
        return qRound(m_paperMm.height());
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return m_dotsPerInch;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // A ratio of 1, in the fixed-point form QPaintDevice expects.
        return static_cast<int>(devicePixelRatioFScale());
    }
    return 0;
}
