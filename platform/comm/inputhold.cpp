#include "platform/comm/inputhold.h"

#include "platform/vb/runtime.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <deque>
#include <memory>

namespace comm {
namespace {

QWindow* modalWindow()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::modalWindow() : nullptr;
}

bool isUserInput(const QEvent& e)
{
    switch (e.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
        return true;
    case QEvent::Close:
        return e.spontaneous(); // the title bar's close, not a program's own close()
    default:
        return false;
    }
}

class Holder : public QObject {
public:
    int depth = 0;
    QPointer<QWindow> modalAtStart;
    std::deque<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held;

    void release()
    {
        // Posted, not sent: the hold may end deep inside a handler, and the commands must run
        // from the event loop as if the user had acted now.
        while (!held.empty()) {
            auto [receiver, event] = std::move(held.front());
            held.pop_front();
            if (receiver)
                QCoreApplication::postEvent(receiver, event.release());
        }
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (depth == 0 || !isUserInput(*event))
            return false;
        // A dialog the exchange opened is where the user must answer.
        const QWindow* modal = modalWindow();
        if (modal && modal != modalAtStart)
            return false;
        held.emplace_back(receiver, std::unique_ptr<QEvent>(event->clone()));
        return true;
    }
};

Holder* holder()
{
    // One filter for the program's life; made with the application, gone with it.
    static QPointer<Holder> h;
    if (!h && QCoreApplication::instance()) {
        h = new Holder;
        h->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(h);
    }
    return h;
}

} // namespace

InputHold::InputHold()
{
    if (Holder* h = holder()) {
        if (h->depth++ == 0) {
            h->modalAtStart = modalWindow();
            vb::setUserInputHeld(true);
        }
    }
}

InputHold::~InputHold()
{
    Holder* h = holder();
    if (!h || h->depth == 0)
        return;
    if (--h->depth == 0) {
        vb::setUserInputHeld(false);
        h->release();
        // The input left queued must not wait for the next event to wake a loop that sleeps.
        if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
            d->wakeUp();
    }
}

bool InputHold::active()
{
    const Holder* h = holder();
    return h && h->depth > 0;
}

qsizetype InputHold::heldEvents()
{
    const Holder* h = holder();
    return h ? static_cast<qsizetype>(h->held.size()) : 0;
}

} // namespace comm
