// ctlsim: a controller on a pseudo-terminal, for tests and for development without hardware.
// Prints "PTY <path>" once it answers; stops on SIGTERM, SIGINT, when its standard input (a
// pipe) closes, or when its parent dies. Commands on standard input, one a line:
//   get REG | set REG VALUE | stats | flush | quit
#include "platform/smrx/accesscodes.h"
#include "tools/ctlsim/simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int toInt(const QString& text, bool* ok)
{
    return text.trimmed().toInt(ok, 0);
}

[[noreturn]] void usageError(const QString& message)
{
    std::fprintf(stderr, "ctlsim: %s\n", qPrintable(message));
    std::exit(2);
}

int intOption(const QCommandLineParser& p, const QString& name, int min, int max)
{
    bool ok = false;
    const int v = toInt(p.value(name), &ok);
    if (!ok || v < min || v > max)
        usageError(QStringLiteral("--%1 wants a number from %2 to %3").arg(name).arg(min).arg(max));
    return v;
}

std::pair<int, int> pairOption(const QString& text, const QString& name)
{
    const QStringList parts = text.split(QLatin1Char('='));
    bool ok1 = false, ok2 = false;
    const int a = parts.size() == 2 ? toInt(parts[0], &ok1) : 0;
    const int b = parts.size() == 2 ? toInt(parts[1], &ok2) : 0;
    if (!ok1 || !ok2 || a < 0 || a > 65535)
        usageError(QStringLiteral("--%1 wants REGISTER=VALUE").arg(name));
    return {a, b};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Controller simulator on a pseudo-terminal"));
    p.addHelpOption();
    const QList<QCommandLineOption> options = {
        {QStringLiteral("model"), QStringLiteral("Controller model (folder name)."), QStringLiteral("name")},
        {QStringLiteral("id"), QStringLiteral("Device identifier (register 0)."), QStringLiteral("n")},
        {QStringLiteral("slave"), QStringLiteral("RS485 slave address 1..254 (255 is always answered)."), QStringLiteral("n"), QStringLiteral("1")},
        {QStringLiteral("line-speed"), QStringLiteral("Answer Modbus only at this speed (0: at any)."), QStringLiteral("bit/s"), QStringLiteral("0")},
        {QStringLiteral("boot-software"), QStringLiteral("Only the boot software runs.")},
        {QStringLiteral("firmware"), QStringLiteral("Firmware version (register 1)."), QStringLiteral("n"), QStringLiteral("100")},
        {QStringLiteral("boot-version"), QStringLiteral("Boot version (register 6)."), QStringLiteral("n"), QStringLiteral("4")},
        {QStringLiteral("protocols"), QStringLiteral("Protocol indexes of SER1,SER2,SER3."), QStringLiteral("a,b,c"), QStringLiteral("1,0,0")},
        {QStringLiteral("device-info"), QStringLiteral("Register 5."), QStringLiteral("n"), QStringLiteral("0")},
        {QStringLiteral("fast-cable"), QStringLiteral("Register 8 reports the fast cable.")},
        {QStringLiteral("expansion"), QStringLiteral("Register 15 reports the expansion part.")},
        {QStringLiteral("analog-inputs"), QStringLiteral("Analog input variant of the KR480, KR470 and QKR303: 10 or 16 bit."), QStringLiteral("bits"), QStringLiteral("16")},
        {QStringLiteral("program-name"), QStringLiteral("Program name as stored, e.g. \".lxpPlant 1A2B\"."), QStringLiteral("text")},
        {QStringLiteral("pace"), QStringLiteral("Pace bytes: off, port (the speed the port is set to) or a bit rate."), QStringLiteral("mode"), QStringLiteral("off")},
        {QStringLiteral("memory"), QStringLiteral("File that keeps the memory written in boot mode."), QStringLiteral("file")},
        {QStringLiteral("set"), QStringLiteral("Register value at start (repeatable)."), QStringLiteral("reg=value")},
        {QStringLiteral("silence"), QStringLiteral("Leave the next n requests unanswered (-1 all)."), QStringLiteral("n")},
        {QStringLiteral("corrupt-crc"), QStringLiteral("Break the CRC of the next n replies (-1 all)."), QStringLiteral("n")},
        {QStringLiteral("wrong-slave"), QStringLiteral("Reply with another address n times (-1 all)."), QStringLiteral("n")},
        {QStringLiteral("wrong-function"), QStringLiteral("Reply with another function code n times (-1 all)."), QStringLiteral("n")},
        {QStringLiteral("short-replies"), QStringLiteral("Leave the last byte off the next n replies (-1 all)."), QStringLiteral("n")},
        {QStringLiteral("long-replies"), QStringLiteral("Send two more bytes after the next n replies (-1 all)."), QStringLiteral("n")},
        {QStringLiteral("exception"), QStringLiteral("Answer the next requests with an exception."), QStringLiteral("code[:n]")},
        {QStringLiteral("register-exception"), QStringLiteral("Exception for requests touching a register (repeatable)."), QStringLiteral("reg=code")},
        {QStringLiteral("ignore-sync"), QStringLiteral("Leave the first n synchronisation bytes unanswered."), QStringLiteral("n")},
        {QStringLiteral("odd-sync"), QStringLiteral("Answer the first n synchronisation bytes with --odd-sync-answer (-1 all)."), QStringLiteral("n")},
        {QStringLiteral("odd-sync-answer"), QStringLiteral("Bytes in hexadecimal that answer an odd synchronisation byte."), QStringLiteral("hex"), QStringLiteral("0000")},
        {QStringLiteral("ignore-erase"), QStringLiteral("Leave the first n 0x55 bytes unanswered (-1 all)."), QStringLiteral("n")},
        {QStringLiteral("refuse-erase"), QStringLiteral("Answer 0x55 with another byte than 0xAA.")},
        {QStringLiteral("bad-length-echo"), QStringLiteral("Echo the next n kernel length bytes as another value."), QStringLiteral("n")},
        {QStringLiteral("refuse-kernel"), QStringLiteral("End the kernel upload with another byte than 0xAA.")},
        {QStringLiteral("withhold-acks"), QStringLiteral("Leave the next n frames unacknowledged."), QStringLiteral("n")},
        {QStringLiteral("late-acks"), QStringLiteral("Acknowledge the next n frames only after --late-ack-ms."), QStringLiteral("n")},
        {QStringLiteral("late-ack-ms"), QStringLiteral("Delay of a late acknowledgement."), QStringLiteral("ms"), QStringLiteral("1200")},
        {QStringLiteral("refuse-frame"), QStringLiteral("Refuse the n-th frame (from 0)."), QStringLiteral("n")},
        {QStringLiteral("boot-idle-restart"), QStringLiteral("Silence in ms after a transfer that restarts the controller."), QStringLiteral("ms"), QStringLiteral("2500")},
    };
    p.addOptions(options);
    p.process(app);

    ctlsim::Config cfg;
    if (p.isSet(QStringLiteral("model"))) {
        const ctlsim::ModelInfo* m = ctlsim::findModel(p.value(QStringLiteral("model")));
        if (!m)
            usageError(QStringLiteral("unknown model %1").arg(p.value(QStringLiteral("model"))));
        cfg.model = *m;
    }
    if (p.isSet(QStringLiteral("id"))) {
        const int id = intOption(p, QStringLiteral("id"), 1, 0x7FFF);
        if (!p.isSet(QStringLiteral("model"))) {
            const ctlsim::ModelInfo* m = ctlsim::findModel(id);
            cfg.model = m ? *m : ctlsim::genericModel(id);
        }
        cfg.model.id = id;
    }
    if (cfg.model.id <= 0)
        usageError(QStringLiteral("model %1 needs --id").arg(cfg.model.name));
    cfg.slave = intOption(p, QStringLiteral("slave"), 1, 254);
    cfg.lineSpeed = intOption(p, QStringLiteral("line-speed"), 0, 4000000);
    cfg.bootSoftware = p.isSet(QStringLiteral("boot-software"));
    cfg.firmwareVersion = intOption(p, QStringLiteral("firmware"), 0, 65535);
    cfg.bootVersion = intOption(p, QStringLiteral("boot-version"), 0, 65535);
    const QStringList prot = p.value(QStringLiteral("protocols")).split(QLatin1Char(','));
    if (prot.size() != 3)
        usageError(QStringLiteral("--protocols wants three numbers"));
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        cfg.protocols[i] = toInt(prot[i], &ok);
        if (!ok)
            usageError(QStringLiteral("--protocols wants three numbers"));
    }
    cfg.deviceInfo = intOption(p, QStringLiteral("device-info"), 0, 65535);
    cfg.fastCable = p.isSet(QStringLiteral("fast-cable"));
    cfg.expansion = p.isSet(QStringLiteral("expansion"));
    cfg.programName = p.value(QStringLiteral("program-name"));
    const int inputBits = intOption(p, QStringLiteral("analog-inputs"), 10, 16);
    if (inputBits != 10 && inputBits != 16)
        usageError(QStringLiteral("--analog-inputs wants 10 or 16"));
    if (inputBits == 10 && !ctlsim::hasInputVariants(cfg.model.name))
        usageError(QStringLiteral("model %1 has no 10-bit analog inputs").arg(cfg.model.name));
    cfg.analogInputs = inputBits == 10 ? ctlsim::AnalogInputs::Bits10 : ctlsim::AnalogInputs::Bits16;
    const QString pace = p.value(QStringLiteral("pace"));
    if (pace == QLatin1String("off"))
        cfg.paceBaud = 0;
    else if (pace == QLatin1String("port"))
        cfg.paceBaud = -1;
    else
        cfg.paceBaud = intOption(p, QStringLiteral("pace"), 50, 4000000);
    cfg.memoryFile = p.value(QStringLiteral("memory"));
    for (const QString& s : p.values(QStringLiteral("set")))
        cfg.presets.push_back(pairOption(s, QStringLiteral("set")));
    cfg.accessCode = smrx::calibrationAccessCode();
    ctlsim::Faults& f = cfg.faults;
    if (p.isSet(QStringLiteral("silence")))
        f.silence = intOption(p, QStringLiteral("silence"), -1, 1000000);
    if (p.isSet(QStringLiteral("corrupt-crc")))
        f.corruptCrc = intOption(p, QStringLiteral("corrupt-crc"), -1, 1000000);
    if (p.isSet(QStringLiteral("wrong-slave")))
        f.wrongSlave = intOption(p, QStringLiteral("wrong-slave"), -1, 1000000);
    if (p.isSet(QStringLiteral("wrong-function")))
        f.wrongFunction = intOption(p, QStringLiteral("wrong-function"), -1, 1000000);
    if (p.isSet(QStringLiteral("short-replies")))
        f.shortReplies = intOption(p, QStringLiteral("short-replies"), -1, 1000000);
    if (p.isSet(QStringLiteral("long-replies")))
        f.longReplies = intOption(p, QStringLiteral("long-replies"), -1, 1000000);
    if (p.isSet(QStringLiteral("exception"))) {
        const QStringList parts = p.value(QStringLiteral("exception")).split(QLatin1Char(':'));
        bool ok1 = false, ok2 = true;
        const int code = toInt(parts[0], &ok1);
        const int n = parts.size() > 1 ? toInt(parts[1], &ok2) : -1;
        if (!ok1 || !ok2 || code < 1 || code > 255 || parts.size() > 2)
            usageError(QStringLiteral("--exception wants code[:count]"));
        f.exceptionCode = static_cast<uint8_t>(code);
        f.exceptionCount = n;
    }
    for (const QString& s : p.values(QStringLiteral("register-exception"))) {
        const auto [reg, code] = pairOption(s, QStringLiteral("register-exception"));
        if (code < 1 || code > 255)
            usageError(QStringLiteral("--register-exception wants a code from 1 to 255"));
        f.registerExceptions[reg] = static_cast<uint8_t>(code);
    }
    if (p.isSet(QStringLiteral("ignore-sync")))
        f.ignoreSync = intOption(p, QStringLiteral("ignore-sync"), -1, 1000000);
    if (p.isSet(QStringLiteral("odd-sync")))
        f.oddSyncAnswers = intOption(p, QStringLiteral("odd-sync"), -1, 1000000);
    {
        const QByteArray hex = p.value(QStringLiteral("odd-sync-answer")).toLatin1();
        const QByteArray bytes = QByteArray::fromHex(hex);
        if (bytes.isEmpty() || bytes.toHex().compare(hex.toLower()) != 0)
            usageError(QStringLiteral("--odd-sync-answer wants bytes in hexadecimal, e.g. 0000 or 7F"));
        f.oddSyncAnswer = bytes;
    }
    if (p.isSet(QStringLiteral("ignore-erase")))
        f.ignoreErase = intOption(p, QStringLiteral("ignore-erase"), -1, 1000000);
    f.refuseErase = p.isSet(QStringLiteral("refuse-erase"));
    if (p.isSet(QStringLiteral("bad-length-echo")))
        f.badLengthEchoes = intOption(p, QStringLiteral("bad-length-echo"), -1, 1000000);
    f.refuseKernel = p.isSet(QStringLiteral("refuse-kernel"));
    if (p.isSet(QStringLiteral("withhold-acks")))
        f.withholdAcks = intOption(p, QStringLiteral("withhold-acks"), -1, 1000000);
    if (p.isSet(QStringLiteral("late-acks")))
        f.lateAcks = intOption(p, QStringLiteral("late-acks"), -1, 1000000);
    f.lateAckMs = intOption(p, QStringLiteral("late-ack-ms"), 0, 60000);
    if (p.isSet(QStringLiteral("refuse-frame")))
        f.refuseFrameNumber = intOption(p, QStringLiteral("refuse-frame"), 0, 1000000);
    cfg.bootIdleRestartMs = intOption(p, QStringLiteral("boot-idle-restart"), 100, 600000);

    // Signals are taken from a descriptor so that the simulator thread never sees them.
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &mask, nullptr);
    const int sigFd = signalfd(-1, &mask, SFD_CLOEXEC);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() == 1)
        return 0; // the parent is already gone

    ctlsim::Simulator sim(cfg);
    QString error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "ctlsim: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("PTY %s\n", qPrintable(sim.slavePath()));
    std::fflush(stdout);

    struct stat st {};
    const bool watchStdin = fstat(0, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
    QByteArray line;
    bool running = true;
    while (running) {
        pollfd fds[2] = {{sigFd, POLLIN, 0}, {watchStdin ? 0 : -1, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
            continue;
        if (fds[0].revents & POLLIN)
            break;
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char buf[256];
            const ssize_t n = read(0, buf, sizeof buf);
            if (n <= 0)
                break;
            line.append(buf, n);
            qsizetype nl;
            while ((nl = line.indexOf('\n')) >= 0) {
                const QStringList words = QString::fromLatin1(line.left(nl)).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
                line.remove(0, nl + 1);
                bool ok1 = false, ok2 = false;
                if (words.size() == 2 && words[0] == QLatin1String("get")) {
                    const int r = toInt(words[1], &ok1);
                    if (ok1 && r >= 0 && r <= 65535)
                        std::printf("%d %u\n", r, sim.reg(r));
                    else
                        std::printf("error: get REG\n");
                } else if (words.size() == 3 && words[0] == QLatin1String("set")) {
                    const int r = toInt(words[1], &ok1);
                    const int v = toInt(words[2], &ok2);
                    if (ok1 && ok2 && r >= 0 && r <= 65535) {
                        sim.setReg(r, static_cast<uint16_t>(v));
                        std::printf("ok\n");
                    } else {
                        std::printf("error: set REG VALUE\n");
                    }
                } else if (words.size() == 1 && words[0] == QLatin1String("stats")) {
                    const ctlsim::Stats s = sim.stats();
                    std::printf("requests %d replies %d broadcasts %d frames %d refused %d\n", s.requests, s.replies,
                                s.broadcasts, s.framesAccepted, s.framesRefused);
                } else if (words.size() == 1 && words[0] == QLatin1String("flush")) {
                    sim.flushMemory();
                    std::printf("ok\n");
                } else if (words.size() == 1 && words[0] == QLatin1String("quit")) {
                    running = false;
                } else if (!words.isEmpty()) {
                    std::printf("error: unknown command\n");
                }
                std::fflush(stdout);
            }
        }
    }
    sim.stop();
    return 0;
}
