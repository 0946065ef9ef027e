#pragma once
// The downloader's serial search: the ports that open, the controller that answers with the
// file's identifier, at which speed, with which cable and expansion; and the one-register read
// it asks with (slave 255, holding register, three sends of 200 ms at most).
#include "platform/comm/mscomm.h"
#include "platform/smrx/linesilence.h"

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quentor {

// Registers of a running controller the search reads.
inline constexpr int16_t DeviceIdRegister = 0;
inline constexpr int16_t CableTypeRegister = 8;
inline constexpr int16_t ExpansionRegister = 15;
inline constexpr int kHighestComPort = 30;
inline constexpr int kReplyWaitMs = 200;
inline constexpr int kReadSends = 3;

// ComSettings := the line settings of speed index baud; false (and nothing set) outside 0..11.
bool TrovaImpostazioneSeriale(int16_t baud);

// One read of register Numero on com's open port: up to kReadSends sends, each waited for
// kReplyWaitMs on timerRx (whose tick sets RxTimeout); a reply with a bad check value counts as
// none. Sets ReplyValid; empty when no valid reply came, the port failed or aborted() said so.
// Every send keeps the line's frame gap after what went on the line before it (silence: the
// caller's, kept across its reads, whichever port is reopened for them).
std::optional<int16_t> readWord(comm::MSComm& com, smrx::LineSilence& silence, QTimer& timerRx, int16_t Numero,
                                const std::function<bool()>& aborted);

class PortSearch : public QObject {
    Q_OBJECT
public:
    PortSearch();

    // ComboCom's item data (port numbers) in list order, as the last scan left them.
    const std::vector<int>& ports() const { return ports_; }
    // Called whenever the search selects an entry of the port list (its index).
    std::function<void(int index)> selectEntry;

    void RicercaPorteSeriali();
    void RicercaDispositivo();
    // One read on the open port of Com; sets ReplyValid. Empty after three failed sends.
    std::optional<int16_t> LeggiWord(int16_t Numero);
    void TimerRx_Timer();

    // Before the manual upgrade: one read of register 0 on ComPort at LoaderSpeedIndex. True
    // when another controller than the file's answered (the loader must not start).
    bool otherDeviceOnComPort();

    // Ends the waits at once and the search at its next step (the window is closing).
    void abort() { Com.abortFlag().set(); }
    bool aborted() const { return Com.abortFlag().isSet(); }

    comm::MSComm Com;
    QTimer TimerRx;
    smrx::LineSilence Silence;

private:
    // Opens port n at the current ComSettings, reads, closes; a port that cannot be opened or
    // fails in between counts as silent.
    std::optional<int16_t> readOn(int port, int16_t reg);
    bool matches(const std::optional<int16_t>& value, int id) const;
    void readCableAndExpansion(int port);

    std::vector<int> ports_;
};

} // namespace quentor
