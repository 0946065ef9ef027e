#pragma once
// The test programs' module: the command-line split and the four register wrappers every
// request goes through. The wrappers reach the controller through the link and the slave
// address the monitor window gives (LinkTarget); they open and close nothing.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace testtools {
class RegisterLink;

// What the wrappers ask the monitor window for at every request.
class LinkTarget {
public:
    virtual ~LinkTarget() = default;
    virtual RegisterLink& link() = 0;
    // The text of the address list as it stands now.
    virtual QString addressText() const = 0;
};
void installLinkTarget(LinkTarget* target); // nullptr: none
// The installed target; a missing one is reported and gives nullptr.
LinkTarget* linkTarget();

// The slave address a list text names: a whole number 1 to 255, blanks around it allowed;
// 0 for anything else (0 would be a broadcast to every controller on the line).
int16_t slaveAddressOf(const QString& text);

} // namespace testtools

namespace Module1 {

// Splits frameState().CommandLine at blanks and tabs into at most maxWords words and stores
// word i in CommandArgs(i); entries beyond the words keep their content. Returns the words.
QStringList SplitCommandLine(int16_t maxWords = 10);
// The split itself, over any text.
QStringList splitWords(const QString& line, int16_t maxWords);

// A request without a valid slave address, or a value that is no 16-bit word, sends nothing
// and fails like any other.
int16_t ReadRegister(int32_t& reg);
bool ReadRegisters(int32_t& first, int16_t& count, int16_t* buffer);
int16_t WriteRegister(int32_t& reg, int32_t& value);
// The same single-register write, telling whether it was done (a written 0 and a failure look
// alike in WriteRegister's result).
bool WriteSingleRegister(int32_t reg, int32_t value);
bool WriteRegisters(int32_t& first, int16_t& count, const int16_t* buffer);

} // namespace Module1
