/*
 * Keeps the program-wide state behind the forms: the loaded forms in load order, the test hook
 * that replaces modal showing, and each form's entry in the shell window list through an adapter
 * holding a guarded pointer to the widget. Forms are tracked when loaded and untracked when
 * destroyed. discardAll empties the list newest first and is joined to the Windows stage of the
 * program-wide reset. showModal runs either the hook or a local event loop that ends when the form
 * is hidden or destroyed. The twip helpers convert between the primary screen's pixels and twips,
 * with 15 twips per pixel as the fallback.
 */
#include "platform/forms/form.h"

#include "platform/shell/system.h"
#include "platform/shell/windows.h"
#include "platform/vb/programstate.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <memory>
#include <vector>

namespace forms {
namespace {

struct ModalHookSlot {
    ModalHook hook;
};
// The hook lives in program-wide state reset at the Platform stage, so that reset drops any hook a
// test left behind.
ModalHook& modalHook()
{
    return vb::programWide<ModalHookSlot>(vb::ResetStage::Platform).hook;
}

// The loaded forms, in load order.
struct Tracked {
    std::vector<QPointer<QWidget>> forms;
};
std::vector<QPointer<QWidget>>& tracked()
{
    // The lambda runs once, on first use, so discardAll joins the Windows stage of the reset
    // exactly once.
    static std::vector<QPointer<QWidget>>* const list = [] {
        static Tracked t;
        vb::joinReset(vb::ResetStage::Windows, [] { discardAll(); });
        return &t.forms;
    }();
    return *list;
}

// A form as the window list sees it.
class WidgetWindow : public shell::Window {
public:
    explicit WidgetWindow(QWidget* widget) : widget_(widget) {}

    // A destroyed form reads as an empty title, because widget_ is a guarded pointer.
    QString title() const override { return widget_ ? widget_->windowTitle() : QString(); }

    // Only the position is applied; the width and height arguments are ignored.
    void hideAt(int x, int y, int, int) override
    {
        if (!widget_)
            return;
        widget_->hide();
        widget_->move(x, y);
    }

    // Mode -1 sets the stay-on-top flag and 0 clears it; any other value leaves the flag and only
    // shows and raises the window.
    void setTopMost(int16_t mode) override
    {
        if (!widget_)
            return;
        // Changing the flag hides a shown window; it is shown again, without the focus.
        if (mode == -1 || mode == 0)
            widget_->setWindowFlag(Qt::WindowStaysOnTopHint, mode == -1);
        // The attribute is put back afterwards, so later shows of the form activate it as before.
        const bool kept = widget_->testAttribute(Qt::WA_ShowWithoutActivating);
        widget_->setAttribute(Qt::WA_ShowWithoutActivating, true);
        widget_->show();
        widget_->raise();
        widget_->setAttribute(Qt::WA_ShowWithoutActivating, kept);
    }

private:
    QPointer<QWidget> widget_;
};

// Ends a modal loop when its form is hidden.
class HideWatcher : public QObject {
public:
    // Holds the loop by reference, so the loop must outlive the watcher; in showModal both are
    // locals and the watcher is destroyed first.
    explicit HideWatcher(QEventLoop& loop) : loop_(loop) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            loop_.quit();
        // Returning false lets the Hide event reach the form as usual.
        return false;
    }

private:
    QEventLoop& loop_;
};

} // namespace

FormEvents::~FormEvents()
{
    leaveWindowList();
}

void FormEvents::leaveWindowList()
{
    // A handle of 0 means no entry, so a second call, such as the one from the destructor after an
    // unload, does nothing.
    if (windowHandle_ != 0)
        shell::windowList().remove(windowHandle_);
    windowHandle_ = 0;
}

void FormEvents::enterWindowList(QWidget* form)
{
    windowHandle_ = shell::windowList().add(std::make_unique<WidgetWindow>(form));
}

void FormEvents::raiseInWindowList() const
{
    if (windowHandle_ != 0)
        shell::windowList().raise(windowHandle_);
}

namespace detail {

void track(QWidget* form)
{
    tracked().emplace_back(form);
}

void untrack(QWidget* form)
{
    // Entries whose form is already gone are dropped as well, so the list never keeps null
    // pointers.
    std::erase_if(tracked(), [form](const QPointer<QWidget>& p) { return p.isNull() || p.data() == form; });
}

} // namespace detail

void discardAll()
{
    // Newest first: a form loaded by another goes before it. Destroyed here and now, so that
    // nothing of the last program's windows is left for the next event loop to meet.
    std::vector<QPointer<QWidget>> forms;
    // Swapped out first: each delete runs the form's destructor, which untracks it from tracked(),
    // and that must not change the vector being walked here.
    forms.swap(tracked());
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        if (QWidget* form = it->data()) {
            form->hide();
            delete form;
        }
    }
    // Delivers the deferred deletes already posted, such as those from Form::Discard, now instead
    // of in a later event loop; skipped when there is no application object.
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void showModal(QWidget& form, QWidget* owner)
{
    if (modalHook()) {
        // Copied: the hook may install another hook for a nested form.
        ModalHook h = modalHook();
        h(form);
        return;
    }
    // The form may be destroyed while the loop runs; the guard says whether it still exists
    // afterwards.
    QPointer<QWidget> guard(&form);
    if (owner && form.parentWidget() != owner)
        form.setParent(owner, form.windowFlags() | Qt::Dialog);
    form.setWindowModality(Qt::ApplicationModal);
    // A QDialog runs its own modal loop through exec.
    if (auto* dialog = qobject_cast<QDialog*>(&form)) {
        dialog->exec();
        return;
    }
    QEventLoop loop;
    HideWatcher watcher(loop);
    form.installEventFilter(&watcher);
    // The loop also ends if the form is destroyed while shown.
    QObject::connect(&form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form.show();
    loop.exec(QEventLoop::DialogExec);
    // The filter is removed only from a form that still exists; the watcher goes out of scope
    // right after.
    if (guard)
        guard->removeEventFilter(&watcher);
}

double screenTwipsPerPixel()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen 96 dots per inch are assumed; a non-positive result falls back to 15.
    const double tpp = shell::twipsPerPixel(screen ? screen->logicalDotsPerInchX() : 96.0);
    return tpp > 0 ? tpp : 15.0;
}

int32_t screenTwips(int pixels)
{
    // At 15 twips per pixel, 7 pixels give 105 twips.
    return int32_t(qRound(pixels * screenTwipsPerPixel()));
}

QRect pixelRect(int32_t left, int32_t top, int32_t width, int32_t height)
{
    const double tpp = screenTwipsPerPixel();
    // Each value is rounded on its own: at 15 twips per pixel, left 100 gives 7 pixels (6.67) and
    // width 1000 gives 67; sizes below 0 become 0, while positions may stay negative.
    return QRect(qRound(left / tpp), qRound(top / tpp), qMax(0, qRound(width / tpp)), qMax(0, qRound(height / tpp)));
}

void takeChangedEdges(const QRect& frame, int32_t& left, int32_t& top, int32_t& width, int32_t& height)
{
    const double tpp = screenTwipsPerPixel();
    const auto take = [tpp](int32_t& twips, int pixels) {
        // At 15 twips per pixel a width of 1000 twips rounds to 67 pixels: a frame still 67 wide
        // keeps the 1000, a frame 70 wide makes it 1050.
        if (qRound(twips / tpp) != pixels)
            twips = qRound(pixels * tpp);
    };
    take(left, frame.x());
    take(top, frame.y());
    take(width, frame.width());
    take(height, frame.height());
}

ModalHook setModalHookForTests(ModalHook hook)
{
    // The slot is emptied by the move and then filled with the new hook; the caller gets the old
    // one to restore later.
    ModalHook previous = std::move(modalHook());
    modalHook() = std::move(hook);
    return previous;
}

} // namespace forms
