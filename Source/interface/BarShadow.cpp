#include "Source/interface/BarShadow.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// The blur of radius R is taken as a Gaussian of deviation R / 2, which
// fades out within three deviations: the images need that margin around the
// shape, plus the outline's half unit outside it.
constexpr qreal kSigma = BarShadow::kBlurRadius / 2.0;
constexpr qreal kMargin = 3.0 * kSigma + 1.0;
// The finished bars hold the shadow where it falls, kHeight further out.
constexpr qreal kBarMargin = kMargin + BarShadow::kHeight;

// Widths of three successive box blurs whose result approximates a Gaussian
// of deviation sigma (the usual "boxes for Gauss" construction).
std::array<int, 3> boxWidths(qreal sigma)
{
    constexpr int passes = 3;
    const qreal ideal = std::sqrt(12.0 * sigma * sigma / passes + 1.0);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    lower = std::max(lower, 1);
    const int upper = lower + 2;
    const qreal idealLowerCount =
        (12.0 * sigma * sigma - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) /
        (-4.0 * lower - 4.0);
    const int lowerCount = int(std::lround(idealLowerCount));
    std::array<int, 3> widths{};
    for (int i = 0; i < passes; ++i)
        widths[std::size_t(i)] = i < lowerCount ? lower : upper;
    return widths;
}

// One box blur of radius r along lines of `count` samples `stride` apart;
// what lies beyond the ends counts as transparent.
void boxBlurLine(const std::uint8_t *in, std::uint8_t *out, int count, std::ptrdiff_t stride, int r)
{
    const int window = 2 * r + 1;
    int sum = 0;
    for (int i = 0; i < std::min(r, count); ++i)
        sum += in[i * stride];
    for (int i = 0; i < count; ++i) {
        if (i + r < count)
            sum += in[(i + r) * stride];
        if (i - r - 1 >= 0)
            sum -= in[(i - r - 1) * stride];
        out[i * stride] = std::uint8_t((sum + window / 2) / window);
    }
}

QImage shapeImage(const QPainterPath &shape, qreal dpr, const QSizeF &size, bool outline)
{
    const QSize pixels(int(std::ceil((size.width() + 2 * kMargin) * dpr)),
                       int(std::ceil((size.height() + 2 * kMargin) * dpr)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(dpr);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath placed = shape.translated(kMargin, kMargin);
    if (outline)
        painter.strokePath(placed, QPen(Qt::black, 1.0));
    else
        painter.fillPath(placed, Qt::black);
    painter.end();
    BarShadow::blurAlpha(image, kSigma * dpr);
    return image;
}

} // namespace

QPointF BarShadow::offset()
{
    // Azimuth 135 degrees: the light falls from the upper left, so the
    // shadow lies kHeight away towards the lower right.
    const qreal step = kHeight / std::sqrt(2.0);
    return {step, step};
}

void BarShadow::prepare(const QPainterPath &shape, qreal devicePixelRatio)
{
    const QSizeF size = shape.boundingRect().size();
    if (size == m_shapeSize && devicePixelRatio == m_devicePixelRatio)
        return;
    m_shapeSize = size;
    m_devicePixelRatio = devicePixelRatio;
    m_shape = shape;
    m_bars.clear();
    ++m_renderCount;
    // A view too small for its bars has nothing to shade.
    if (size.isEmpty() || devicePixelRatio <= 0.0) {
        m_fill = m_outline = QImage();
        return;
    }
    m_fill = shapeImage(shape, devicePixelRatio, size, false);
    m_outline = shapeImage(shape, devicePixelRatio, size, true);
}

void BarShadow::drawFillShadow(QPainter &painter, QPointF origin, qreal alpha) const
{
    draw(painter, m_fill, origin, alpha);
}

void BarShadow::drawOutlineShadow(QPainter &painter, QPointF origin, qreal alpha) const
{
    draw(painter, m_outline, origin, alpha);
}

void BarShadow::drawBar(QPainter &painter, QPointF origin, const QColor &fill,
                        const QColor &outline)
{
    if (m_fill.isNull())
        return;
    auto bar = std::find_if(m_bars.begin(), m_bars.end(), [&](const Bar &made) {
        return made.fill == fill.rgba() && made.outline == outline.rgba();
    });
    if (bar == m_bars.end()) {
        // Room for the shadow's blur beyond its offset on every side.
        const QSize pixels(
            int(std::ceil((m_shapeSize.width() + 2 * kBarMargin) * m_devicePixelRatio)),
            int(std::ceil((m_shapeSize.height() + 2 * kBarMargin) * m_devicePixelRatio)));
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(m_devicePixelRatio);
        image.fill(Qt::transparent);
        QPainter bars(&image);
        bars.setRenderHint(QPainter::Antialiasing);
        const QPointF inside(kBarMargin, kBarMargin);
        const QPainterPath placed = m_shape.translated(inside);
        drawFillShadow(bars, inside, fill.alphaF());
        bars.fillPath(placed, fill);
        drawOutlineShadow(bars, inside, outline.alphaF());
        bars.strokePath(placed, QPen(outline, 1.0));
        bars.end();
        m_bars.push_back({fill.rgba(), outline.rgba(), std::move(image)});
        bar = std::prev(m_bars.end());
    }
    painter.drawImage(origin - QPointF(kBarMargin, kBarMargin), bar->image);
}

void BarShadow::draw(QPainter &painter, const QImage &image, QPointF origin, qreal alpha) const
{
    if (image.isNull())
        return;
    const qreal opacity = painter.opacity();
    // A translucent shape casts a lighter shadow, as in any shadow model
    // that darkens by the coverage of what is drawn.
    painter.setOpacity(opacity * alpha * kStrength);
    painter.drawImage(origin + offset() - QPointF(kMargin, kMargin), image);
    painter.setOpacity(opacity);
}

void BarShadow::blurAlpha(QImage &image, qreal sigma)
{
    if (image.isNull() || sigma <= 0.0)
        return;
    const int width = image.width();
    const int height = image.height();
    // The image is black, so the premultiplied pixel is its alpha alone:
    // blur a plane of alphas, then write them back.
    std::vector<std::uint8_t> alpha(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                std::uint8_t(qAlpha(line[x]));
    }
    std::vector<std::uint8_t> scratch(alpha.size());
    for (const int box : boxWidths(sigma)) {
        const int r = (box - 1) / 2;
        for (int y = 0; y < height; ++y) {
            const std::size_t start = std::size_t(y) * std::size_t(width);
            boxBlurLine(alpha.data() + start, scratch.data() + start, width, 1, r);
        }
        for (int x = 0; x < width; ++x)
            boxBlurLine(scratch.data() + x, alpha.data() + x, height, width, r);
    }
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgba(0, 0, 0, alpha[std::size_t(y) * std::size_t(width) + std::size_t(x)]);
    }
}
