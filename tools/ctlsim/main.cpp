// ctlsim: a controller on a pseudo-terminal, for tests and for development without hardware.
// Prints "PTY <path>" once it answers; stops on SIGTERM, SIGINT, when its standard input (a pipe,
// or the terminal it runs in: Ctrl-D) closes, or when its parent dies. Commands on standard
// input, one a line (README.md):
//   get REG | set REG VALUE | stats | flush | log | log clear | fault none | fault NAME [VALUE]
//   | ramp REG FROM TO STEP MS | quit
#include "platform/smrx/accesscodes.h"
#include "tools/ctlsim/commands.h"
#include "tools/ctlsim/simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Base 0 follows the C prefixes, so "0x10" reads as 16 and "010" as octal 8; surrounding spaces
// are trimmed first.
int toInt(const QString& text, bool* ok)
{
    return text.trimmed().toInt(ok, 0);
}

// Exit status 2 marks a bad command line, apart from the 1 of a simulator that fails to start.
[[noreturn]] void usageError(const QString& message)
{
    std::fprintf(stderr, "ctlsim: %s\n", qPrintable(message));
    std::exit(2);
}

// Callers use this only for options that carry a default or were checked as set; a value that is
// no number or lies outside min..max, as --slave 0 against 1..254, ends the program.
int intOption(const QCommandLineParser& p, const QString& name, int min, int max)
{
    bool ok = false;
    const int v = toInt(p.value(name), &ok);
    if (!ok || v < min || v > max)
        usageError(QStringLiteral("--%1 wants a number from %2 to %3").arg(name).arg(min).arg(max));
    return v;
}

// Takes exactly one '=': "0x10=5" gives {16, 5}, while "1=2=3" or "7" fail. Only the register is
// range-checked; the simulator later cuts the value to 16 bits.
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

// Turns the command line into a Config, starts the simulator with its pseudo-terminal, then waits
// on signals and standard input until a stop, and stops the simulator before leaving.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Controller simulator on a pseudo-terminal"));
    p.addHelpOption();
    QList<QCommandLineOption> options = {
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
        {QStringLiteral("boot-idle-restart"), QStringLiteral("Silence in ms after a transfer, or time fallen silent, that restarts the controller."), QStringLiteral("ms"), QStringLiteral("2500")},
        {QStringLiteral("clock-ticks"), QStringLiteral("The clock registers run on once a second from the values last written.")},
        {QStringLiteral("neighbour"), QStringLiteral("Another controller on the same line (repeatable); 255 then reaches the one selected by register 9."), QStringLiteral("model:slave")},
    };
    // Fault options come from the table the fault command also uses, so both accept the same
    // names; a null valueName makes a switch.
    for (const ctlsim::FaultOption& f : ctlsim::faultOptions()) {
        if (f.valueName)
            options.append({QLatin1String(f.name), QLatin1String(f.description), QLatin1String(f.valueName)});
        else
            options.append({QLatin1String(f.name), QLatin1String(f.description)});
    }
    p.addOptions(options);
    // process answers --help and rejects unknown options by exiting, before any of the checks
    // below run.
    p.process(app);

    ctlsim::Config cfg;
    if (p.isSet(QStringLiteral("model"))) {
        const ctlsim::ModelInfo* m = ctlsim::findModel(p.value(QStringLiteral("model")));
        if (!m)
            usageError(QStringLiteral("unknown model %1").arg(p.value(QStringLiteral("model"))));
        cfg.model = *m;
    }
    // With --model, --id only replaces the identifier; alone it picks the table entry with that
    // identifier, or a generic model named after the number.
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
    // 0 is the broadcast address and 255 the shared one, both heard by the simulator besides this
    // address.
    cfg.slave = intOption(p, QStringLiteral("slave"), 1, 254);
    cfg.lineSpeed = intOption(p, QStringLiteral("line-speed"), 0, 4000000);
    cfg.bootSoftware = p.isSet(QStringLiteral("boot-software"));
    cfg.firmwareVersion = intOption(p, QStringLiteral("firmware"), 0, 65535);
    cfg.bootVersion = intOption(p, QStringLiteral("boot-version"), 0, 65535);
    // Exactly three comma-separated numbers, each in any base toInt takes; no range is checked.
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
    // The range admits 11..15 too; the next check keeps only 10 and 16, and 10 only for models
    // with input variants.
    const int inputBits = intOption(p, QStringLiteral("analog-inputs"), 10, 16);
    if (inputBits != 10 && inputBits != 16)
        usageError(QStringLiteral("--analog-inputs wants 10 or 16"));
    if (inputBits == 10 && !ctlsim::hasInputVariants(cfg.model.name))
        usageError(QStringLiteral("model %1 has no 10-bit analog inputs").arg(cfg.model.name));
    cfg.analogInputs = inputBits == 10 ? ctlsim::AnalogInputs::Bits10 : ctlsim::AnalogInputs::Bits16;
    // 0 leaves bytes unpaced, -1 follows whatever speed the port's far end sets, and anything else
    // must be a fixed rate, parsed from this same value by intOption, e.g. "9600".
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
    for (const ctlsim::FaultOption& f : ctlsim::faultOptions()) {
        const QString name = QLatin1String(f.name);
        if (!p.isSet(name))
            continue;
        // A switch is applied once with an empty value; a valued fault runs once per occurrence,
        // in the order given on the command line.
        const QStringList values = f.valueName ? p.values(name) : QStringList{QString()};
        for (const QString& value : values) {
            QString error;
            if (!ctlsim::applyFaultOption(cfg.faults, name, value, &error))
                usageError(QStringLiteral("--") + error);
        }
    }
    cfg.bootIdleRestartMs = intOption(p, QStringLiteral("boot-idle-restart"), 100, 600000);
    cfg.clockTicks = p.isSet(QStringLiteral("clock-ticks"));
    // Each "MODEL:SLAVE" becomes a Config with that model and address plus this line's speed and
    // access code, other settings at their defaults; "MT560:3:4" fails, as section 1 onward reads
    // "3:4".
    for (const QString& n : p.values(QStringLiteral("neighbour"))) {
        const ctlsim::ModelInfo* m = ctlsim::findModel(n.section(QLatin1Char(':'), 0, 0));
        bool ok = false;
        const int slave = toInt(n.section(QLatin1Char(':'), 1), &ok);
        if (!m || !ok || slave < 1 || slave > 254 || slave == cfg.slave)
            usageError(QStringLiteral("--neighbour wants a known model and a free slave address 1..254, e.g. MT560:3"));
        ctlsim::Config other;
        other.model = *m;
        other.slave = slave;
        other.lineSpeed = cfg.lineSpeed;
        other.accessCode = cfg.accessCode;
        cfg.neighbours.push_back(other);
    }

    // Signals are taken from a descriptor so that the simulator thread never sees them.
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGHUP);
    // Blocked before sim.start creates its thread, which inherits this mask; SIGHUP is included so
    // a closed terminal also ends the program.
    pthread_sigmask(SIG_BLOCK, &mask, nullptr);
    const int sigFd = signalfd(-1, &mask, SFD_CLOEXEC);
    // A parent's death then sends SIGTERM through sigFd; the check below covers a parent already
    // gone before this call, the process then reparented to init.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() == 1)
        return 0; // the parent is already gone

    ctlsim::Simulator sim(cfg);
    QString error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "ctlsim: %s\n", qPrintable(error));
        return 1;
    }
    // Printed only once the terminal exists, and flushed, since stdout to a pipe is fully buffered
    // and the reader waits for this line.
    std::printf("PTY %s\n", qPrintable(sim.slavePath()));
    std::fflush(stdout);

    struct stat st {};
    // Standard input from a regular file or /dev/null is neither piped nor a terminal: it is never
    // read, and the loop waits for signals alone.
    const bool piped = fstat(0, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
    // A user types the commands into the terminal ctlsim runs in. That terminal is read only while
    // ctlsim is its foreground job: started with "&" or sent to the background, a read would stop
    // it (SIGTTIN) and with it the controller. Ignored, a read that races a change of job fails
    // instead of stopping it.
    const bool terminal = !piped && isatty(0);
    if (terminal)
        std::signal(SIGTTIN, SIG_IGN);
    constexpr int kJobCheckMs = 300; // how soon a job brought back with fg reads its commands
    QByteArray line;
    bool running = true;
    while (running) {
        // A terminal is read only while this process group holds its foreground; otherwise fd -1
        // makes poll skip it, and the 300 ms timeout looks again.
        const bool readStdin = piped || (terminal && tcgetpgrp(0) == getpgrp());
        pollfd fds[2] = {{sigFd, POLLIN, 0}, {readStdin ? 0 : -1, POLLIN, 0}};
        if (poll(fds, 2, terminal ? kJobCheckMs : -1) < 0)
            continue;
        if (fds[0].revents & POLLIN)
            break;
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char buf[256];
            const ssize_t n = read(0, buf, sizeof buf);
            if (n < 0 && terminal && (errno == EIO || errno == EINTR || errno == EAGAIN))
                continue; // sent to the background meanwhile: looked at again
            // 0 is end of input (Ctrl-D or a closed pipe); any other error also ends the program.
            if (n <= 0)
                break;
            // Bytes gather until a newline; a last line without one is dropped at end of input.
            line.append(buf, n);
            qsizetype nl;
            while ((nl = line.indexOf('\n')) >= 0) {
                const QString command = QString::fromLatin1(line.left(nl));
                line.remove(0, nl + 1);
                bool quit = false;
                // Lines already read after "quit" still run before the loop ends, as running is
                // only checked once the buffer holds no whole line.
                for (const QString& out : ctlsim::runCommand(sim, command, &quit))
                    std::printf("%s\n", qPrintable(out));
                if (quit)
                    running = false;
                std::fflush(stdout);
            }
        }
    }
    // stop joins the simulator thread, closes an open transfer and waits for the memory files to
    // be written.
    sim.stop();
    return 0;
}
