/*
 * Describes the countdown bar to assistive technology as a progress bar with a readable value. The
 * factory creates the interface for a bar; Qt then reaches the numeric side through
 * interface_cast() and the spoken percentage through text(). Both read the bar at each call, so no
 * copy of the value can go stale.
 */
#include "Source/interface/LEDBarAccessible.h"

#include "Source/interface/LEDBar.h"

#include <QAccessibleWidget>

namespace {

class LEDBarAccessible final : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit LEDBarAccessible(LEDBar *bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast is needed because the result is a void pointer: it must point at the value
        // interface's part of this object, not at its start.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value) {
            const double maximum = bar()->maxValue();
            // A value of 30 with a maximum of 40 reads "75 %"; a maximum of 0 or less reads "0 %"
            // instead of dividing by it.
            const double part = maximum > 0 ? bar()->doubleValue() / maximum : 0.0;
            return QStringLiteral("%1 %").arg(qRound(100.0 * part));
        }
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return bar()->doubleValue(); }
    void setCurrentValue(const QVariant &) override {} // the game's clock sets it
    QVariant maximumValue() const override { return bar()->maxValue(); }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.0; }

private:
    LEDBar *bar() const { return static_cast<LEDBar *>(widget()); }
};

} // namespace

QAccessibleInterface *ledBarAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("LEDBar") && object && object->isWidgetType())
        return new LEDBarAccessible(static_cast<LEDBar *>(object));
    return nullptr;
}
