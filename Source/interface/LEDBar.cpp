#include "Source/interface/LEDBar.h"

#include "Source/interface/LEDBarAccessible.h"

#include "platform/Bundle.h"

#include <QPainter>

LEDBar::LEDBar(QWidget *parent) : QWidget(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(ledBarAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LEDBar::setMaxValue(double maxValue)
{
    m_maxValue = maxValue;
    update();
}

void LEDBar::setDoubleValue(double value)
{
    m_doubleValue = value;
    update();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, value);
        QAccessible::updateAccessibility(&event);
    }
}

namespace {

// Shared by every bar for the rest of the run, once loaded.
struct DiamondStore
{
    const platform::Bundle *bundle = nullptr;
    QImage image;
};

DiamondStore &diamondStore()
{
    static DiamondStore store;
    return store;
}

QImage loadDiamondImage(const platform::Bundle &bundle)
{
    const QString path = bundle.pathForResource(QStringLiteral("Diamond"), QStringLiteral("tif"));
    return path.isNull() ? QImage() : QImage(path);
}

} // namespace

QImage LEDBar::_diamondImage()
{
    // Held once loaded; a missing or unreadable file is tried again at the
    // next redraw, so a resource that appears later is still picked up.
    DiamondStore &store = diamondStore();
    if (store.image.isNull())
        store.image =
            loadDiamondImage(store.bundle ? *store.bundle : platform::Bundle::mainBundle());
    return store.image;
}

void LEDBar::setResourceBundle(const platform::Bundle *bundle)
{
    DiamondStore &store = diamondStore();
    store.bundle = bundle;
    store.image = QImage();
}

std::optional<qreal> LEDBar::diamondOffset(qreal diamondWidth) const
{
    // A maximum of 0 or less (a broken preference) gives no position: the
    // diamond is left out rather than drawn somewhere meaningless.
    if (!(m_maxValue > 0.0))
        return std::nullopt;
    const double span = double(width()) - 2.0 - diamondWidth;
    return qreal(float(m_doubleValue * span / m_maxValue)) + 1.0;
}

QSize LEDBar::sizeHint() const
{
    return {200, kTrackHeight};
}

QSize LEDBar::minimumSizeHint() const
{
    return {40, kTrackHeight};
}

void LEDBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A one-unit outline inside the track's 9-unit band, whatever the
    // widget's height, in the view's default foreground colour (the
    // palette's text colour, light on the game's dark window).
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1.0));
    painter.drawRect(QRectF(0.5, 0.5, width() - 1.0, kTrackHeight - 1.0));

    const QImage diamond = _diamondImage();
    if (diamond.isNull())
        return;
    const QSizeF size = diamond.deviceIndependentSize();
    if (const auto offset = diamondOffset(size.width()))
        painter.drawImage(QPointF(*offset, 1.0), diamond);
}
