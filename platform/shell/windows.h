#pragma once
// Our own list of top-level windows in stacking order, standing for the system's window list:
// the programs register their windows, and the build registers the windows of the programs it
// starts. The top of the list is the foreground window.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace shell {

class WindowList {
public:
    // Adds a window on top (it becomes the foreground window); returns its handle, never 0.
    int32_t add(std::function<QString()> title);
    void remove(int32_t handle);
    void raise(int32_t handle);            // to the top
    int32_t foreground() const;            // 0 when there is no window
    int32_t nextBelow(int32_t handle) const; // 0 at the bottom or for an unknown handle
    QString title(int32_t handle) const;   // empty for an unknown handle
    void clear();

private:
    struct Entry { int32_t handle; std::function<QString()> title; };
    std::vector<Entry> entries_; // front = top
    int32_t nextHandle_ = 1;
};

WindowList& windowList();

} // namespace shell
