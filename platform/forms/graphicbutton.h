#pragma once
// A command button that shows a picture, and another picture while it is held down. Focus,
// Space and the mouse work as on any button; the picture is drawn to fit the button.
#include "platform/forms/placed.h"

#include <QAbstractButton>
#include <QPixmap>

namespace forms {

class GraphicButton : public Placed<QAbstractButton> {
    Q_OBJECT
public:
    explicit GraphicButton(QWidget* parent = nullptr);

    QPixmap Picture() const { return picture_; }
    void setPicture(const QPixmap& picture);
    QPixmap DownPicture() const { return downPicture_; }
    void setDownPicture(const QPixmap& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    QPixmap downPicture_;
};

} // namespace forms
