#include "launch/SplashGradient.h"

#include "core/Observable.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRenderNode>
#include <QSGRendererInterface>

#include <algorithm>
#include <cmath>

namespace {

// Pixels of the item per texel of its picture. The gradient changes by less
// than one colour step over this many pixels on any window, so the flat
// band the stretch leaves at the item's edges (half a texel) cannot be seen.
constexpr qreal pixelsPerTexel = 8;

// The software renderer's node: fills the item's rectangle with the gradient
// through the renderer's own painter, with nothing drawn or kept in between.
class PaintedGradientNode : public QSGRenderNode
{
public:
    explicit PaintedGradientNode(QQuickWindow *window) : m_window(window) {}

    void set(const QSizeF &size, const QColor &start, const QColor &end)
    {
        m_size = size;
        m_start = start;
        m_end = end;
        markDirty(DirtyMaterial);
    }

    void render(const RenderState *state) override
    {
        auto *painter = static_cast<QPainter *>(
            m_window->rendererInterface()->getResource(m_window, QSGRendererInterface::PainterResource));
        if (!painter)
            return;
        // The clip goes first: setting it after the transform would turn it too.
        if (const QRegion *clip = state->clipRegion(); clip && !clip->isEmpty())
            painter->setClipRegion(*clip, Qt::ReplaceClip);
        painter->setTransform(matrix()->toTransform());
        painter->setOpacity(inheritedOpacity());
        // From the top left corner (0) to the bottom right one (1): a point's
        // colour is set by where it falls on that diagonal.
        QLinearGradient gradient(QPointF(0, 0), QPointF(m_size.width(), m_size.height()));
        gradient.setColorAt(0, m_start);
        gradient.setColorAt(1, m_end);
        painter->fillRect(rect(), gradient);
    }

    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override
    {
        RenderingFlags result = BoundedRectRendering;
        if (m_start.alpha() == 255 && m_end.alpha() == 255)
            result |= OpaqueRendering;
        return result;
    }
    QRectF rect() const override { return QRectF(QPointF(0, 0), m_size); }

private:
    QQuickWindow *m_window;
    QSizeF m_size;
    QColor m_start;
    QColor m_end;
};

bool softwareRenderer(QQuickWindow *window)
{
    return window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
}

} // namespace

SplashGradient::SplashGradient(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    for (auto changed : {&SplashGradient::startColorChanged, &SplashGradient::endColorChanged}) {
        connect(this, changed, this, [this] {
            m_pictureDirty = true;
            update();
        });
    }
}

void SplashGradient::setStartColor(const QColor &color)
{
    assignAndNotify(this, m_startColor, color, &SplashGradient::startColorChanged);
}

void SplashGradient::setEndColor(const QColor &color)
{
    assignAndNotify(this, m_endColor, color, &SplashGradient::endColorChanged);
}

QImage SplashGradient::picture(const QSizeF &size, const QColor &start, const QColor &end)
{
    const int columns = std::max(2, int(std::ceil(size.width() / pixelsPerTexel)));
    const int rows = std::max(2, int(std::ceil(size.height() / pixelsPerTexel)));
    QImage image(columns, rows, QImage::Format_ARGB32_Premultiplied);
    // Where a pixel falls on the diagonal from the top left corner (0) to the
    // bottom right one (1): its projection onto (w, h) over that length.
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal lengthSquared = std::max(w * w + h * h, qreal(1));
    const qreal xStep = w / columns;
    const qreal yStep = h / rows;
    for (int row = 0; row < rows; ++row) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(row));
        const qreal y = (row + 0.5) * yStep;
        for (int column = 0; column < columns; ++column) {
            const qreal x = (column + 0.5) * xStep;
            const qreal t = std::clamp((x * w + y * h) / lengthSquared, qreal(0), qreal(1));
            const auto mix = [t](qreal from, qreal to) { return from + (to - from) * t; };
            const QColor colour = QColor::fromRgbF(float(mix(start.redF(), end.redF())),
                                                   float(mix(start.greenF(), end.greenF())),
                                                   float(mix(start.blueF(), end.blueF())),
                                                   float(mix(start.alphaF(), end.alphaF())));
            line[column] = qPremultiply(colour.rgba());
        }
    }
    return image;
}

void SplashGradient::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        m_pictureDirty = true;
        update();
    }
}

QSGNode *SplashGradient::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    if (width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    if (softwareRenderer(window())) {
        auto *node = static_cast<PaintedGradientNode *>(old);
        if (!node)
            node = new PaintedGradientNode(window());
        node->set(size(), m_startColor, m_endColor);
        return node;
    }
    auto *node = static_cast<QSGImageNode *>(old);
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        m_pictureDirty = true;
    }
    if (m_pictureDirty) {
        m_pictureDirty = false;
        node->setTexture(window()->createTextureFromImage(picture(size(), m_startColor, m_endColor)));
    }
    node->setRect(boundingRect());
    return node;
}
