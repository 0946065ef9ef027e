#pragma once
// The decisions of the controller commands, without windows: which registers RUN, STOP and the
// clock use for a model, the clock's seven values, what the send command downloads and through
// which loader window, the boot-loader update's texts, and the model folder files they read.
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace plclink {

// The command word (bit 0 runs the program) and the first of the seven clock registers of a
// project model; -1 where the model has none.
struct ControllerRegisters {
    int32_t commandWord = -1;
    int32_t clockBase = -1;
};
ControllerRegisters controllerRegistersOf(const QString& plcType);

// The word RUN (run true) or STOP writes back for the word read, as the signed value sent.
int32_t commandWordAfter(int16_t read, bool run);

// Second, minute, hour, day of the month, month, year modulo 100 and weekday (1 Monday to
// 7 Sunday), all from the one reading `now`.
std::array<int16_t, 7> clockValues(const QDateTime& now);

// Every port the project gave a protocol (index 0 to 2: SER1 to SER3) runs the very same
// protocol in the controller; ports the project leaves empty are not compared.
bool protocolsMatch(const std::array<QString, 3>& project, const std::array<QString, 3>& device);

// What the send command found, and what it decided.
struct SendFacts {
    bool memoryCard = false;
    bool bootSoftware = false;
    bool firmwareDiffers = false;
    bool protocolsDiffer = false;
};
struct SendChoice {
    int16_t downloadMode = 2;
    std::vector<int16_t> messages; // texts shown before the transfer, in order
    // The version and protocol checks count: the caller reads VerFirm.txt and asks again.
    bool readsFirmwareVersion = false;
};
// fullMode: 3 for compiler type "H8-2134", 7 for "H8-2148". The firmware version and the
// protocols only count when neither the memory card nor the boot software decided.
SendChoice chooseSend(const SendFacts& facts, int16_t fullMode);

enum class LoaderWindow { None, Controller, Panel };
struct LoaderChoice {
    LoaderWindow window = LoaderWindow::None;
    int16_t downloadMode = 0;
};
// The loader window of the project model and the download mode it gets for the mode asked.
LoaderChoice loaderFor(const QString& plcType, int16_t downloadMode, bool noLink64, int16_t fpgaImageFlag);

// The boot-loader update's instructions before the transfer and the steps after it.
struct BootUpdateTexts {
    std::vector<int16_t> instructions;
    std::vector<int16_t> afterTransfer;
};
BootUpdateTexts bootUpdateTextsOf(const QString& plcType);

// The first number of a model folder's VerFirm.txt. False, with why, when the file is missing,
// unreadable or does not begin with a number.
bool readFirmwareVersion(const QString& path, int16_t& version, QString& why);

// Copies Boot.bin to Prg.bin through a temporary file and a rename. False, with why, when the
// source is missing or unreadable or the copy cannot be written; Prg.bin is then as it was.
bool copyBootImage(const QString& bootBin, const QString& prgBin, QString& why);

} // namespace plclink
