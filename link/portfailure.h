#pragma once
// Ladrix40's wording of what a failed exchange on the port or the line tells the user, for every
// command that opens the port or talks through it (the rule is comm::linkFailureText).
#include "platform/comm/linkfailure.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace plclink {

// The Run command's message: the port does not exist or another program holds it.
inline constexpr int16_t kTextPortUnavailable = 401;
// The line lost during an exchange that changed nothing in the controller.
inline constexpr int16_t kTextLineLost = 2234;
// A window that only reads (the data tables' refresh) lost its line: it says nothing of what the
// controller holds, since another command may have written just before.
inline constexpr int16_t kTextReaderLineLost = 2269;
// A program transfer broken off by a lost line: bytes acknowledged of the bytes to send.
inline constexpr int16_t kTextProgramBrokenOff = 2235;
// A send of backup registers broken off by a lost line: registers written of those to write.
inline constexpr int16_t kTextRegistersBrokenOff = 2236;
// The line lost under a command that writes, once its write may have gone out: the command may
// have been carried out in part.
inline constexpr int16_t kTextWriteCut = 2244;
// The line lost under a command that writes several registers: %1 acknowledged of %2, the one
// being written perhaps written too.
inline constexpr int16_t kTextRegistersCut = 2245;
// The controller fell silent under a command that writes, before any write was acknowledged:
// it may have been carried out, wholly or in part.
inline constexpr int16_t kTextWriteUnanswered = 2283;
// The controller fell silent under a command that writes several registers: %1 acknowledged of
// %2, the one being written perhaps written too.
inline constexpr int16_t kTextRegistersUnanswered = 2284;
// A send of backup registers the controller stopped answering: %1 acknowledged of %2.
inline constexpr int16_t kTextRegistersSendUnanswered = 2285;
// After how far a program transfer got, when a frame had gone out unanswered.
inline constexpr int16_t kTextFrameInFlight = 2286;
// A program transfer broken off by a lost line, and one the user stopped, while its last frame was
// on its way: %1 of %2 bytes, and the controller may hold the whole program, or not.
inline constexpr int16_t kTextBrokenOffAtLastFrame = 2226;
inline constexpr int16_t kTextStoppedAtLastFrame = 2227;
// A program transfer the controller stopped answering, or refused, while its last frame was on its
// way: %1 of %2 bytes, and the controller may hold the whole program, or not.
inline constexpr int16_t kTextEndedAtLastFrame = 2237;
// The memory card's image transfer, broken off: by a lost line, by the user, by anything else,
// and by anything while its last frame was on its way (%1 of %2 bytes each): the card, not the
// controller's program, holds what went.
inline constexpr int16_t kTextCardBrokenOff = 2238;
inline constexpr int16_t kTextCardStoppedByUser = 2239;
inline constexpr int16_t kTextCardEndedAfter = 2249;
inline constexpr int16_t kTextCardEndedAtLastFrame = 2259;
// After how far a send of backup registers got, when a run had gone out unanswered.
inline constexpr int16_t kTextRunInFlight = 2287;
// A program transfer the user stopped once the controller had been erased: %1 of %2 bytes.
inline constexpr int16_t kTextStoppedByUser = 2246;
// The title of the box of that stop.
inline constexpr int16_t kTextStoppedTitle = 2288;
// The master refused a request before anything went out (its port closed or busy, settings or a
// value it cannot send), and a request the program itself stopped.
inline constexpr int16_t kTextRequestNotSent = 2289;
inline constexpr int16_t kTextRequestAborted = 2223;
// The port refuses a speed: the message of a port that cannot be used, naming the speed.
inline constexpr int16_t kTextSpeedRefused = 367;
// After a speed refused once the controller had begun to take the program: %1 of %2 bytes.
inline constexpr int16_t kTextReachAfterRefusal = 2247;
// The controller answered, with a refusal or an answer that is not valid (the master's own words
// go to the log).
inline constexpr int16_t kTextAnswerRefused = 2248;
// No controller answers on a working line.
inline constexpr int16_t kTextNoAnswer = 287;
// The title of the port's boxes.
inline constexpr int16_t kTextPortBoxTitle = 368;

// The texts of the causes in the interface's language; brokenOff is the text of a broken-off
// transfer of what the command writes.
comm::LinkFailureTexts linkFailureTexts(int16_t brokenOff = kTextProgramBrokenOff);

QString linkFailureMessage(comm::LinkFailure cause, const std::optional<comm::TransferReach>& reach = std::nullopt,
                           int16_t brokenOff = kTextProgramBrokenOff);

// The message in a critical box with the port's title; the last exchange's failure is marked as
// told.
void reportLinkFailure(comm::LinkFailure cause, const std::optional<comm::TransferReach>& reach = std::nullopt,
                       int16_t brokenOff = kTextProgramBrokenOff);
void reportLinkFailureText(const QString& text);

// Whether a failure by cause after a write went out may have left it carried out: the line lost,
// or the controller silent, after the write left.
bool writeMayHaveBeenCarriedOut(comm::LinkFailure cause);

// The texts a command failure is put together from once the command's record holds a write.
// The line lost, or the controller silent, after the command had begun writing.
inline constexpr int16_t kTextLostAfterWrites = 2255;
inline constexpr int16_t kTextSilentAfterWrites = 2256;
// %1 registers acknowledged of the %2 the command writes.
inline constexpr int16_t kTextAcknowledgedOfTotal = 2241;
// Of writes the user did not count (the detection's, the backup read's): %1 acknowledged, %2
// sent with no acknowledgement (a broadcast never has one).
inline constexpr int16_t kTextAcknowledgedAndUnconfirmed = 2242;
// The write left without an answer may have been carried out too.
inline constexpr int16_t kTextUnansweredMayBeWritten = 2254;
// How much of the command the controller holds: in part (a write known not carried out);
// perhaps wholly or in part; perhaps in part; in part, perhaps wholly; every write acknowledged;
// and of writes the user did not count, that the controller may have been changed.
inline constexpr int16_t kTextCarriedOutInPart = 2243;
inline constexpr int16_t kTextMayBeWhollyOrInPart = 2251;
inline constexpr int16_t kTextMayBeInPart = 2252;
inline constexpr int16_t kTextInPartPerhapsWholly = 2257;
inline constexpr int16_t kTextAllAcknowledged = 2258;
inline constexpr int16_t kTextCheckThePlc = 2253;
// How many of the writes sent without an acknowledgement were broadcasts (one: its own wording).
inline constexpr int16_t kTextBroadcastsAmongThem = 2298;
inline constexpr int16_t kTextOneBroadcastAmongThem = 2228;
// The title of a box that says a controller answered and then stopped.
inline constexpr int16_t kTextStoppedAnsweringTitle = 2299;
// The row editor's read failed: no value is shown (the cause follows).
inline constexpr int16_t kTextValueNotRead = 2224;
// A character mode's read before its write failed: nothing was written (the cause follows).
inline constexpr int16_t kTextReadBeforeWriteFailed = 2225;

// What a failed command says, chosen from its record of writes (comm::CommandScope) and the last
// exchange's cause: nothingWritten, the command's own text, where the record holds no write that
// the controller may hold; else how far it got. total: the registers the whole command writes, or 0
// for writes the user did not ask to count (the detection's, the backup read's reply delay).
// "Nothing changed" is never said once a write went out, a count never exceeds what was
// acknowledged, and "in part" is a fact only where a write is known not carried out.
// A command whose own text says that nothing was written gives why, the cause alone, for the
// head once a write went out.
QString commandFailureText(int total, const QString& nothingWritten, const QString& why = QString());
// The command under way met silence after a controller had answered one of its requests: a
// controller that stopped answering, not one that never did.
bool commandSilentAfterAnswers();
// commandFailureText's text for the command under way says that a controller stopped answering
// (rather than the command's own words): a box's title says the same.
bool commandFailureTellsAStop();
// The text in a box: the port's critical box for a lost line, an exclamation otherwise; the last
// exchange's failure is marked as told.
void reportCommandFailure(int total, const QString& nothingWritten);

// Why the last exchange failed, in the interface's language: its cause, or else what the master's
// last result (smrx::ResultCode) was: an answer the controller refused or spoiled, a request the
// program stopped, or one that never went out. What tells the failure writes the master's own
// English words (detail) to the log, headed by what, for whoever looks into it later.
QString lastFailureMessage(const QString& what, const QString& detail, int16_t result);
// The master's own words (detail) in the log, headed by what; nothing for none.
void logMasterWords(const QString& what, const QString& detail);

} // namespace plclink
