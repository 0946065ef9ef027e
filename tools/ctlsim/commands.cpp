/*
 * Parses fault options and console commands for the simulator and formats its log. A single table,
 * settings, ties each fault option's name, argument and help text to how its value is checked and
 * which Faults member it writes. faultOptions lists the options from that table, and
 * applyFaultOption looks a name up in it and writes the field through a pointer to member.
 * runCommand splits a console line into words and dispatches on the first word and the word count,
 * returning the reply lines. Its log command formats each entry with formatLogEntry, timed from
 * the simulator's creation.
 */
#include "tools/ctlsim/commands.h"

namespace ctlsim {
namespace {

constexpr int kMaxCount = 1000000;

// Base 0 accepts 0x-prefixed hex and leading-zero octal as well as decimal, so " 0x1F " gives 31
// and "010" gives 8. *out is written even when parsing fails.
bool toInt(const QString& text, int* out)
{
    bool ok = false;
    *out = text.trimmed().toInt(&ok, 0);
    return ok;
}

// How each fault takes its value.
enum class Kind { Number, Switch, Exception, RegisterException, Hex };

// A number in [min, max]; `wants` says so when it is not.
struct Range {
    int min, max;
    const char* wants;
};
// -1 stands for all remaining requests or frames, and both limits are inclusive.
constexpr Range kCount{-1, kMaxCount, "a number from -1 to 1000000"};
constexpr Range kFrame{-1, kMaxCount, "a frame number from 0 to 1000000, or -1"};
constexpr Range kKernelByte{-1, 32766, "a kernel byte number from 0 to 32766, or -1"};
constexpr Range kMilliseconds{0, 60000, "a number from 0 to 60000"};

// Only Number entries set number and range, and only Switch entries set flag; the rest leave them
// null.
struct FaultSetting {
    FaultOption option;
    Kind kind;
    int Faults::*number = nullptr;
    Range range{};
    bool Faults::*flag = nullptr;
};

const std::vector<FaultSetting>& settings()
{
    // faultOptions lists the options in table order. Names need to be unique, because
    // applyFaultOption stops at the first match.
    static const std::vector<FaultSetting> table = {
        {{"silence", "n", "Leave the next n requests unanswered (-1 all)."}, Kind::Number, &Faults::silence, kCount},
        {{"corrupt-crc", "n", "Break the CRC of the next n replies (-1 all)."}, Kind::Number, &Faults::corruptCrc, kCount},
        {{"wrong-slave", "n", "Reply with another address n times (-1 all)."}, Kind::Number, &Faults::wrongSlave, kCount},
        {{"wrong-function", "n", "Reply with another function code n times (-1 all)."}, Kind::Number, &Faults::wrongFunction, kCount},
        {{"short-replies", "n", "Leave the last byte off the next n replies (-1 all)."}, Kind::Number, &Faults::shortReplies, kCount},
        {{"long-replies", "n", "Send two more bytes after the next n replies (-1 all)."}, Kind::Number, &Faults::longReplies, kCount},
        {{"exception", "code[:n]", "Answer the next n requests (all without n) with an exception."}, Kind::Exception},
        {{"register-exception", "reg=code", "Exception for requests touching a register (repeatable)."}, Kind::RegisterException},
        {{"ignore-sync", "n", "Leave the first n synchronisation bytes unanswered (-1 all)."}, Kind::Number, &Faults::ignoreSync, kCount},
        {{"odd-sync", "n", "Answer the first n synchronisation bytes with --odd-sync-answer (-1 all)."}, Kind::Number, &Faults::oddSyncAnswers, kCount},
        {{"odd-sync-answer", "hex", "Bytes in hexadecimal that answer an odd synchronisation byte (default 0000)."}, Kind::Hex},
        {{"ignore-erase", "n", "Leave the first n 0x55 bytes unanswered (-1 all)."}, Kind::Number, &Faults::ignoreErase, kCount},
        {{"refuse-erase", nullptr, "Answer 0x55 with another byte than 0xAA."}, Kind::Switch, nullptr, {}, &Faults::refuseErase},
        {{"bad-length-echo", "n", "Echo the next n kernel length bytes as another value (-1 all)."}, Kind::Number, &Faults::badLengthEchoes, kCount},
        {{"refuse-kernel", nullptr, "End the kernel upload with another byte than 0xAA."}, Kind::Switch, nullptr, {}, &Faults::refuseKernel},
        {{"silent-from-kernel-byte", "n", "Fall silent from kernel byte n (from 0) until the restart (-1 off)."}, Kind::Number, &Faults::silentFromKernelByte, kKernelByte},
        {{"withhold-acks", "n", "Leave the next n frames unacknowledged (-1 all)."}, Kind::Number, &Faults::withholdAcks, kCount},
        {{"late-acks", "n", "Acknowledge the next n frames only after --late-ack-ms (-1 all)."}, Kind::Number, &Faults::lateAcks, kCount},
        {{"late-ack-ms", "ms", "Delay of a late acknowledgement (default 1200)."}, Kind::Number, &Faults::lateAckMs, kMilliseconds},
        {{"refuse-frame", "n", "Refuse the n-th frame received (from 0; -1 off)."}, Kind::Number, &Faults::refuseFrameNumber, kFrame},
        {{"garble-ack", "n", "Store the n-th frame received (from 0; -1 off) and garble its acknowledgement."}, Kind::Number, &Faults::garbleAckFrame, kFrame},
        {{"silent-from-frame", "n", "Fall silent from the n-th frame received (from 0; a frame sent again counts once) until the restart (-1 off)."}, Kind::Number, &Faults::silentFromFrame, kFrame},
        {{"silent-after", "n", "Carry out the n-th Modbus request (from 0) without answering it, then answer nothing (-1 off)."}, Kind::Number, &Faults::silentAfterRequest, kFrame},
        {{"hang-up-after-carry-out", nullptr, "With --silent-after, hang up the line after carrying the request out instead."}, Kind::Switch, nullptr, {}, &Faults::hangUpAfterCarryOut},
        {{"hang-up-after-frame", "n", "Store the n-th frame received (from 0) without answering it, then hang up the line (-1 off)."}, Kind::Number, &Faults::hangUpAfterFrame, kFrame},
        {{"stale-ack", "n", "Hold the n-th frame's answer (from 0) back until the next frame comes, then send it ahead of that frame's own (-1 off)."}, Kind::Number, &Faults::staleAckFrame, kFrame},
    };
    return table;
}

bool numberIn(const QString& value, int min, int max, int* out)
{
    return toInt(value, out) && *out >= min && *out <= max;
}

QString valuesText(const std::vector<uint16_t>& values)
{
    QStringList parts;
    for (uint16_t v : values)
        parts << QString::number(v);
    return parts.join(QLatin1Char(','));
}

// Returns an empty string for transfer replies, so formatLogEntry leaves out answer=. Sync and
// kernel replies show their bytes in hex, or none when the reply is empty.
QString answerText(const LogEntry& e)
{
    switch (e.answer) {
    case LogEntry::Answer::Reply:
        if (e.kind == LogEntry::Kind::Transfer)
            return {};
        if (e.kind != LogEntry::Kind::Modbus)
            return e.reply.isEmpty() ? QStringLiteral("none") : QString::fromLatin1(e.reply.toHex());
        return QStringLiteral("reply");
    case LogEntry::Answer::Exception: return QStringLiteral("exception:%1").arg(e.exception);
    case LogEntry::Answer::Broadcast: return QStringLiteral("broadcast");
    case LogEntry::Answer::OtherSlave: return QStringLiteral("other-slave");
    case LogEntry::Answer::BadFrame: return QStringLiteral("bad-frame");
    case LogEntry::Answer::WrongSpeed: return QStringLiteral("wrong-speed");
    case LogEntry::Answer::Silence: return QStringLiteral("silence");
    }
    return {};
}

// The register values a read reply carries.
std::vector<uint16_t> valuesRead(const LogEntry& e)
{
    std::vector<uint16_t> values;
    const QByteArray& r = e.reply;
    if ((e.function != 3 && e.function != 4) || r.size() < 3 || static_cast<uint8_t>(r[1]) != e.function)
        return values;
    for (qsizetype i = 3; i + 1 < r.size() && static_cast<int>(values.size()) < e.count; i += 2)
        values.push_back(static_cast<uint16_t>((static_cast<uint8_t>(r[i]) << 8) | static_cast<uint8_t>(r[i + 1])));
    return values;
}

QString statsText(const Stats& s)
{
    return QStringLiteral("requests %1 replies %2 broadcasts %3 frames %4 refused %5")
        .arg(s.requests)
        .arg(s.replies)
        .arg(s.broadcasts)
        .arg(s.framesAccepted)
        .arg(s.framesRefused);
}

} // namespace

const std::vector<FaultOption>& faultOptions()
{
    // Built once from settings(), in the same order.
    static const std::vector<FaultOption> options = [] {
        std::vector<FaultOption> v;
        for (const FaultSetting& s : settings())
            v.push_back(s.option);
        return v;
    }();
    return options;
}

bool applyFaultOption(Faults& faults, const QString& name, const QString& value, QString* error)
{
    // Writes "NAME wants WHAT" to error when an error string is given, and returns false for the
    // caller to return.
    auto fail = [&](const QString& what) {
        if (error)
            *error = QStringLiteral("%1 wants %2").arg(name, what);
        return false;
    };
    for (const FaultSetting& s : settings()) {
        // Names are compared exactly, case included.
        if (name != QLatin1String(s.option.name))
            continue;
        int n = 0;
        switch (s.kind) {
        case Kind::Number:
            // A value that is out of range or cannot be parsed leaves faults untouched.
            if (!numberIn(value, s.range.min, s.range.max, &n))
                return fail(QLatin1String(s.range.wants));
            faults.*s.number = n;
            return true;
        case Kind::Switch:
            // An empty value turns the switch on; runCommand passes an empty value when the line
            // has no third word.
            if (value.isEmpty() || value == QLatin1String("1"))
                faults.*s.flag = true;
            else if (value == QLatin1String("0"))
                faults.*s.flag = false;
            else
                return fail(QStringLiteral("no value, 1 or 0"));
            return true;
        case Kind::Exception: {
            // "5" sets code 5 with count -1, meaning all requests, and "5:3" limits it to 3
            // requests. "5:1:2" and an empty value fail.
            const QStringList parts = value.split(QLatin1Char(':'));
            int code = 0;
            int count = -1;
            if (parts.size() > 2 || !numberIn(parts[0], 1, 255, &code)
                || (parts.size() == 2 && !numberIn(parts[1], -1, kMaxCount, &count)))
                return fail(QStringLiteral("code[:count], the code from 1 to 255"));
            faults.exceptionCode = static_cast<uint8_t>(code);
            faults.exceptionCount = count;
            return true;
        }
        case Kind::RegisterException: {
            const QStringList parts = value.split(QLatin1Char('='));
            int reg = 0;
            int code = 0;
            if (parts.size() != 2 || !numberIn(parts[0], 0, 65535, &reg) || !numberIn(parts[1], 1, 255, &code))
                return fail(QStringLiteral("REGISTER=CODE, the code from 1 to 255"));
            // Giving the option again for the same register keeps the last code.
            faults.registerExceptions[reg] = static_cast<uint8_t>(code);
            return true;
        }
        case Kind::Hex: {
            const QByteArray hex = value.toLatin1();
            const QByteArray bytes = QByteArray::fromHex(hex);
            // Only hex that converts back to the same lowercase text is taken, because fromHex
            // skips stray characters and splits an odd digit count. So "7F" passes, while "7F0"
            // and "7G" fail the round trip.
            if (bytes.isEmpty() || bytes.toHex().compare(hex.toLower()) != 0)
                return fail(QStringLiteral("bytes in hexadecimal, e.g. 0000 or 7F"));
            faults.oddSyncAnswer = bytes;
            return true;
        }
        }
    }
    // Reached only when no setting has this name.
    if (error)
        *error = QStringLiteral("unknown fault %1").arg(name);
    return false;
}

QString formatLogEntry(const LogEntry& e, std::chrono::steady_clock::time_point origin)
{
    // Milliseconds since origin, which runCommand passes as the simulator's creation time.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(e.at - origin).count();
    QStringList words{QStringLiteral("t=%1").arg(ms), QStringLiteral("speed=%1").arg(e.lineSpeed)};
    switch (e.kind) {
    case LogEntry::Kind::Modbus:
        words << QStringLiteral("fn=%1").arg(e.function) << QStringLiteral("slave=%1").arg(e.slave)
              << QStringLiteral("reg=%1").arg(e.first) << QStringLiteral("count=%1").arg(e.count);
        if (!e.values.empty())
            words << QStringLiteral("values=") + valuesText(e.values);
        break;
    case LogEntry::Kind::Sync: words << QStringLiteral("boot=sync") << QStringLiteral("zeros=%1").arg(e.count); break;
    case LogEntry::Kind::Kernel: words << QStringLiteral("boot=kernel") << QStringLiteral("bytes=%1").arg(e.count); break;
    case LogEntry::Kind::Transfer:
        // The start address is padded to six hex digits, so 0x1234 prints as start=0x001234.
        words << QStringLiteral("boot=transfer") << QStringLiteral("start=0x%1").arg(e.first, 6, 16, QLatin1Char('0'))
              << QStringLiteral("frames=%1").arg(e.count);
        break;
    }
    if (const QString answer = answerText(e); !answer.isEmpty())
        words << QStringLiteral("answer=") + answer;
    // read= appears only for Modbus replies that valuesRead can decode.
    if (e.kind == LogEntry::Kind::Modbus && e.answer == LogEntry::Answer::Reply)
        if (const std::vector<uint16_t> read = valuesRead(e); !read.empty())
            words << QStringLiteral("read=") + valuesText(read);
    if (!e.faults.isEmpty())
        words << QStringLiteral("faults=") + e.faults.join(QLatin1Char(','));
    return words.join(QLatin1Char(' '));
}

QStringList runCommand(Simulator& sim, const QString& line, bool* quit)
{
    // simplified collapses runs of whitespace, so commands match however they are spaced. Each
    // command is recognised by its exact lowercase word and its word count; any other shape falls
    // through to unknown command.
    const QStringList w = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (w.isEmpty())
        return {};
    const QString& cmd = w[0];
    int a = 0;
    int b = 0;
    if (cmd == QLatin1String("get") && w.size() == 2) {
        if (!numberIn(w[1], 0, 65535, &a))
            return {QStringLiteral("error: get REG")};
        return {QStringLiteral("%1 %2").arg(a).arg(sim.reg(a))};
    }
    if (cmd == QLatin1String("set") && w.size() == 3) {
        // Negative values down to -32768 are taken in their 16-bit form, so -1 is stored as 65535.
        if (!numberIn(w[1], 0, 65535, &a) || !numberIn(w[2], -32768, 65535, &b))
            return {QStringLiteral("error: set REG VALUE")};
        sim.setReg(a, static_cast<uint16_t>(b));
        return {QStringLiteral("ok")};
    }
    if (cmd == QLatin1String("stats") && w.size() == 1)
        return {statsText(sim.stats())};
    if (cmd == QLatin1String("flush") && w.size() == 1) {
        sim.flushMemory();
        return {QStringLiteral("ok")};
    }
    if (cmd == QLatin1String("quit") && w.size() == 1) {
        // quit answers nothing; the caller reads *quit, which may be null.
        if (quit)
            *quit = true;
        return {};
    }
    if (cmd == QLatin1String("log") && w.size() == 1) {
        QStringList out;
        for (const LogEntry& e : sim.log())
            out << formatLogEntry(e, sim.createdAt());
        // The end line marks the end of a log listing of any length, including an empty one.
        out << QStringLiteral("end");
        return out;
    }
    if (cmd == QLatin1String("log") && w.size() == 2 && w[1] == QLatin1String("clear")) {
        sim.clearLog();
        return {QStringLiteral("ok")};
    }
    if (cmd == QLatin1String("fault") && w.size() == 2 && w[1] == QLatin1String("none")) {
        // Replaces all faults with a default-constructed Faults.
        sim.setFaults({});
        return {QStringLiteral("ok")};
    }
    if (cmd == QLatin1String("fault") && (w.size() == 2 || w.size() == 3)) {
        QString error;
        bool ok = false;
        // w.value(2) is empty when the line has only two words. An empty value turns a switch on
        // and fails for every other kind.
        sim.changeFaults([&](Faults& f) { ok = applyFaultOption(f, w[1], w.value(2), &error); });
        return {ok ? QStringLiteral("ok") : QStringLiteral("error: ") + error};
    }
    if (cmd == QLatin1String("ramp") && w.size() == 6) {
        int v[5] = {};
        // The numbers follow toInt's base rules. Their ranges are left to Simulator::ramp, whose
        // error text is passed on.
        for (int i = 0; i < 5; ++i)
            if (!toInt(w[i + 1], &v[i]))
                return {QStringLiteral("error: ramp REG FROM TO STEP MS")};
        QString error;
        if (!sim.ramp(v[0], v[1], v[2], v[3], v[4], &error))
            return {QStringLiteral("error: ramp: ") + error};
        return {QStringLiteral("ok")};
    }
    return {QStringLiteral("error: unknown command")};
}

} // namespace ctlsim
