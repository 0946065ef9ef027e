#pragma once
// A window of the window list with the title, process and parent a test gives it, recording
// what the window helpers ask of it.
#include "platform/shell/windows.h"

#include <QList>
#include <QRect>
#include <memory>

namespace testsupport {

class FakeWindow : public shell::Window {
public:
    FakeWindow(QString title, int32_t processId, int32_t parent = 0)
        : title_(std::move(title)), processId_(processId), parent_(parent)
    {
    }

    QString title() const override { return title_; }
    int32_t processId() const override { return processId_; }
    int32_t parent() const override { return parent_; }
    void hideAt(int x, int y, int width, int height) override { hiddenAt << QRect(x, y, width, height); }
    void setTopMost(int16_t mode) override { topMostModes << mode; }

    QList<QRect> hiddenAt;
    QList<int16_t> topMostModes;

private:
    QString title_;
    int32_t processId_;
    int32_t parent_;
};

// Adds a fake window on top of the list; the list owns it, the pointer stays valid while it is
// listed.
inline FakeWindow* addFakeWindow(int32_t& handle, const QString& title, int32_t processId, int32_t parent = 0)
{
    auto window = std::make_unique<FakeWindow>(title, processId, parent);
    FakeWindow* raw = window.get();
    handle = shell::windowList().add(std::move(window));
    return raw;
}

} // namespace testsupport
