#pragma once
// The KR470 1.02 program's own Modbus master over the serial control: one register per request
// (functions 3 and 6), the reply judged by its length and CRC only, 500 ms from the send to the
// reply's last byte, three time-outs per request. Every request follows 3.5 character times of
// silence on the line (at least 1.75 ms). StopCalibration abandons a request. It waits by
// sleeping on the port a few milliseconds at a time, so windows repaint and the user's stop is
// seen; a request begun while another waits fails at once, unsent. Every send, a resend too,
// goes only to the slave the monitor window addresses at that moment: the rest of a block begun
// for another is given up.
#include "platform/comm/mscomm.h"
#include "platform/smrx/linesilence.h"
#include "testtools/frame/registerlink.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <optional>

namespace testtools {

class RtuMaster : public RegisterLink {
public:
    static constexpr int kReplyTimeoutMs = 500;
    static constexpr int kTimeouts = 3;
    // Sends of one request, resends after a bad CRC included: a noisy line must end.
    static constexpr int kMaxSends = 10;
    static constexpr int kAccessRegister = 63;

    RtuMaster();

    // ---- port ----
    void setCommPort(int16_t port) override;
    void setSettings(const QString& settings) override;
    void setReplyTimeout(int32_t) override {} // fixed at kReplyTimeoutMs
    bool PortOpen() const override;
    // Opening drops stale input and reads one byte at a time.
    void setPortOpen(bool open) override;
    void raiseHandshakeLines() override;
    // The control's error number of the last port call (8002 no port, 8005 already open), 0 if
    // it went through.
    int16_t LastError() const override { return lastError_; }

    // ---- requests; several registers go as one request each, a failed read giving 0 ----
    int16_t ReadRegisters(int16_t slave, int16_t first, int16_t count, int16_t* data) override;
    int16_t WriteRegister(int16_t slave, int16_t reg, int16_t value) override;
    int16_t WriteRegisters(int16_t slave, int16_t first, int16_t count, const int16_t* data) override;

    // Function 3: the value 0..65535; nullopt after the last failed attempt or when abandoned.
    std::optional<uint16_t> LeggiWord(uint8_t slave, uint16_t reg);
    // Function 6: the echoed value; nullopt as above.
    std::optional<uint16_t> ScriviWord(uint8_t slave, uint16_t reg, uint16_t value);

    // True after a request failed all its attempts; false after a good reply or an abandoned one.
    bool CommError() const { return commError_; }
    bool busy() const { return busy_; }
    // Requests put on the line since the master was made.
    int sends() const { return sends_; }

    // Where the last request and reply bytes are shown: "01 03 00 01 " (empty functions: nowhere).
    void setTrace(std::function<void(const QString&)> tx, std::function<void(const QString&)> rx);
    static QString hexTrace(const QByteArray& bytes);

    comm::MSComm Com;

private:
    enum class End { Reply, Failed, Abandoned };
    End exchange(const QByteArray& request, int replyLength, QByteArray& reply);
    void showTx(const QByteArray& request);
    void showRx(const QByteArray& reply);
    bool stopRequested() const;
    bool stillAddressed(uint8_t slave);
    bool waitLineQuiet();

    std::function<void(const QString&)> tx_;
    std::function<void(const QString&)> rx_;
    int16_t lastError_ = 0;
    bool commError_ = false;
    bool busy_ = false;
    int sends_ = 0;
    smrx::LineSilence silence_;
};

} // namespace testtools
