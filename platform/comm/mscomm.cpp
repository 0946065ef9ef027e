#include "platform/comm/mscomm.h"

#include "platform/shell/ports.h"
#include "platform/vb/err.h"
#include "platform/vb/programstate.h"
#include "platform/vb/runtime.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSerialPort>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <optional>

#ifdef Q_OS_UNIX
#include <poll.h>
#endif

namespace comm {
namespace {

const QString kSource = QStringLiteral("MSComm");

// How often an open port is checked for a lost line while nobody uses it: until its device is let
// go, a hung-up terminal keeps waking the event loop.
constexpr int kLineWatchMs = 50;

[[noreturn]] void fail(int number, const QString& description)
{
    vb::raise(number, kSource, description);
}

} // namespace

LineSettings parseSettings(const QString& text)
{
    LineSettings s;
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return s;
    bool ok = false;
    const qint64 baud = parts[0].trimmed().toLongLong(&ok);
    if (!ok || baud < 50 || baud > 4000000)
        return s;
    const QString p = parts[1].trimmed().toUpper();
    if (p.size() != 1 || !QStringLiteral("NEOMS").contains(p))
        return s;
    const int data = parts[2].trimmed().toInt(&ok);
    if (!ok || data < 5 || data > 8)
        return s;
    const QString stop = parts[3].trimmed();
    if (stop != QLatin1String("1") && stop != QLatin1String("1.5") && stop != QLatin1String("2"))
        return s;
    s.baud = static_cast<qint32>(baud);
    s.parity = p[0].toLatin1();
    s.dataBits = data;
    s.stopBits = stop;
    s.ok = true;
    return s;
}

MSComm::MSComm() = default;
MSComm::~MSComm() = default;

void MSComm::setCommPort(int n)
{
    if (PortOpen())
        fail(ErrPortAlreadyOpen, QStringLiteral("Port already open"));
    if (n < 1 || n > 255)
        fail(ErrInvalidPort, QStringLiteral("Invalid port number"));
    commPort_ = n;
}

void MSComm::setSettings(const QString& s)
{
    if (!parseSettings(s).ok)
        fail(ErrInvalidPropertyValue, QStringLiteral("Invalid property value"));
    settings_ = s;
    if (PortOpen())
        applySettings();
}

bool MSComm::PortOpen() const
{
    return open_;
}

QSerialPort* MSComm::device() const
{
    return port_ && port_->isOpen() ? port_.get() : nullptr;
}

void MSComm::setPortOpen(bool open)
{
    if (!open) {
        lineWatch_.reset();
        if (open_) {
            if (port_ && port_->isOpen())
                port_->close();
            port_.reset();
            open_ = false;
            ++opens_;
        }
        lost_.clear();
        buffer_.clear();
        devicePath_.clear();
        return;
    }
    if (PortOpen())
        fail(ErrPortAlreadyOpen, QStringLiteral("Port already open"));
    const QString path = shell::comPortPath(commPort_);
    if (path.isEmpty() || !QFileInfo::exists(path))
        fail(ErrInvalidPort, QStringLiteral("Invalid port number"));
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(path);
    if (!port->open(QIODevice::ReadWrite)) {
        // Held by another program (lock or exclusive use) reads as "already open"; anything
        // else means there is no usable port of that number.
        const auto err = port->error();
        if (err == QSerialPort::PermissionError || err == QSerialPort::OpenError)
            fail(ErrPortAlreadyOpen, QStringLiteral("Port already open"));
        fail(ErrInvalidPort, QStringLiteral("Invalid port number"));
    }
    port_ = std::move(port);
    open_ = true;
    ++opens_;
    devicePath_ = path;
    buffer_.clear();
    try {
        applySettings();
        port_->setFlowControl(QSerialPort::NoFlowControl);
        port_->setDataTerminalReady(dtr_);
        port_->setRequestToSend(rts_);
    } catch (...) {
        port_->close();
        port_.reset();
        open_ = false;
        devicePath_.clear();
        throw;
    }
    // Whatever the driver held from before the open is not ours.
    port_->clear(QSerialPort::AllDirections);
    lost_.clear();
    if (QAbstractEventDispatcher::instance()) {
        lineWatch_ = std::make_unique<QTimer>();
        QTimer::connect(lineWatch_.get(), &QTimer::timeout, [this] { lineLost(); });
        lineWatch_->start(kLineWatchMs);
    }
}

namespace {
struct RefusedSpeed {
    qint32 baud = 0;
};
} // namespace

void refuseSpeedForTests(qint32 baud)
{
    vb::programWide<RefusedSpeed>(vb::ResetStage::Platform).baud = baud;
}

namespace {
struct EmptyInputHook {
    std::function<void()> run;
};
} // namespace

void onEmptyInputForTests(std::function<void()> hook)
{
    vb::programWide<EmptyInputHook>(vb::ResetStage::Platform).run = std::move(hook);
}

namespace {
struct OutputHook {
    std::function<void(const QByteArray&)> run;
};
} // namespace

void onOutputForTests(std::function<void(const QByteArray&)> hook)
{
    vb::programWide<OutputHook>(vb::ResetStage::Platform).run = std::move(hook);
}

namespace {
struct InputHook {
    std::function<void(const QByteArray&)> run;
};
} // namespace

void onInputForTests(std::function<void(const QByteArray&)> hook)
{
    vb::programWide<InputHook>(vb::ResetStage::Platform).run = std::move(hook);
}

void MSComm::applySettings()
{
    // A lost line's device is gone: the settings wait for the next opening.
    if (!device())
        return;
    const LineSettings s = parseSettings(settings_);
    // Settings are only kept once parsed, so s.ok holds here.
    const qint32 refused = vb::programWide<RefusedSpeed>(vb::ResetStage::Platform).baud;
    bool ok = (refused == 0 || s.baud != refused) && port_->setBaudRate(s.baud);
    ok = port_->setDataBits(static_cast<QSerialPort::DataBits>(s.dataBits)) && ok;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    switch (s.parity) {
    case 'E': parity = QSerialPort::EvenParity; break;
    case 'O': parity = QSerialPort::OddParity; break;
    case 'M': parity = QSerialPort::MarkParity; break;
    case 'S': parity = QSerialPort::SpaceParity; break;
    default: break;
    }
    ok = port_->setParity(parity) && ok;
    const QSerialPort::StopBits stop = s.stopBits == QLatin1String("2") ? QSerialPort::TwoStop
        : s.stopBits == QLatin1String("1.5")                             ? QSerialPort::OneAndHalfStop
                                                                         : QSerialPort::OneStop;
    ok = port_->setStopBits(stop) && ok;
    appliedBaud_ = port_->baudRate();
    if (!ok)
        fail(ErrSetCommState, QStringLiteral("Could not set comm state: %1").arg(port_->errorString()));
}

void MSComm::setInBufferCount(int n)
{
    if (n != 0)
        fail(ErrInvalidPropertyValue, QStringLiteral("Invalid property value"));
    if (!PortOpen())
        fail(ErrPortNotOpen, QStringLiteral("Operation valid only when the port is open"));
    pull();
    buffer_.clear();
}

int MSComm::InBufferCount()
{
    if (!PortOpen())
        fail(ErrPortNotOpen, QStringLiteral("Operation valid only when the port is open"));
    pull();
    return static_cast<int>(buffer_.size());
}

void MSComm::setInputLen(int n)
{
    if (n < 0 || n > 32767)
        fail(ErrInvalidPropertyValue, QStringLiteral("Invalid property value"));
    inputLen_ = n;
}

void MSComm::setInputMode(int m)
{
    if (m != comInputModeText && m != comInputModeBinary)
        fail(ErrInvalidPropertyValue, QStringLiteral("Invalid property value"));
    inputMode_ = m;
}

void MSComm::setDTREnable(bool on)
{
    dtr_ = on;
    if (QSerialPort* p = device())
        p->setDataTerminalReady(on);
}

void MSComm::setRTSEnable(bool on)
{
    rts_ = on;
    if (QSerialPort* p = device())
        p->setRequestToSend(on);
}

void MSComm::takeIn(QSerialPort& device)
{
    // A zero wait lets the port take in what the driver holds even when no event loop runs.
    if (device.bytesAvailable() == 0)
        device.waitForReadyRead(0);
    QByteArray in = device.readAll();
    if (nullDiscard_)
        in.replace(QByteArray(1, '\0'), QByteArray());
    buffer_.append(in);
}

void MSComm::pull()
{
    if (lineLost())
        return;
    takeIn(*port_);
    if (buffer_.isEmpty())
        if (const auto& hook = vb::programWide<EmptyInputHook>(vb::ResetStage::Platform).run)
            hook();
}

// A lost line never comes back on the same descriptor (a new adapter or terminal is another
// device), and while it stays open the event loop is woken by it without end and the requests
// that cannot go pile up in the port's output. So it is let go at once, and the port stays open
// only in name until its caller closes it.
bool MSComm::lineLost()
{
    if (!open_)
        return false;
    if (!lost_.isEmpty())
        return true;
    QString fault;
    const QSerialPort::SerialPortError e = port_->error();
    if (!port_->isOpen())
        fault = QStringLiteral("the device went away");
    else if (e == QSerialPort::ResourceError || e == QSerialPort::WriteError)
        fault = port_->errorString();
#ifdef Q_OS_UNIX
    else {
        // A terminal whose far side hung up reads as the end of the data, which the port takes
        // for no data at all; only a write would fail. The hang-up itself is there to see.
        pollfd p{static_cast<int>(port_->handle()), POLLIN, 0};
        if (::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
            fault = QStringLiteral("the line hung up");
    }
#endif
    if (fault.isEmpty())
        return false;
    lost_ = fault;
    if (lineWatch_)
        lineWatch_->stop();
    if (port_->isOpen()) {
        takeIn(*port_); // what came before the line went is still the caller's
        port_->close();
    }
    // The port object goes too: closed, it can still be woken by the descriptor it had.
    port_.reset();
    return true;
}

QByteArray MSComm::take(qsizetype max)
{
    if (!PortOpen())
        fail(ErrPortNotOpen, QStringLiteral("Operation valid only when the port is open"));
    pull();
    const qsizetype n = (max == 0 || max > buffer_.size()) ? buffer_.size() : max;
    QByteArray out = buffer_.left(n);
    buffer_.remove(0, n);
    if (!out.isEmpty())
        if (const auto& hook = vb::programWide<InputHook>(vb::ResetStage::Platform).run)
            hook(out);
    return out;
}

QByteArray MSComm::InputBytes()
{
    return take(inputLen_);
}

QString MSComm::InputText()
{
    const QByteArray b = take(inputLen_);
    QString s(b.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < b.size(); ++i)
        s[i] = QChar(static_cast<uchar>(b[i]));
    return s;
}

QVariant MSComm::Input()
{
    if (inputMode_ == comInputModeBinary)
        return QVariant(InputBytes());
    return QVariant(InputText());
}

void MSComm::setOutput(const QString& text)
{
    QByteArray b(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const ushort c = text[i].unicode();
        if (c > 255)
            fail(ErrInvalidPropertyValue, QStringLiteral("Invalid property value"));
        b[i] = static_cast<char>(c);
    }
    setOutput(b);
}

void MSComm::setOutput(const QByteArray& bytes)
{
    outputHanded_ = false;
    if (!PortOpen())
        fail(ErrPortNotOpen, QStringLiteral("Operation valid only when the port is open"));
    if (lineLost())
        fail(ErrWriteFailed, lost_);
    outputHanded_ = true;
    if (const auto& hook = vb::programWide<OutputHook>(vb::ResetStage::Platform).run)
        hook(bytes);
    if (port_->write(bytes) != bytes.size())
        fail(ErrWriteFailed, QStringLiteral("Write failed: %1").arg(port_->errorString()));
    // Hand the bytes to the driver now: callers poll for the answer without an event loop.
    port_->flush();
    // A write the driver refused loses the line, and this request with it.
    if (lineLost())
        fail(ErrWriteFailed, lost_);
}

bool MSComm::ended(WaitEnd e)
{
    lastWaitEnd_ = e;
    return e == WaitEnd::Ready;
}

bool MSComm::done(Direction d)
{
    if (lineLost())
        return false;
    if (d == Direction::Output)
        return port_->bytesToWrite() == 0;
    // A zero wait lets the port take in what the driver holds even when no event loop runs.
    if (port_->bytesAvailable() == 0)
        port_->waitForReadyRead(0);
    if (port_->bytesAvailable() == 0)
        return false;
    takeIn(*port_);
    return true;
}

bool MSComm::waitFor(Direction d, int ms)
{
    if (!PortOpen())
        return ended(WaitEnd::PortClosed);
    if (abort_.isSet())
        return ended(WaitEnd::Aborted);
    // An event handler run by this wait's yield must not wait on the same line: it would take
    // the answer the outer wait is after.
    if (waiting_)
        return ended(WaitEnd::PortBusy);
    std::optional<PortClaim> claim;
    if (PortClaim::holder(commPort_) != this) {
        claim.emplace(commPort_, this);
        if (!*claim)
            return ended(WaitEnd::PortBusy);
    }
    waiting_ = true;
    const auto leave = qScopeGuard([this] { waiting_ = false; });
    const unsigned opens = opens_;
    const QDeadlineTimer deadline(std::max(ms, 0));
    for (;;) {
        // Judged before the deadline: what arrived while a slow handler ran arrived in time.
        if (done(d))
            return ended(WaitEnd::Ready);
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return ended(WaitEnd::TimedOut);
        const int slice = static_cast<int>(std::min<qint64>(left, kWaitSliceMs));
        QElapsedTimer blocked;
        blocked.start();
        // A lost line is slept on: nothing comes from it or leaves by it any more.
        QSerialPort* p = device();
        const bool woke = p && (d == Direction::Input ? p->waitForReadyRead(slice) : p->waitForBytesWritten(slice));
        // A port in error (a USB adapter pulled out) answers at once: sleep the slice out
        // rather than spin until the deadline.
        if (!woke && blocked.elapsed() + 1 < slice)
            QThread::msleep(static_cast<unsigned long>(slice - blocked.elapsed()));
        vb::DoEvents();
        if (opens_ != opens || !PortOpen())
            return ended(WaitEnd::PortClosed);
        if (abort_.isSet())
            return ended(WaitEnd::Aborted);
    }
}

bool MSComm::waitForInput(int ms)
{
    return waitFor(Direction::Input, ms);
}

bool MSComm::waitForOutput(int ms)
{
    return waitFor(Direction::Output, ms);
}

QString MSComm::lineFault()
{
    return lineLost() ? lost_ : QString();
}

qint32 MSComm::appliedBaudRate() const
{
    return PortOpen() ? appliedBaud_ : 0;
}

} // namespace comm
