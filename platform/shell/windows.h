#pragma once
// Our own list of top-level windows in stacking order, standing for the system's window list:
// the programs register their windows (each form does), tests register fakes. The top of the
// list is the foreground window. The programs the build starts have no windows here: the tools
// are console programs and DOSBox runs with the dummy video driver.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace shell {

// A window of the list as the process and window helpers ask it.
class Window {
public:
    virtual ~Window() = default;
    virtual QString title() const = 0;
    // The process the window belongs to; this program's by default.
    virtual int32_t processId() const;
    // The handle of its parent window, 0 for none.
    virtual int32_t parent() const { return 0; }
    // Hidden and placed at x, y with the size given (SWP_HIDEWINDOW).
    virtual void hideAt(int x, int y, int width, int height) = 0;
    // Shown without activation: always on top (mode -1), no longer always on top (0), or on
    // top of the ordinary windows (any other mode); place and size stay as they are.
    virtual void setTopMost(int16_t mode) = 0;
};

class WindowList {
public:
    // Adds a window on top (it becomes the foreground window); returns its handle, never 0.
    int32_t add(std::unique_ptr<Window> window);
    void remove(int32_t handle);
    void raise(int32_t handle);              // to the top
    int32_t foreground() const;              // 0 when there is no window
    int32_t nextBelow(int32_t handle) const; // 0 at the bottom or for an unknown handle
    QString title(int32_t handle) const;     // empty for an unknown handle
    Window* window(int32_t handle) const;    // nullptr for an unknown handle
    // The first window from the foreground down whose title (up to 255 characters) begins with
    // the text, letters compared without regard to case; 0 when there is none.
    int32_t findByTitlePrefix(const QString& prefix) const;
    void clear();

private:
    struct Entry {
        int32_t handle;
        std::unique_ptr<Window> window;
    };
    std::vector<Entry> entries_; // front = top
    int32_t nextHandle_ = 1;
};

WindowList& windowList();

} // namespace shell
