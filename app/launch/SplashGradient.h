#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The brand gradient of the splash and update screens: a linear gradient from
// the item's top left corner to its bottom right one, its lines of one colour
// at right angles to that diagonal.
//
// A Rectangle's gradient only runs along an axis, so the same look from Qt
// Quick items needs a rectangle turned onto the diagonal, which the software
// renderer fills slowly (about 10 ms of the splash's first frame); a painted
// item costs more still (a window-sized picture made, cleared and copied
// before the first frame). So the gradient is drawn by the renderer itself:
// with the software renderer, one unturned gradient fill straight into the
// window; with a graphics API, a small picture of the gradient, one texel for
// every few pixels, that the GPU stretches with linear filtering (a linear
// gradient sampled at the texel centres and interpolated linearly between
// them is the same gradient).
class SplashGradient : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor NOTIFY startColorChanged)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY endColorChanged)

public:
    explicit SplashGradient(QQuickItem *parent = nullptr);

    QColor startColor() const { return m_startColor; }
    void setStartColor(const QColor &color);
    QColor endColor() const { return m_endColor; }
    void setEndColor(const QColor &color);

    // The small picture for an item of the given size: each texel holds the
    // colour of the pixel at its centre once stretched over the item.
    static QImage picture(const QSizeF &size, const QColor &start, const QColor &end);

Q_SIGNALS:
    void startColorChanged();
    void endColorChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QColor m_startColor;
    QColor m_endColor;
    bool m_pictureDirty = true;
};
