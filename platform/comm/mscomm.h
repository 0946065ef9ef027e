#pragma once
// The serial control the loaders, the KR470 1.02 test program and the downloader drive: a COM
// port by number, a line settings text, and a byte stream read by polling. Bytes travel
// unchanged in both input modes (text mode maps byte v to the character with code v).
// Its waits yield to the event loop (see portwait.h).
#include "platform/comm/portwait.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QSerialPort;
class QTimer;

namespace comm {

// Run-time errors the control raises (as vb::Error, source "MSComm").
enum CommError : int {
    ErrInvalidPropertyValue = 380,
    ErrInvalidPort = 8002,      // no such port
    ErrPortAlreadyOpen = 8005,  // the port is open here or held by another program
    ErrPortNotOpen = 8012,
    ErrSetCommState = 8015,     // the driver refused the line settings
    ErrWriteFailed = 8020,
};

// A settings text such as "19200,n,8,1" taken apart; ok is false when it is not one.
struct LineSettings {
    qint32 baud = 9600;
    char parity = 'N'; // N, E, O, M, S
    int dataBits = 8;
    QString stopBits = QStringLiteral("1"); // "1", "1.5" or "2"
    bool ok = false;
};
LineSettings parseSettings(const QString& text);

// For tests: every port's driver refuses this line speed (0: none), as some adapters refuse a
// speed a pseudo-terminal takes.
void refuseSpeedForTests(qint32 baud);
// For tests: runs each time a look at a port's input finds none, before its caller goes on:
// where a busy computer may take the core from the caller while the answer comes in.
void onEmptyInputForTests(std::function<void()> hook);
// For tests: runs as each output is handed to a port's driver, for a test to time what the
// program sends as the program itself sees it.
void onOutputForTests(std::function<void(const QByteArray&)> hook);
// For tests: runs as the program takes bytes of a port's input, for a test to time what the
// program has heard as the program itself sees it.
void onInputForTests(std::function<void(const QByteArray&)> hook);

class MSComm {
public:
    enum InputModeValue { comInputModeText = 0, comInputModeBinary = 1 };

    MSComm();
    ~MSComm();
    MSComm(const MSComm&) = delete;
    MSComm& operator=(const MSComm&) = delete;

    int CommPort() const { return commPort_; }
    void setCommPort(int n); // 8005 while open, 8002 outside 1..255

    QString Settings() const { return settings_; }
    void setSettings(const QString& s); // 380 for a malformed text; applied at once when open

    bool PortOpen() const;
    void setPortOpen(bool open); // 8002 no such port, 8005 in use or already open

    int InBufferCount(); // bytes waiting (pulls what the driver holds, without waiting)
    void setInBufferCount(int n); // only 0: drops the waiting bytes

    int InputLen() const { return inputLen_; }
    void setInputLen(int n); // 0 = everything waiting

    int InputMode() const { return inputMode_; }
    void setInputMode(int m);

    bool NullDiscard() const { return nullDiscard_; }
    void setNullDiscard(bool on) { nullDiscard_ = on; }

    bool DTREnable() const { return dtr_; }
    void setDTREnable(bool on);
    bool RTSEnable() const { return rts_; }
    void setRTSEnable(bool on);

    // Input: a string in text mode, a byte array in binary mode; at most InputLen bytes.
    QVariant Input();
    QByteArray InputBytes(); // the same bytes whatever the mode
    QString InputText();

    // Output of a string (character codes 0..255, one byte each; 380 otherwise) or of bytes.
    void setOutput(const QString& text);
    void setOutput(const QByteArray& bytes);
    // The last setOutput handed its bytes to the driver, whether or not it then failed: the
    // other end may have received them.
    bool outputHanded() const { return outputHanded_; }

    // Waits at most ms for more input to arrive; true when some arrived. For callers that
    // block with a time-out instead of polling. Both waits process window events every
    // kWaitSliceMs and return false at once, or within a slice, when the abort flag is set, when
    // an event handler closes the port, or when the wait would nest in another wait of this
    // control or in another owner's PortClaim on its number; lastWaitEnd() tells which.
    bool waitForInput(int ms);
    // Waits at most ms until everything written has left the driver's buffer.
    bool waitForOutput(int ms);
    WaitEnd lastWaitEnd() const { return lastWaitEnd_; }
    // Empty while the open line works; else what the driver reported when the device went away,
    // the far side hung up or a write failed. Such a line is lost until the port is closed: the
    // device is let go at once (the port stays open to its caller), output fails at once with
    // 8020 and nothing of it is kept, and the waits sleep out their time, as on a silent line,
    // so a caller that must not take it for a silent controller asks this.
    QString lineFault();

    // The flag that ends the waits; each control starts with a flag of its own.
    AbortFlag abortFlag() const { return abort_; }
    void setAbortFlag(const AbortFlag& flag) { abort_ = flag; }

    // Line speed the port object was last set to (0 while closed).
    qint32 appliedBaudRate() const;
    QString devicePath() const { return devicePath_; }

private:
    enum class Direction { Input, Output };
    void applySettings();
    QSerialPort* device() const; // the open device; none while closed or once the line is lost
    bool lineLost();             // finds a lost line and lets its device go
    void takeIn(QSerialPort& device);
    void pull();
    QByteArray take(qsizetype max);
    bool waitFor(Direction d, int ms);
    bool done(Direction d);
    bool ended(WaitEnd e);

    bool open_ = false;
    std::unique_ptr<QSerialPort> port_; // the device, from the opening until closed or lost
    std::unique_ptr<QTimer> lineWatch_;
    QString lost_;
    bool outputHanded_ = false;
    qint32 appliedBaud_ = 0;
    int commPort_ = 1;
    QString settings_ = QStringLiteral("9600,n,8,1");
    int inputLen_ = 0;
    int inputMode_ = comInputModeText;
    bool nullDiscard_ = false;
    bool dtr_ = false;
    bool rts_ = false;
    QString devicePath_;
    QByteArray buffer_;
    AbortFlag abort_;
    WaitEnd lastWaitEnd_ = WaitEnd::Ready;
    bool waiting_ = false;
    unsigned opens_ = 0; // counts opens and closes, so a wait notices a reopened port
};

} // namespace comm
