#pragma once
// A round dial for a value from 0 to 1000 (TR1, TR2): the needle stops at the ends for values
// beyond them; the box beside the gauge shows the exact number.
#include <QWidget>

namespace testtools {

class Gauge : public QWidget {
public:
    static constexpr double kLowest = 0;
    static constexpr double kHighest = 1000;

    explicit Gauge(QWidget* parent = nullptr);

    // The value the gauge shows, set on every poll cycle.
    void setValue(double value);
    double value() const { return value_; }
    // Where the needle stands: the value pinned to the dial's range.
    double needleValue() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double value_ = 0;
};

} // namespace testtools
