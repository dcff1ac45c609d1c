/*
 * A paint device the size of an A4 sheet at a chosen resolution, whose engine draws nothing and
 * only records text. Every text item painted on it becomes a run that holds its text, its position
 * mapped to device coordinates and its width scaled by the current transform. runs() reads these
 * back.
 */
#include "TextRecordingDevice.h"

#include <QPaintEngine>
#include <QTransform>
#include <climits>

class TextRecordingEngine : public QPaintEngine
{
public:
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    void updateState(const QPaintEngineState& newState) override
    {
        // Only the transform is tracked; pen, brush, font and clip changes are ignored.
        if (newState.state() & QPaintEngine::DirtyTransform)
            m_transform = newState.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawLines(const QLineF*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawTextItem(const QPointF& position, const QTextItem& item) override
    {
        // The width is scaled by m11 alone, the horizontal scale factor of the transform last set.
        m_runs.append({item.text(), m_transform.map(position), item.width() * m_transform.m11()});
    }

    // Public so that TextRecordingDevice::runs() can read the list held by the engine it owns.
    QList<TextRecordingDevice::Run> m_runs;

private:
    QTransform m_transform;
};

TextRecordingDevice::TextRecordingDevice(int dotsPerInch)
    : m_dotsPerInch(dotsPerInch), m_engine(std::make_unique<TextRecordingEngine>())
{
}

TextRecordingDevice::~TextRecordingDevice() = default;

QPaintEngine* TextRecordingDevice::paintEngine() const
{
    return m_engine.get();
}

const QList<TextRecordingDevice::Run>& TextRecordingDevice::runs() const
{
    return m_engine->m_runs;
}

int TextRecordingDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        // A4 is 210 by 297 mm: at 96 dots per inch this gives 794 by 1123 pixels, and at 300 it
        // gives 2480 by 3508.
        return qRound(210.0 / 25.4 * m_dotsPerInch);
    case PdmHeight:
        return qRound(297.0 / 25.4 * m_dotsPerInch);
    case PdmWidthMM:
        return 210;
    case PdmHeightMM:
        return 297;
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
        return static_cast<int>(devicePixelRatioFScale());
    }
    // Metrics not listed in the switch read as 0.
    return 0;
}
