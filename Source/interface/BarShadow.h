#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>

#include <vector>

class QPainter;

// The soft drop shadow that the answer bars cast, light coming from the
// upper left. Blurring is far too slow to do on every repaint, and every bar
// of the selector has the same shape, so the blurred shadows of one bar's
// fill and of its outline are rendered once into images and reused until the
// bar's size (or the screen's pixel density) changes. So are the finished
// bars, shadow, fill and outline, one per fill colour: a repaint then only
// copies them (an antialiased outline alone costs more than all the copies).
class BarShadow
{
public:
    // How far the shadow falls from the shape, the blur radius and how dark
    // a shadow of an opaque shape is.
    static constexpr qreal kHeight = 8.0;
    static constexpr qreal kBlurRadius = 8.0;
    static constexpr qreal kStrength = 0.5;
    // The shadow's displacement: kHeight towards the lower right.
    static QPointF offset();

    // Makes the images for `shape` (a path whose bounding box starts at the
    // origin) unless they were made for a shape of the same size at the same
    // pixel ratio.
    void prepare(const QPainterPath &shape, qreal devicePixelRatio);

    // Draws the shadow of the fill of the prepared shape placed at `origin`
    // (its bounding box's top left), as cast by a fill of opacity `alpha`;
    // and likewise the shadow of its one-unit outline.
    void drawFillShadow(QPainter &painter, QPointF origin, qreal alpha) const;
    void drawOutlineShadow(QPainter &painter, QPointF origin, qreal alpha) const;

    // Draws the prepared shape at `origin` as a finished bar: the fill's
    // shadow, the fill, the outline's shadow and the outline, in that order,
    // made once per fill colour for the prepared size.
    void drawBar(QPainter &painter, QPointF origin, const QColor &fill, const QColor &outline);
    int barImageCount() const { return int(m_bars.size()); }

    // How many times the images were rendered: a repaint at an unchanged
    // size renders nothing.
    int renderCount() const { return m_renderCount; }
    QSizeF shapeSize() const { return m_shapeSize; }
    qreal devicePixelRatio() const { return m_devicePixelRatio; }
    const QImage &fillShadow() const { return m_fill; }

    // Blurs the alpha channel of an ARGB32-premultiplied black image in
    // place, approximating a Gaussian of standard deviation `sigma` pixels
    // by three box blurs.
    static void blurAlpha(QImage &image, qreal sigma);

private:
    void draw(QPainter &painter, const QImage &image, QPointF origin, qreal alpha) const;

    QSizeF m_shapeSize;
    qreal m_devicePixelRatio = 0.0;
    QImage m_fill;
    QImage m_outline;
    QPainterPath m_shape;
    struct Bar
    {
        QRgb fill;
        QRgb outline;
        QImage image;
    };
    std::vector<Bar> m_bars; // a handful of colours: a list is quickest
    int m_renderCount = 0;
};
