/*
 * Keeps the windows as a vector of handle and owned-window pairs, with the top of the stack at the
 * front. add and raise put an entry at the front, and every lookup walks down from it. Handles
 * come from a counter that starts at 1. clear does not reset that counter, so a list does not hand
 * out the same handle twice.
 */
#include "platform/shell/windows.h"

#include "platform/vb/programstate.h"

#include <QCoreApplication>
#include <algorithm>

namespace shell {

int32_t Window::processId() const
{
    return int32_t(QCoreApplication::applicationPid());
}

int32_t WindowList::add(std::unique_ptr<Window> window)
{
    const int32_t h = nextHandle_++;
    // Inserting at the front shifts every other entry down one place.
    entries_.insert(entries_.begin(), Entry{h, std::move(window)});
    return h;
}

void WindowList::remove(int32_t handle)
{
    // An unknown handle changes nothing.
    std::erase_if(entries_, [handle](const Entry& e) { return e.handle == handle; });
}

void WindowList::raise(int32_t handle)
{
    auto it = std::find_if(entries_.begin(), entries_.end(), [handle](const Entry& e) { return e.handle == handle; });
    // rotate brings the found entry to the front and keeps the others in order: raising C in
    // [A,B,C] gives [C,A,B].
    if (it != entries_.end())
        std::rotate(entries_.begin(), it, it + 1);
}

int32_t WindowList::foreground() const
{
    return entries_.empty() ? 0 : entries_.front().handle;
}

int32_t WindowList::nextBelow(int32_t handle) const
{
    // Stopping at i + 1 < size means the bottom window, like an unknown handle, yields 0.
    for (size_t i = 0; i + 1 < entries_.size(); ++i)
        if (entries_[i].handle == handle)
            return entries_[i + 1].handle;
    return 0;
}

QString WindowList::title(int32_t handle) const
{
    const Window* w = window(handle);
    return w ? w->title() : QString();
}

Window* WindowList::window(int32_t handle) const
{
    for (const Entry& e : entries_)
        if (e.handle == handle)
            return e.window.get();
    return nullptr;
}

int32_t WindowList::findByTitlePrefix(const QString& prefix) const
{
    // Entries without a window object are skipped.
    for (const Entry& e : entries_)
        if (e.window && e.window->title().left(255).startsWith(prefix, Qt::CaseInsensitive))
            return e.handle;
    return 0;
}

void WindowList::clear()
{
    entries_.clear();
}

WindowList& windowList()
{
    return vb::programWide<WindowList>(vb::ResetStage::Platform);
}

} // namespace shell
