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
// A program transfer broken off by a lost line: bytes acknowledged of the bytes to send.
inline constexpr int16_t kTextProgramBrokenOff = 2235;
// A send of backup registers broken off by a lost line: registers written of those to write.
inline constexpr int16_t kTextRegistersBrokenOff = 2236;
// No controller answers on a working line.
inline constexpr int16_t kTextNoAnswer = 287;
// The title of the port's boxes.
inline constexpr int16_t kTextPortBoxTitle = 368;

// The texts of the causes in the interface's language; brokenOff is the text of a broken-off
// transfer of what the command writes.
comm::LinkFailureTexts linkFailureTexts(int16_t brokenOff = kTextProgramBrokenOff);

QString linkFailureMessage(comm::LinkFailure cause, const std::optional<comm::TransferReach>& reach = std::nullopt,
                           int16_t brokenOff = kTextProgramBrokenOff);

// The message in a critical box with the port's title.
void reportLinkFailure(comm::LinkFailure cause, const std::optional<comm::TransferReach>& reach = std::nullopt,
                       int16_t brokenOff = kTextProgramBrokenOff);

} // namespace plclink
