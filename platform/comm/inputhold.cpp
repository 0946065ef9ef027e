#include "platform/comm/inputhold.h"

#include "platform/vb/runtime.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QInputEvent>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace comm {
namespace {

QWindow* modalWindow()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::modalWindow() : nullptr;
}

// The window system's input that carries the time it was made (its own clock, in ms).
const QInputEvent* stampedInput(const QEvent& e)
{
    switch (e.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return static_cast<const QInputEvent*>(&e);
    default:
        return nullptr;
    }
}

bool isUserInput(const QEvent& e)
{
    if (stampedInput(e))
        return true;
    switch (e.type()) {
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
        return true;
    case QEvent::Close:
        return e.spontaneous(); // the title bar's close, not a program's own close()
    default:
        return false;
    }
}

// A close the hold leaves alone. A widget's close follows its window's, which was held or let
// through already. A popup has no title bar: its close is the program's own, when a box opens
// over it or a click outside it was taken, and Qt closes popups again until they are gone.
bool closeLeftAlone(const QObject& receiver, const QEvent& e)
{
    if (e.type() != QEvent::Close)
        return false;
    if (!receiver.isWindowType())
        return true;
    return static_cast<const QWindow&>(receiver).type() == Qt::Popup;
}

// More input than a user gives while a controller answers: what comes beyond it is dropped, as
// input for a window a box blocks is.
constexpr size_t kMostHeld = 512;

// Input that works the control it reaches; a pointer's moves and a window's close do not.
bool worksAControl(const QEvent& e)
{
    return (stampedInput(e) && e.type() != QEvent::MouseMove) || e.type() == QEvent::ContextMenu;
}

// A widget greyed now, itself or through a parent. Read as a property: this layer knows windows,
// not widgets.
bool greyedNow(const QObject* receiver)
{
    return receiver->isWidgetType() && !receiver->property("enabled").toBool();
}

QEvent::Type probeType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

class Holder : public QObject {
public:
    Holder() { clock.start(); }

    int depth = 0;
    QPointer<QWindow> modalAtStart;
    std::deque<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held;

    // Controls whose enabled state changed while input may have waited in the window system's
    // queue, each with the time (this clock) of its last change. A click the window system
    // brings to such a control later is dropped when it was made before that change: it was
    // made on a greyed control, or on one greyed while it waited. Noted while a hold lives and
    // after it until the loop has run once outside a hold; forgotten once a probe posted to this
    // object has come through the loop twice outside any hold (an event posted while posted
    // events are sent waits for the next pass, so the queue was taken in between).
    // What the program changes while it carries out the user's input, before it yields, is not
    // noted: the input still waiting behind it was made later, and a click finds its control as
    // the clicks made before it left it. Whether the probe or the queue comes first after a hold
    // is the event dispatcher's choice: a hold that ends inside a timer (a monitor's poll) may be
    // followed, in the same pass, by the window system's queue.
    struct Noted {
        QPointer<QObject> control;
        qint64 changedAt;
        quint64 round; // of the probe: what came before a probe's first pass goes after its second
    };
    std::vector<Noted> toggled;
    bool inputMayWait = false;
    // Set while the user's input is carried out and the program has not yielded since: until a
    // hold begins or the event loop starts another pass.
    bool carryingOut = false;
    quint64 round = 0;
    quint64 closing = 0;
    int probePass = 0; // 0: no probe in flight

    // The window system's clock against this one: the least delay seen between the time an
    // input was made and the time it came, which no input can beat. Until an input came, none.
    QElapsedTimer clock;
    std::optional<qint64> windowClockOffset;
    // The last input the window system brought to a window: a widget's input with its time
    // stamp is the same input, passed on.
    std::optional<quint64> windowStamp;
    QPointer<QAbstractEventDispatcher> watchedLoop;

    void holdBegins()
    {
        modalAtStart = modalWindow();
        inputMayWait = true;
        carryingOut = false;
    }

    // The event loop's passes end what the last input started, as a hold does.
    void watchLoop()
    {
        if (watchedLoop)
            return;
        watchedLoop = QAbstractEventDispatcher::instance();
        if (!watchedLoop)
            return;
        connect(watchedLoop, &QAbstractEventDispatcher::awake, this, &Holder::loopPasses);
        connect(watchedLoop, &QAbstractEventDispatcher::aboutToBlock, this, &Holder::loopPasses);
    }

    void holdEnded()
    {
        release();
        probeIfNeeded();
    }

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
        if (event->type() == QEvent::EnabledChange) {
            note(receiver);
            return false;
        }
        if (!isUserInput(*event) || closeLeftAlone(*receiver, *event))
            return false;
        if (receiver->isWindowType())
            timeWindowInput(*event);
        if (depth == 0) {
            if (!worksAControl(*event))
                return false;
            if (madeBeforeItsControlChanged(receiver, *event))
                return true;
            // A pointer's move changes nothing; a timer later in this pass is not the user's.
            carryingOut = true;
            return false;
        }
        // A dialog the exchange opened is where the user must answer.
        const QWindow* modal = modalWindow();
        if (modal && modal != modalAtStart)
            return false;
        // A greyed control takes no input now, and must not take it later either.
        if (worksAControl(*event) && greyedNow(receiver))
            return true;
        // One close of a window is all it takes: a second asks nothing new.
        if (event->type() == QEvent::Close && isHeld(receiver, QEvent::Close))
            return true;
        if (held.size() < kMostHeld)
            held.emplace_back(receiver, std::unique_ptr<QEvent>(event->clone()));
        return true;
    }

    void customEvent(QEvent* event) override
    {
        if (event->type() != probeType())
            return;
        const int pass = std::exchange(probePass, 0);
        // Inside a hold the window system's input stays queued: the hold's end sends a new probe.
        if (depth > 0)
            return;
        if (pass == 1) {
            inputMayWait = false;
            closing = round++;
            post(2);
            return;
        }
        if (pass == 2)
            toggled.erase(std::remove_if(toggled.begin(), toggled.end(),
                                         [this](const Noted& n) { return !n.control || n.round <= closing; }),
                          toggled.end());
        probeIfNeeded();
    }

private:
    void loopPasses() { carryingOut = false; }

    bool isHeld(const QObject* receiver, QEvent::Type type) const
    {
        return std::any_of(held.begin(), held.end(),
                           [&](const auto& h) { return h.first == receiver && h.second->type() == type; });
    }

    void note(QObject* control)
    {
        if (depth == 0 && (!inputMayWait || carryingOut))
            return;
        const auto it = std::find_if(toggled.begin(), toggled.end(), [control](const Noted& n) { return n.control == control; });
        if (it != toggled.end())
            *it = {control, clock.elapsed(), round};
        else
            toggled.push_back({control, clock.elapsed(), round});
        if (depth == 0)
            probeIfNeeded();
    }

    void timeWindowInput(const QEvent& event)
    {
        const QInputEvent* input = stampedInput(event);
        if (!input)
            return;
        windowStamp = input->timestamp();
        const qint64 delay = clock.elapsed() - qint64(input->timestamp());
        // A clock that went back by weeks wrapped or was reset: start again from it.
        constexpr qint64 kClockJumpMs = qint64(1) << 31;
        if (!windowClockOffset || delay < *windowClockOffset || delay - *windowClockOffset > kClockJumpMs)
            windowClockOffset = delay;
    }

    bool madeBeforeItsControlChanged(const QObject* receiver, const QEvent& event) const
    {
        const QInputEvent* input = stampedInput(event);
        // The program's own input comes at the moment it is made; the window system's carries
        // the stamp of the input it brought to the window.
        if (!input || !windowStamp || input->timestamp() != *windowStamp || !windowClockOffset)
            return false;
        const auto it = std::find_if(toggled.begin(), toggled.end(), [receiver](const Noted& n) { return n.control == receiver; });
        if (it == toggled.end())
            return false;
        // Both clocks count whole milliseconds and the offset is learnt from them: a click stamped
        // within that error of the change may have come after it, and on an enabled control
        // it must not be lost.
        constexpr qint64 kClocksErrorMs = 2;
        const qint64 madeAt = qint64(input->timestamp()) + *windowClockOffset;
        return madeAt + kClocksErrorMs < it->changedAt;
    }

    void probeIfNeeded()
    {
        if (probePass == 0 && (inputMayWait || !toggled.empty()))
            post(1);
    }

    void post(int pass)
    {
        probePass = pass;
        QCoreApplication::postEvent(this, new QEvent(probeType()));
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
    if (h)
        h->watchLoop();
    return h;
}

// From the application's start, so the window system's clock is known from the user's first
// input on.
void installHolder()
{
    holder();
}
Q_COREAPP_STARTUP_FUNCTION(installHolder)

} // namespace

InputHold::InputHold()
{
    if (Holder* h = holder()) {
        if (h->depth++ == 0) {
            h->holdBegins();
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
        h->holdEnded();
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
