#pragma once
// A filled circular lamp: the communication lamp, the input, output and diagnostic lamps.
#include <QColor>
#include <QWidget>

namespace testtools {

class Lamp : public QWidget {
public:
    explicit Lamp(int diameter, QWidget* parent = nullptr);
    QColor FillColor() const { return fill_; }
    void setFillColor(const QColor& c);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_ = Qt::black;
    int diameter_;
};

} // namespace testtools
