/*
 * Provides the program-wide frame state, the installed link target and the Module1 register
 * wrappers. Each wrapper fetches the target and parses its address text anew on every request, so
 * an address change applies to the next request. With no target or an invalid address, nothing is
 * sent. Register numbers go out as their 16-bit pattern, and the link's result code becomes a
 * value or a bool.
 */
#include "testtools/frame/module1.h"

#include "platform/smrx/rtu.h"
#include "platform/vb/programstate.h"
#include "testtools/frame/framestate.h"
#include "testtools/frame/registerlink.h"

namespace testtools {

FrameState& frameState()
{
    return vb::programWide<FrameState>();
}

void installLinkTarget(LinkTarget* target)
{
    vb::installed<LinkTarget>() = target;
}

LinkTarget* linkTarget()
{
    LinkTarget* t = vb::installed<LinkTarget>();
    if (!t)
        vb::reportMissingInterface("testtools::LinkTarget", "link");
    return t;
}

int16_t slaveAddressOf(const QString& text)
{
    bool ok = false;
    // Base 10 after trimming: " 12 " gives 12, while "0x1", "" and "256" all give 0.
    const int n = text.trimmed().toInt(&ok, 10);
    return ok && n >= 1 && n <= 255 ? int16_t(n) : int16_t(0);
}

} // namespace testtools

namespace Module1 {
namespace {

using testtools::LinkTarget;

LinkTarget* target()
{
    return testtools::linkTarget();
}

// Register numbers 32768 to 65535 travel as their 16-bit pattern.
int16_t pattern(int32_t reg)
{
    // Keeps the bits: 40001 becomes -25535, still 0x9C41 on the wire.
    return static_cast<int16_t>(static_cast<uint16_t>(reg));
}

// The target and slave of one request; false when none may be sent.
bool requestTo(LinkTarget*& t, int16_t& slave)
{
    t = target();
    if (!t)
        return false;
    slave = testtools::slaveAddressOf(t->addressText());
    return slave != 0;
}

} // namespace

QStringList splitWords(const QString& line, int16_t maxWords)
{
    QStringList words;
    bool open = false;
    for (QChar c : line) {
        // A run of blanks or tabs only closes the word, so no empty words appear.
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            open = false;
            continue;
        }
        if (!open) {
            // The limit is checked only when a new word would start, so the last word kept is
            // whole: "a b c" with maxWords 2 gives "a", "b".
            if (words.size() >= maxWords)
                break;
            words.append(QString());
            open = true;
        }
        words.last().append(c);
    }
    return words;
}

QStringList SplitCommandLine(int16_t maxWords)
{
    testtools::FrameState& s = testtools::frameState();
    const QStringList words = splitWords(s.CommandLine, maxWords);
    // Entry 0 stays empty and word i goes to i + 1, so the list must reach index words.size().
    while (s.CommandArgs.size() <= words.size())
        s.CommandArgs.append(QString());
    for (qsizetype i = 0; i < words.size(); ++i)
        s.CommandArgs[i + 1] = words[i];
    return words;
}

int16_t ReadRegister(int32_t& reg)
{
    LinkTarget* t = nullptr;
    int16_t slave = 0;
    if (!requestTo(t, slave))
        return 0;
    int16_t value = 0;
    // A failed read also returns 0, indistinguishable from a read zero.
    return t->link().ReadRegisters(slave, pattern(reg), 1, &value) == smrx::ResultOk ? value : int16_t(0);
}

bool ReadRegisters(int32_t& first, int16_t& count, int16_t* buffer)
{
    LinkTarget* t = nullptr;
    int16_t slave = 0;
    if (!requestTo(t, slave))
        return false;
    return t->link().ReadRegisters(slave, pattern(first), count, buffer) == smrx::ResultOk;
}

int16_t WriteRegister(int32_t& reg, int32_t& value)
{
    return WriteSingleRegister(reg, value) ? static_cast<int16_t>(value) : int16_t(0);
}

bool WriteSingleRegister(int32_t reg, int32_t value)
{
    // Values outside int16 are refused before any request is made.
    if (value < -32768 || value > 32767)
        return false;
    LinkTarget* t = nullptr;
    int16_t slave = 0;
    if (!requestTo(t, slave))
        return false;
    return t->link().WriteRegister(slave, pattern(reg), static_cast<int16_t>(value)) == smrx::ResultOk;
}

bool WriteRegisters(int32_t& first, int16_t& count, const int16_t* buffer)
{
    LinkTarget* t = nullptr;
    int16_t slave = 0;
    if (!requestTo(t, slave))
        return false;
    return t->link().WriteRegisters(slave, pattern(first), count, buffer) == smrx::ResultOk;
}

} // namespace Module1
