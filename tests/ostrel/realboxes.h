#pragma once
// Real Qt message boxes in a test: every one that opens is written down ("title|text|icon")
// and closed with its OK button, as a user would.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

namespace ostreltest {

class RealBoxes {
public:
    RealBoxes()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (box && box->isVisible() && !seen_.contains(box)) {
                    seen_ << box;
                    shown << QStringLiteral("%1|%2|%3").arg(box->windowTitle(), box->text()).arg(int(box->icon()));
                    box->button(QMessageBox::Ok)->click();
                }
            }
        });
        timer_.start(10);
    }
    QStringList shown;

private:
    QTimer timer_;
    QList<QMessageBox*> seen_;
};

} // namespace ostreltest
