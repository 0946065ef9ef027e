#pragma once
// A command button in graphical style: with a back colour set it is painted flat in that colour
// (the calibration points' status), framed and captioned as a button; without one it is a plain
// button of the style. Keyboard, focus and mouse work as on any button.
#include <QColor>
#include <QPushButton>
#include <optional>

namespace testtools {

class ColourButton : public QPushButton {
    Q_OBJECT
public:
    explicit ColourButton(QWidget* parent = nullptr);
    explicit ColourButton(const QString& text, QWidget* parent = nullptr);

    // nullopt: the style's own button face.
    std::optional<QColor> BackColor() const { return back_; }
    void setBackColor(const std::optional<QColor>& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> back_;
};

} // namespace testtools
