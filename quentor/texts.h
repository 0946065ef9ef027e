#pragma once
// Every text the downloader shows, in English and Italian, chosen by DownloaderLanguage; and its
// fixed lists (device entries, load-mode names, line speeds).
#include <QString>
#include <QStringList>
#include <cstdint>

namespace quentor {

enum class Text {
    OpenFile,
    AutoDownload,
    ManualUpgrade,
    OpenDialogTitle,
    DeviceFrame,
    SerialFrame,
    SerialPortLabel,
    BaudLabel,
    DevicePlaceholder,
    InvalidFile,
    NoSerialPort,
    NoDevice,
    OtherDevice,
    FollowSequence,
    SwitchOff,
    SelectPortAndBaud,
    PressOkThenManual,
    PressOkToContinue,
    SwitchOnDuringConnection,
    LoaderConnection,
    LoaderCancel,
    LoaderStopped,
    LoaderKernel,
    LoaderProgramming,
    LoaderExternalFlash,
    LoaderExpansionFlash,
    LoaderCompleted,
    LoaderEnd,
    ResultTrue,
    ResultFalse,
    ConnectionFail,
    ErasingError,
    SerialPortBusy,
    ErrorMessageTitle,
    FastLinkError,
    FastLinkErrorTitle,
    KernelUploadError,
    ProgrammingError,
    // Refusals the downloader adds of its own.
    DeviceNotSupported,
    CannotWriteImages,
    // The line lost under the loader: before the device was erased, and after (%1 of %2 bytes).
    LineLost,
    TransferBrokenOff,
    SpeedRefused,
    ReachAfterRefusal,
    StoppedByUser,
    // After how far it got, when a frame had gone out unanswered; the title of the user's stop.
    FrameInFlight,
    StoppedTitle,
    // Instead of TransferBrokenOff and StoppedByUser when the frame on its way was the last.
    TransferBrokenOffAtLast,
    StoppedByUserAtLast,
    // The device stopped answering, or refused a block, once erased: %1 of %2 bytes, the last
    // block on its way (ReachAfterRefusal says it for any other block).
    BrokenOffAtLast,
};

// The text in language 0 (English) or 1 (Italian); any other language reads as English.
QString text(Text t, int language);
QString text(Text t); // in DownloaderLanguage

inline constexpr char kAppTitle[] = "Quentor";
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 1;
// "Quentor  1.1": the title, a blank, the major number with its sign place, ".", the minor.
QString startCaption();

// The file dialog's filter, the same in both languages.
inline constexpr char kOpenFilter[] = "File code PLC (*.lxbin)|*.lxbin";

// ComboPLC's entries in list order.
QStringList deviceEntries();
// OptionLoad's captions, load modes 0 to 22.
QStringList loadModeNames();
// SpeedTable: the line settings of speed indexes 0 to 11, and their rates as ComboBaud lists them.
QStringList speedTable();
QStringList speedRates();

} // namespace quentor
