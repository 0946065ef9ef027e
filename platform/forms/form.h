#pragma once
// One base for every form of every program. A form is a class deriving from
// forms::Form<TheForm, QWidget or QDialog or QMainWindow> with its controls and its handlers;
// the base gives it its program-wide instance, loading and unloading with the form's own
// Form_Initialize, Form_Load, Form_QueryUnload and Form_Unload, its entry in the program's window
// list, and modal showing through showModal.
//
// "Loaded" and "shown" are separate states: Load creates the form and runs its load, Show also
// shows it; Hide only hides it. Unload asks the form (Form_QueryUnload, then Form_Unload, each
// may set Cancel) and destroys it. The close box is an unload with vbFormControlMenu.
#include <QCloseEvent>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <type_traits>

namespace forms {

// Why a form is being unloaded, as Form_QueryUnload receives it.
enum UnloadMode : int {
    vbFormControlMenu = 0, // the close box
    vbFormCode = 1,        // Unload from code
    vbAppWindows = 2,
    vbAppTaskManager = 3,
    vbFormMDIForm = 4,
    vbFormOwner = 5,
};

// The life-cycle events a form may handle; all do nothing unless the form overrides them.
class FormEvents {
public:
    virtual ~FormEvents();

    // Runs when the instance is created, before Form_Load.
    virtual void Form_Initialize() {}
    // Runs when the form is loaded. An error thrown here reaches the caller of Load, and the
    // form is unloaded again unless it keepsLoadedWhenLoadFails().
    virtual void Form_Load() {}
    // Cancel set non-zero keeps the form loaded.
    virtual void Form_QueryUnload(int& Cancel, int UnloadMode) {}
    virtual void Form_Unload(int& Cancel) {}

    // The form's handle in the window list (0 while it is not loaded).
    int32_t hWnd() const { return windowHandle_; }

protected:
    // A modal form still loaded when its modal showing ends (it was hidden, or Esc closed a
    // dialog) is unloaded as by its close box when this is true; otherwise it stays loaded.
    virtual bool unloadsWhenModalEnds() const { return false; }
    virtual bool keepsLoadedWhenLoadFails() const { return false; }

    // The form's entry in the window list, kept by the base.
    void enterWindowList(QWidget* form);
    void leaveWindowList();
    void raiseInWindowList() const;

private:
    template <class, class> friend class Form;
    int32_t windowHandle_ = 0;
};

// Shows a form modally, owned by owner when given, and returns when it is hidden, closed or
// destroyed. With a test hook installed the hook runs instead, so that tests drive the form
// from code and nothing waits for a human.
void showModal(QWidget& form, QWidget* owner = nullptr);
using ModalHook = std::function<void(QWidget& form)>;
// Installs the hook (an empty function: the real modal loop again); returns the previous one.
// The program-wide reset removes it.
ModalHook setModalHookForTests(ModalHook hook);

// Twips (1/1440 inch) per pixel of the primary screen: 15 at 96 dots per inch. Window places in
// twips and their frames in pixels meet here.
double screenTwipsPerPixel();
// A length in pixels of the primary screen as whole twips.
int32_t screenTwips(int pixels);

// The frame of a place in twips: whole pixels, never a negative size.
QRect pixelRect(int32_t left, int32_t top, int32_t width, int32_t height);
// A frame's rectangle back into a place in twips: only the edges whose pixels differ from the
// twips change; the others keep their twips, which whole pixels may not give back exactly.
void takeChangedEdges(const QRect& frame, int32_t& left, int32_t& top, int32_t& width, int32_t& height);

// Destroys every loaded form without its unload events, as the end of the process does (the
// program-wide reset runs it first).
void discardAll();

namespace detail {
void track(QWidget* form);
void untrack(QWidget* form);
} // namespace detail

template <class T, class Base = QWidget>
class Form : public Base, public FormEvents {
    static_assert(std::is_base_of_v<QWidget, Base>, "a form is a widget");

public:
    explicit Form(QWidget* parent = nullptr)
        : Base(parent)
    {
    }
    ~Form() override { detail::untrack(this); }

    // The loaded instance, nullptr when the form is not loaded.
    static T* instance() { return slot().data(); }
    static bool IsLoaded() { return !slot().isNull(); }

    // Loads the form when it is not loaded (creation, Form_Initialize, Form_Load) and returns it.
    static T& Load()
    {
        if (T* loaded = slot().data())
            return *loaded;
        T* form = new T;
        slot() = form;
        form->enterWindowList(form);
        detail::track(form);
        try {
            formEventsOf(form)->Form_Initialize();
            formEventsOf(form)->Form_Load();
        } catch (...) {
            if (slot() == form && !formEventsOf(form)->keepsLoadedWhenLoadFails())
                Discard();
            throw;
        }
        return *form;
    }

    // Unloads the form: Form_QueryUnload and Form_Unload run and may cancel. False when the form
    // stays loaded.
    static bool Unload(int mode = vbFormCode)
    {
        T* form = slot().data();
        if (!form)
            return true;
        if (form->unloading_)
            return false; // an unload from inside its own unload events
        form->unloading_ = true;
        int cancel = 0;
        formEventsOf(form)->Form_QueryUnload(cancel, mode);
        if (cancel == 0 && slot() == form)
            formEventsOf(form)->Form_Unload(cancel);
        form->unloading_ = false;
        if (slot() != form)
            return true; // its events unloaded it already
        if (cancel != 0)
            return false;
        Discard();
        return true;
    }

    // Destroys the form without its unload events (a failed start, the end of the process).
    static void Discard()
    {
        T* form = slot().data();
        if (!form)
            return;
        slot().clear();
        detail::untrack(form);
        form->leaveWindowList();
        form->hide();
        if constexpr (std::is_base_of_v<QDialog, Base>) {
            if (form->isModal())
                form->done(QDialog::Rejected);
        }
        form->deleteLater();
    }

    // Loads the form when needed and shows it on top.
    static T& Show()
    {
        T& form = Load();
        if (slot() == &form) {
            form.show();
            form.raise();
            form.raiseInWindowList();
        }
        return form;
    }

    static void Hide()
    {
        if (T* form = slot().data())
            form->hide();
    }

    // Loads the form when needed and shows it modally; returns when it is hidden or unloaded.
    static void ShowModal(QWidget* owner = nullptr)
    {
        T& form = Load();
        QPointer<T> guard(&form);
        if (slot() != guard)
            return; // its load ended it
        showModal(form, owner);
        if (guard && slot() == guard && formEventsOf(guard.data())->unloadsWhenModalEnds())
            Unload(vbFormControlMenu);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        if (slot() == this)
            Unload(vbFormControlMenu);
    }

    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate)
            raiseInWindowList();
        return Base::event(event);
    }

private:
    // The events as declared by the base, whatever access the form gives its overrides.
    static FormEvents* formEventsOf(T* form) { return form; }
    static QPointer<T>& slot()
    {
        static QPointer<T> loaded;
        return loaded;
    }
    bool unloading_ = false;
};

} // namespace forms
