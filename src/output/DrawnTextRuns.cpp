#include "DrawnTextRuns.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <climits>
#include <cmath>
#include <utility>

namespace DrawnTextRuns {
namespace {

/// Keeps the characters of every text item painted and draws nothing. The painter gives an engine one item per
/// face, as it gives the PDF writer's.
class RunEngine : public QPaintEngine
{
public:
    RunEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawLines(const QLineF*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { runs.append(item.text()); }

    QStringList runs;
};

/// A sheet of the pages' size at 96 per inch, the PDF writer's resolution.
class RunDevice : public QPaintDevice
{
public:
    explicit RunDevice(const QSizeF& sizePx) : m_sizePx(sizePx) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    QStringList takeRuns() { return std::exchange(m_engine.runs, {}); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return static_cast<int>(std::lround(m_sizePx.width()));
        case PdmHeight:
            return static_cast<int>(std::lround(m_sizePx.height()));
        case PdmWidthMM:
            return static_cast<int>(std::lround(m_sizePx.width() * 25.4 / 96.0));
        case PdmHeightMM:
            return static_cast<int>(std::lround(m_sizePx.height() * 25.4 / 96.0));
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSizeF m_sizePx;
    mutable RunEngine m_engine;
};

} // namespace

QList<QStringList> ofPages(const PageSource& pages)
{
    QList<QStringList> result;
    RunDevice device(pages.pageSizePx);
    for (int page = 0; page < pages.pageCount; ++page) {
        QPainter painter(&device);
        pages.paintPage(painter, page);
        painter.end();
        result.append(device.takeRuns());
    }
    return result;
}

} // namespace DrawnTextRuns
