/*
 * Finds the serial ports that open and the controller on them by reading single registers.
 * RicercaPorteSeriali lists the ports, and RicercaDispositivo then reads the device identifier on
 * them at one or two speeds. Every result, and every input such as the file's identifier and speed
 * indexes, passes through modulo1(): ComSettings holds the line settings the next open uses,
 * ReplyValid tells whether the last read was answered with a good CRC, and RxTimeout is raised by
 * TimerRx while readWord polls it. PortCloser closes the port on every exit.
 */
#include "quentor/search.h"

#include "platform/comm/portwait.h"
#include "platform/smrx/rtu.h"
#include "platform/smrx/smrx.h"
#include "platform/vb/err.h"
#include "quentor/modulo1.h"
#include "quentor/texts.h"

#include <QDebug>

namespace quentor {
namespace {

// Closes the port on every way out of a read or an opening.
class PortCloser {
public:
    explicit PortCloser(comm::MSComm& com)
        : com_(com)
    {
    }
    // Errors from closing are only logged, because this destructor can run while an exception
    // unwinds, and throwing then would end the program.
    ~PortCloser()
    {
        if (!com_.PortOpen())
            return;
        try {
            com_.setPortOpen(false);
        } catch (const vb::Error& e) {
            qWarning("Quentor: COM%d did not close: %s", com_.CommPort(), e.what());
        }
    }
    PortCloser(const PortCloser&) = delete;
    PortCloser& operator=(const PortCloser&) = delete;

private:
    comm::MSComm& com_;
};

// Binary mode with nulls kept, because reply bytes may be zero; readWord switches InputLen to 0
// only to take a whole reply.
void prepareInput(comm::MSComm& com)
{
    com.setInputMode(comm::MSComm::comInputModeBinary);
    com.setInputLen(1);
    com.setNullDiscard(false);
}

} // namespace

// Picks the line settings from speedTable by index; a negative or too-large index returns false
// and leaves ComSettings as it was.
bool TrovaImpostazioneSeriale(int16_t baud)
{
    const QStringList table = speedTable();
    if (baud < 0 || baud >= table.size())
        return false;
    modulo1().ComSettings = table[baud];
    return true;
}

PortSearch::PortSearch()
{
    TimerRx.setSingleShot(true);
    TimerRx.setInterval(1000);
    connect(&TimerRx, &QTimer::timeout, this, &PortSearch::TimerRx_Timer);
}

// Only raises the flag; readWord sees it between its wait slices.
void PortSearch::TimerRx_Timer()
{
    modulo1().RxTimeout = true;
    TimerRx.stop();
}

void PortSearch::RicercaPorteSeriali()
{
    Modulo1& m = modulo1();
    // Cleared on each call, so a repeated search does not list a port twice.
    ports_.clear();
    m.PortCount = 0;
    prepareInput(Com);
    Com.setSettings(QStringLiteral("19200,N,8,1"));
    for (int n = 1; n <= kHighestComPort && !aborted(); ++n) {
        // A fixed setting is used only to test that the port opens, and no data is sent; the
        // closer also runs on the continue.
        PortCloser closer(Com);
        try {
            Com.setCommPort(n);
            Com.setPortOpen(true);
        } catch (const vb::Error&) {
            continue; // absent or held by another program: not listed
        }
        ports_.push_back(n);
        ++m.PortCount;
    }
    // With no port found, ComPort keeps its earlier value.
    if (!ports_.empty() && selectEntry)
        selectEntry(0);
    if (!ports_.empty())
        m.ComPort = int16_t(ports_.front());
}

// Reads register Numero with up to kReadSends requests. A reply needs 7 bytes: CRC16 over the
// first five, stored low byte first, and the value in bytes 3 and 4, high byte first.
std::optional<int16_t> readWord(comm::MSComm& com, smrx::LineSilence& silence, QTimer& timerRx, int16_t Numero,
                                const std::function<bool()>& aborted)
{
    Modulo1& m = modulo1();
    m.ReplyValid = false;
    const QByteArray request = smrx::readRequest(0xFF, 3, uint16_t(Numero), 1);
    comm::PortClaim claim(com.CommPort(), &com);
    if (!claim)
        return std::nullopt; // another exchange runs on this port number
    // One character's time at the current settings; the line must be that long silent before each
    // send.
    const int64_t charUs = smrx::lineCharTimeUs(com.Settings());
    for (int send = 0; send < kReadSends && !aborted(); ++send) {
        if (!silence.wait(charUs, [&aborted] { return !aborted(); }))
            break;
        // Stale bytes from an earlier exchange are dropped so they cannot be taken for this reply.
        com.setInBufferCount(0);
        com.setOutput(request);
        // What was handed over is on the wire for its own length, answered or not.
        silence.quietAfter(charUs * request.size());
        m.RxTimeout = false;
        timerRx.start(kReplyWaitMs);
        bool arrived = false;
        while (!aborted()) {
            if (com.InBufferCount() >= 7) {
                arrived = true;
                break;
            }
            // While bytes arrive, the silence is restarted from now, so a retry waits for the line
            // to go quiet.
            if (com.InBufferCount() > 0)
                silence.quietAfter(0);
            if (m.RxTimeout)
                break;
            com.waitForInput(comm::kWaitSliceMs);
            const comm::WaitEnd end = com.lastWaitEnd();
            // Any other wait end stops the whole read at once, without another send.
            if (end != comm::WaitEnd::Ready && end != comm::WaitEnd::TimedOut) {
                timerRx.stop();
                return std::nullopt;
            }
        }
        if (!arrived)
            continue;
        timerRx.stop();
        // InputLen 0 takes the whole buffer; bytes past the seventh are ignored.
        com.setInputLen(0);
        const QByteArray reply = com.InputBytes();
        silence.quietAfter(0);
        com.setInputLen(1);
        const uint16_t crc = smrx::crc16(reply.left(5));
        if (uint8_t(reply[5]) == (crc & 0xFF) && uint8_t(reply[6]) == (crc >> 8)) {
            m.ReplyValid = true;
            // For example, bytes 0x80 and 0x28 give 0x8028, a negative int16; matches() masks the
            // top bit.
            return int16_t(uint16_t(uint8_t(reply[3]) << 8 | uint8_t(reply[4])));
        }
    }
    // Stopped on every failure exit so the timer does not keep running after the read.
    timerRx.stop();
    return std::nullopt;
}

std::optional<int16_t> PortSearch::LeggiWord(int16_t Numero)
{
    return readWord(Com, Silence, TimerRx, Numero, [this] { return aborted(); });
}

std::optional<int16_t> PortSearch::readOn(int port, int16_t reg)
{
    // Cleared first, so an open that throws leaves no answer from an earlier read.
    modulo1().ReplyValid = false;
    PortCloser closer(Com);
    try {
        Com.setCommPort(port);
        Com.setSettings(modulo1().ComSettings);
        Com.setPortOpen(true);
        return LeggiWord(reg);
    } catch (const vb::Error& e) {
        // A port that fails in the middle of a read counts as one that did not answer.
        qWarning("Quentor: COM%d: %s", port, e.what());
        modulo1().ReplyValid = false;
        return std::nullopt;
    }
}

bool PortSearch::matches(const std::optional<int16_t>& value, int id) const
{
    // Example: a reply of 0x8028 & 0x7FFF = 0x28 = 40 matches identifier 40; an unanswered read
    // never matches.
    return modulo1().ReplyValid && value && (*value & 0x7FFF) == id;
}

void PortSearch::readCableAndExpansion(int port)
{
    Modulo1& m = modulo1();
    // Only identifiers 40 and 41 read the cable, and only 41 reads the expansion; no reply counts
    // as 0 and as LoadMode 17.
    if (m.FileDeviceId != 40 && m.FileDeviceId != 41)
        return;
    const std::optional<int16_t> cable = readOn(port, CableTypeRegister);
    m.FastCable = (m.ReplyValid && cable && *cable == 1) ? 1 : 0;
    if (m.FileDeviceId == 41) {
        const std::optional<int16_t> expansion = readOn(port, ExpansionRegister);
        m.LoadMode = (m.ReplyValid && expansion && *expansion == 1) ? 22 : 17;
    }
}

void PortSearch::RicercaDispositivo()
{
    Modulo1& m = modulo1();
    prepareInput(Com);

    // Fast path: the port found last is read again at its loader speed, and if it still holds the
    // file's identifier, no ports are scanned.
    if (m.DeviceFound) {
        TrovaImpostazioneSeriale(m.LoaderSpeedIndex);
        m.ComPort = m.FoundPort;
        if (matches(readOn(m.ComPort, DeviceIdRegister), m.FileDeviceId)) {
            // A new file since the last search may need other cable and expansion settings.
            readCableAndExpansion(m.ComPort);
            return;
        }
    }

    m.DeviceFound = false;
    m.OtherDevice = false;
    // Each listed port is read first at ConnectSpeedIndex, then at FileSpeedIndex if that differs.
    // With 8 and 11, a match only at 11 sets LoaderSpeedIndex to 11. A valid reply with another
    // identifier sets OtherDevice, and the first match ends the scan.
    for (int i = 0; i < int(ports_.size()) && !aborted(); ++i) {
        const int port = ports_[i];
        if (selectEntry)
            selectEntry(i);
        m.ComPort = int16_t(port);
        bool found = false;
        int16_t foundAt = m.ConnectSpeedIndex;
        TrovaImpostazioneSeriale(m.ConnectSpeedIndex);
        std::optional<int16_t> value = readOn(port, DeviceIdRegister);
        if (matches(value, m.FileDeviceId))
            found = true;
        else if (m.ReplyValid)
            m.OtherDevice = true;
        if (!found && m.FileSpeedIndex != m.ConnectSpeedIndex && !aborted()
            && TrovaImpostazioneSeriale(m.FileSpeedIndex)) {
            value = readOn(port, DeviceIdRegister);
            if (matches(value, m.FileDeviceId)) {
                found = true;
                foundAt = m.FileSpeedIndex;
            } else if (m.ReplyValid) {
                m.OtherDevice = true;
            }
        }
        if (found) {
            m.DeviceFound = true;
            m.LoaderSpeedIndex = foundAt;
            m.FoundPort = m.ComPort;
            break;
        }
    }
    if (m.DeviceFound && !aborted())
        readCableAndExpansion(m.FoundPort);
}

// Reads the identifier on ComPort at the loader speed and puts ComSettings back afterwards. It
// returns true only for a valid reply naming another device; an invalid speed index or no reply
// gives false.
bool PortSearch::otherDeviceOnComPort()
{
    Modulo1& m = modulo1();
    prepareInput(Com);
    const QString kept = m.ComSettings;
    if (!TrovaImpostazioneSeriale(m.LoaderSpeedIndex))
        return false;
    const std::optional<int16_t> value = readOn(m.ComPort, DeviceIdRegister);
    m.ComSettings = kept;
    return m.ReplyValid && value && (*value & 0x7FFF) != m.FileDeviceId;
}

} // namespace quentor
