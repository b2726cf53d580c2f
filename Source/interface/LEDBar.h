#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

namespace platform {
class Bundle;
}

// The countdown bar of the quiz page: an empty frame 9 units high along which
// a small diamond slides from the left end (value 0) to the right end
// (value == maximum) as the time for an answer runs out. It only draws; the
// controller sets the value and the maximum.
class LEDBar : public QWidget
{
    Q_OBJECT

public:
    explicit LEDBar(QWidget *parent = nullptr);

    double maxValue() const { return m_maxValue; }
    void setMaxValue(double maxValue);
    double doubleValue() const { return m_doubleValue; }
    void setDoubleValue(double value);

    // The "Diamond" image shared by every bar, loaded from the resources on
    // first use and kept for the rest of the run. Empty when the resource is
    // missing; the next call then tries again.
    static QImage _diamondImage();
    // The bundle whose resources hold the diamond: the application's own
    // unless a test gives another (not owned; null for the application's).
    // Changing it drops the image held.
    static void setResourceBundle(const platform::Bundle *bundle);

    // Where the diamond's left edge lies for the current value, in widget
    // coordinates; nothing when the maximum gives no position.
    std::optional<qreal> diamondOffset(qreal diamondWidth) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kTrackHeight = 9;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_maxValue = 100.0;
    double m_doubleValue = 0.0;
};
