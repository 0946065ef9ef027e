#pragma once
// A small shown window that asks to be repainted every few ms and counts the paints it gets:
// paints only come while the event loop runs, so the count tells whether a wait yields.
#include <QTimer>
#include <QWidget>

namespace testsupport {

class PaintCounter : public QWidget {
public:
    explicit PaintCounter(int repaintEveryMs = 10)
    {
        resize(40, 40);
        show();
        QObject::connect(&ticks_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        ticks_.start(repaintEveryMs);
    }
    int paints() const { return paints_; }

protected:
    void paintEvent(QPaintEvent*) override { ++paints_; }

private:
    QTimer ticks_;
    int paints_ = 0;
};

} // namespace testsupport
