#include "board/scene/ink_bands.h"

#include <QImage>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "board/scene/path_item.h"
#include "board/scene/stroke_item.h"
#include "platform/thread.h"

namespace {

// One outline as the picture sees it, gathered on the calling thread.
struct Fill {
    const GraphicsPathItem* item;
    QTransform transform;  // item to picture (logical pixels)
    qreal opacity;
    int top, bottom;  // rows of the picture it may touch
};

}  // namespace

bool drawStrokesInBands(QImage& image, const QList<GraphicsStrokeItem*>& strokes, const QTransform& view,
                        QPainter::RenderHints hints, int threads) {
    const qreal ratio = image.devicePixelRatio();
    std::vector<Fill> fills;
    for (const GraphicsStrokeItem* group : strokes) {
        for (const QGraphicsItem* child : group->childItems()) {  // in stacking order
            if (!child->isVisible()) continue;
            if (child->type() != GraphicsPathItem::Type) return false;
            const QTransform transform = child->sceneTransform() * view;
            // Antialiased edges and rounding reach a pixel past the bounds.
            const QRect rows = transform.mapRect(child->boundingRect()).toAlignedRect().adjusted(0, -2, 0, 2);
            fills.push_back({static_cast<const GraphicsPathItem*>(child), transform, child->effectiveOpacity(),
                             int(rows.top() * ratio), int(rows.bottom() * ratio)});
        }
    }
    // Twice as many bands as threads, taken in turn: a band crowded with ink
    // does not leave the other threads waiting.
    const int count = std::max(1, std::min(threads * 2, image.height() / 32));
    const int rowsPerBand = (image.height() + count - 1) / count;
    uchar* const bits = image.bits();  // detached here, before the threads share its rows
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int band = next++; band < count; band = next++) {
            const int top = band * rowsPerBand;
            const int height = std::min(rowsPerBand, image.height() - top);
            if (height <= 0) continue;
            // The band's rows of the picture, painted through an image of their own.
            QImage rows(bits + qsizetype(top) * image.bytesPerLine(), image.width(), height,
                        image.bytesPerLine(), image.format());
            rows.setDevicePixelRatio(ratio);
            QPainter painter(&rows);
            painter.setRenderHints(hints);
            painter.setRenderHint(QPainter::Antialiasing, true);  // as the items paint themselves
            const QTransform shift = QTransform::fromTranslate(0, -top / ratio);
            for (const Fill& fill : fills) {
                if (fill.bottom < top || fill.top >= top + height) continue;
                painter.setWorldTransform(fill.transform * shift);
                painter.setOpacity(fill.opacity);
                fill.item->fillOutline(&painter);
            }
        }
    };
    std::vector<std::thread> helpers;
    for (int i = 1; i < std::min(threads, count); ++i) helpers.push_back(platform::start_thread(work));
    work();
    for (std::thread& t : helpers) t.join();
    return true;
}
