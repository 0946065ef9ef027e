// The build step: the toolchain of the model's compiler type, the images with their headers and
// the copies for the downloaders, the map scan and the build state.
#include "compiler/b_compiler.h"
#include "compiler/image_files.h"

#include "core/build_inputs.h"
#include "core/c_file.h"
#include "core/model_state.h"
#include "core/state.h"
#include "core/texts.h"
#include "platform/dialogs/dialogs.h"
#include "platform/shell/moduloapi.h"
#include "platform/shell/paths.h"
#include "platform/vb/cp1252.h"
#include "platform/vb/err.h"
#include "platform/vb/record.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <algorithm>

namespace B_Compiler {
namespace {

using core::model;
using core::project;
using core::settings;
using Variabili_A::LangText;

// Our own texts of the build.
constexpr int kTextNoMap = 2005;
// Numbers 2005 to 2022 are the build's own texts, read through LangText; causeOf shows the text of
// any error number between 2001 and 2099 together with that error's description.
constexpr int kTextBuildRunning = 2006;
constexpr int kTextToolFailed = 2007;
constexpr int kTextGenerateFailed = 2008;
constexpr int kTextFileFailed = 2010;
constexpr int kTextCompileStopped = 2022;

// Exit code of a tool that cannot work at all (a program, file or option is missing).
constexpr int32_t kToolCannotWork = 2;

// Every line break in the messages and the batch file is CR LF; reportFailure replaces each one
// with a blank so that the log entry stays on one line.
const QString kCrLf = QStringLiteral("\r\n");
const QString kRoot = QStringLiteral("c:\\Ladrix40");

// The path in Windows form, because the tools receive their arguments in this form; for example,
// PlcType "MT640" and name "link.xcl" give c:\Ladrix40\Vostek\MT640\link.xcl.
QString winModelFile(const QString& name)
{
    return kRoot + QStringLiteral("\\Vostek\\") + settings().PlcType + QLatin1Char('\\') + name;
}

// The same path run through shell::resolvePath, for the Qt file calls made by this program itself.
QString modelFile(const QString& name)
{
    return shell::resolvePath(winModelFile(name));
}

QString commFile(const QString& name)
{
    return shell::resolvePath(kRoot + QStringLiteral("\\Vostek\\Comm\\") + name);
}

QString exe32File(const QString& name)
{
    return shell::resolvePath(QStringLiteral("c:\\ladrix40\\vostek\\exe32\\") + name);
}

// A file that does not exist counts as removed; only a file that exists and cannot be deleted
// raises ErrPathFileAccess, which ends the build through Build's catch.
void removeFile(const QString& path)
{
    if (QFile::exists(path) && !QFile::remove(path))
        vb::raise(vb::ErrPathFileAccess, path, QStringLiteral("cannot be deleted"));
}

// The whole source is read first and then written with writeFileAtomically, so a copy is replaced
// as a whole.
void copyFile(const QString& from, const QString& to)
{
    vb::writeFileAtomically(to, vb::readWholeFile(from));
}

// The value -1 stands for "no regular file", so callers can tell a missing output (below 0) from
// an empty one (0).
qint64 fileLength(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.size() : -1;
}

// The status panel and the other window parts.
CompilerUi& ui()
{
    return compilerUi();
}

// The busy pointer is shown for the lifetime of the object, so it is also taken down when a tool
// error unwinds the build.
class BusyPointer {
public:
    BusyPointer() { ui().setBusyPointer(true); }
    ~BusyPointer() { ui().setBusyPointer(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

// BuildRunning counts nested runs: CompileCommand and the Build it calls each hold one guard. Only
// the step from 0 to 1 and the step back to 0 reach setBuildRunning, so the commands are disabled
// and enabled once per command. The counter also drops when an exception unwinds.
class RunningGuard {
public:
    RunningGuard()
    {
        if (state().BuildRunning++ == 0)
            ui().setBuildRunning(true);
    }
    ~RunningGuard()
    {
        if (--state().BuildRunning == 0)
            ui().setBuildRunning(false);
    }
    RunningGuard(const RunningGuard&) = delete;
    RunningGuard& operator=(const RunningGuard&) = delete;
};

// What went wrong, for the failure message and the log.
QString causeOf(const vb::Error& e)
{
    // For any other number the message names the file or tool from the error's source and appends
    // the description when there is one, for example "Firmware.bin: cannot be deleted (75)".
    if (e.number() > 2000 && e.number() < 2100)
        return LangText(int16_t(e.number())) + kCrLf + e.description();
    QString where = e.source();
    if (!e.description().isEmpty())
        where += QStringLiteral(": ") + e.description();
    return LangText(kTextFileFailed) + kCrLf + where + QStringLiteral(" (%1)").arg(e.number());
}

// The failure path: the build is not built, the user and the log learn why.
void reportFailure(const QString& cause)
{
    // Every failure leaves the project NotBuilt before the message box is shown, so CompileCommand
    // sees the failure even when the user only closes the box.
    project().BuildState = core::NotBuilt;
    C_File::LogLine(QStringLiteral("Build failed: ") + QString(cause).replace(kCrLf, QStringLiteral(" ")));
    dialogs::current().MsgBox(LangText(31) + kCrLf + cause, dialogs::vbOKOnly, LangText(2));
}

// Runs one tool and waits for it; a tool that cannot work ends the build.
void runTool(const QString& program, const QStringList& arguments, bool hidden = false)
{
    // When hidden is true the call uses ShellWaitHidden, otherwise ShellWaitEvents; both are
    // passed vbHide.
    const ModuloAPI::CommandLine command{program, arguments};
    const int32_t code = hidden ? ModuloAPI::ShellWaitHidden(command, ModuloAPI::vbHide)
                                : ModuloAPI::ShellWaitEvents(command, ModuloAPI::vbHide);
    // Only exit code 2 stops the build here. Any other code, including other failures, lets the
    // build go on, and the map scan in CheckBuildErrors decides whether the result is usable.
    if (code == kToolCannotWork)
        vb::raise(kTextToolFailed, QStringLiteral("Build"), QStringLiteral("%1 (exit code %2)").arg(command.text()).arg(code));
}

QString toolPath(const char* tool)
{
    return kRoot + QStringLiteral("\\Vostek\\EXE\\") + QLatin1String(tool) + QStringLiteral(".exe");
}

void runDosBox(const QString& batch)
{
    // DosBox runs the model's batch file from C:\<PlcType>, so the batch file must already be in
    // the model folder.
    runTool(kRoot + QStringLiteral("\\Vostek\\EXE\\DosBox.exe"),
            {QStringLiteral("-conf"), QStringLiteral("C:\\Ladrix40\\Vostek\\EXE\\dosbox.conf"), QStringLiteral("-c"),
             QStringLiteral("C:\\") + settings().PlcType + QLatin1Char('\\') + batch, QStringLiteral("-noconsole")},
            true);
}

// icch83 on one source of the model folder, its messages into listing when given.
void compileSource(const QString& source, const QString& commandFile, const QString& listing)
{
    // When a listing is given, ">" and the listing path are appended as two more arguments.
    // CheckBuildErrors later reads UserErr.txt from this listing.
    QStringList args{winModelFile(source), QStringLiteral("-f"), winModelFile(commandFile)};
    if (!listing.isEmpty())
        args << QStringLiteral(">") << winModelFile(listing);
    runTool(toolPath("icch83"), args);
}

void convert(const QString& image, const QString& start, const QString& end)
{
    // hexbin2 turns the linked PLC.a20 into the binary image for the address range between start
    // and end.
    runTool(toolPath("hexbin2"), {winModelFile(QStringLiteral("PLC.a20")), winModelFile(image), QStringLiteral("M"), start, end,
                                  QStringLiteral("2")});
}

// The link left an image to convert. Without one the converters could only fail; the map says
// why there is none.
bool linked()
{
    // Without PLC.a20 no conversion runs, and Ladder.bin stays deleted, so both later checks of
    // Ladder.bin see a missing file.
    return QFileInfo::exists(modelFile(QStringLiteral("PLC.a20")));
}

void convertImages(bool layout32)
{
    // The 32 KB layout (no Link64.xcl) places the program from 18000 and the firmware up to 17FFF;
    // the other layout places them from 10000 and up to FFFF. FirmLadd.bin covers the same range
    // in both layouts.
    convert(QStringLiteral("Ladder.bin"), layout32 ? QStringLiteral("18000") : QStringLiteral("10000"), QStringLiteral("1FFFF"));
    convert(QStringLiteral("Firmware.bin"), QStringLiteral("1000"), layout32 ? QStringLiteral("17FFF") : QStringLiteral("FFFF"));
    convert(QStringLiteral("FirmLadd.bin"), QStringLiteral("1000"), QStringLiteral("1FFFF"));
}

// The protocol libraries of the chosen serial protocols, copied inside the installation only.
void copyProtocolLibraries()
{
    const QString root = QDir::cleanPath(shell::installRoot());
    // Each source and each destination is checked after cleanPath and resolvePath, and must begin
    // with the installation root followed by "/". A path that climbs out through ".." or names the
    // root itself raises ErrBadFileName before anything is copied.
    auto inside = [&](const QString& relative) {
        const QString path = QDir::cleanPath(shell::resolvePath(kRoot + relative));
        if (!path.startsWith(root + QLatin1Char('/')))
            vb::raise(vb::ErrBadFileName, QStringLiteral("Protocol library"),
                      kRoot + relative + QStringLiteral(" lies outside the installation folder"));
        return path;
    };
    const core::ModelState& m = model();
    // Three serial ports are handled; a port with an empty library name is skipped, and its
    // destination is not checked.
    for (size_t port = 0; port < 3; ++port) {
        if (m.ProtocolLibSer[port].isEmpty())
            continue;
        const QString from = inside(m.ProtocolLibSer[port]);
        const QString to = inside(m.ProtocolDestSer[port]);
        copyFile(from, to);
    }
}

// The outputs an earlier run left, so that nothing of it is read as this run's.
void deleteEarlierOutputs()
{
    // Every *.map file is deleted along with the named outputs, because CheckBuildErrors reads the
    // first map it finds. If an older map were left, its verdict would stand for this run.
    for (const char* name : {"ladder.bin", "ladder.r20", "plc.a20"})
        removeFile(modelFile(QLatin1String(name)));
    const QDir folder(modelFile(QString()));
    for (const QString& map : folder.entryList({QStringLiteral("*.map")}, QDir::Files))
        removeFile(folder.filePath(map));
}

// The sources of the memory image, read and checked before any image is written, so that a
// build that cannot make it writes nothing. Without a program or firmware image there is none
// to make (the map scan tells why).
struct MemorySources {
    // When make is false there is nothing to make, and writeMemoryImage deletes any earlier memory
    // image instead.
    bool make = false;
    QByteArray kernel, logic;
    bool withLogic = false;
};

MemorySources checkMemorySources(const ImageFiles::FlashLayout& layout, bool withLogic)
{
    MemorySources m;
    const QString firmware = modelFile(QStringLiteral("Firmware.bin"));
    const qint64 firmwareLength = fileLength(firmware);
    // Both Ladder.bin and Firmware.bin must exist and hold at least one byte. If either is missing
    // or empty, the kernel and logic files are not even read.
    m.make = fileLength(modelFile(QStringLiteral("Ladder.bin"))) > 0 && firmwareLength > 0;
    if (!m.make)
        return m;
    m.kernel = vb::readWholeFile(modelFile(QStringLiteral("kernepro.bin")));
    if (withLogic)
        m.logic = vb::readWholeFile(modelFile(QStringLiteral("Fpga.bit")));
    m.withLogic = withLogic;
    // The layout's own checks, on stand-ins of the program and firmware of the right sizes.
    ImageFiles::FlashImageLayout(m.kernel, QByteArray(firmwareLength, '\0'), QByteArray(1, '\0'), layout,
                                 withLogic ? &m.logic : nullptr);
    return m;
}

// MemoFirmLadd.bin and its copy Prg3.bin, written whole; without one to make an earlier one
// is deleted (it would not belong to this run).
void writeMemoryImage(const ImageFiles::FlashLayout& layout, const MemorySources& sources)
{
    const QString memo = modelFile(QStringLiteral("MemoFirmLadd.bin"));
    // Without sources, MemoFirmLadd.bin and Prg3.bin are both deleted, so no downloader finds an
    // image from an earlier run.
    if (!sources.make) {
        removeFile(memo);
        removeFile(commFile(QStringLiteral("Prg3.bin")));
        return;
    }
    // Firmware.bin and Ladder.bin are read again here, after the caller's checksum steps, so the
    // image holds them as those steps left them.
    const QByteArray image = ImageFiles::FlashImageLayout(sources.kernel, vb::readWholeFile(modelFile(QStringLiteral("Firmware.bin"))),
                                                          vb::readWholeFile(modelFile(QStringLiteral("Ladder.bin"))), layout,
                                                          sources.withLogic ? &sources.logic : nullptr);
    vb::writeFileAtomically(memo, image);
    vb::writeFileAtomically(commFile(QStringLiteral("Prg3.bin")), image);
}

// An OLE date of a file time, as MessagesFileDate keeps it.
double oleDate(const QDateTime& when)
{
    // Milliseconds are turned into days and moved to the OLE day count. For example, 43200000 ms
    // after the Unix epoch gives 0.5 + 25569 = 25569.5.
    return double(when.toMSecsSinceEpoch()) / 86400000.0 + 25569.0;
}

// Lines of a tool's text file as the line reader gives them (CR LF, CR or LF end a line). The
// cross tools write their messages in the locale's encoding; a line that is not valid in it
// comes from a file of the code page (a user C file's #error text) and is read in that.
QStringList textLines(const QByteArray& bytes)
{
    // The decoder is stateless and is reset for every line, so one bad line cannot affect how the
    // next line is decoded.
    QStringDecoder locale(QStringDecoder::System, QStringDecoder::Flag::Stateless);
    const auto decoded = [&](qsizetype from, qsizetype to) {
        const QByteArrayView line(bytes.constData() + from, to - from);
        locale.resetState();
        QString text = locale.decode(line);
        return locale.hasError() ? vb::fromCp1252(line.data(), line.size()) : text;
    };
    QStringList lines;
    qsizetype from = 0;
    // For example, "a\r\nb\rc\n" gives "a", "b" and "c": CR LF counts as one break. A last line
    // without a break is still added, and an empty input gives no lines.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        lines << decoded(from, i);
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        from = i + 1;
    }
    if (from < bytes.size())
        lines << decoded(from, bytes.size());
    return lines;
}

bool isErrorLine(const QString& line)
{
    // Error lines are found by "Error[" in any case, both in the map and in the listing.
    return line.contains(QLatin1String("Error["), Qt::CaseInsensitive);
}

QString resultLine(qint64 size, int32_t nodes)
{
    const core::ModelState& m = model();
    // The size as a share of FlashSize. For example, 32768 bytes of a 131072-byte flash gives
    // 25.0%. Build has already refused a FlashSize of 0 or less before this division.
    const double share = double(size) / (double(m.FlashSize) / 100.0);
    return LangText(33) + QLatin1Char(' ') + LangText(66) + QString::number(size) + LangText(67) + QStringLiteral(" = ")
        + QLocale::system().toString(share, 'f', 1) + QStringLiteral("%     ") + LangText(792) + QLatin1Char(' ')
        + QString::number(nodes) + QStringLiteral(" / ") + QString::number(m.MaxNodes);
}

void failCheck(int text)
{
    // A failed check beeps, shows the text and leaves the project NotBuilt, which undoes the Built
    // that Build has just set.
    dialogs::current().Beep();
    dialogs::current().MsgBox(LangText(int16_t(text)), dialogs::vbOKOnly, LangText(2));
    project().BuildState = core::NotBuilt;
}

} // namespace

bool RefuseWhileBuilding()
{
    if (state().BuildRunning == 0)
        return false;
    dialogs::current().MsgBox(LangText(kTextBuildRunning), dialogs::vbOKOnly | dialogs::vbExclamation, LangText(2));
    return true;
}

void BuildH8S2134()
{
    copyProtocolLibraries();
    deleteEarlierOutputs();
    // NoLink64 is stored in the shared state before the layout is chosen, so later readers see the
    // layout of the last H8-2134 build.
    state().NoLink64 = !QFileInfo::exists(modelFile(QStringLiteral("Link64.xcl")));
    const bool layout32 = state().NoLink64;
    BusyPointer busy;

    if (core::app().NeedsDosBox) {
        runDosBox(QStringLiteral("compile.bat"));
    } else {
        compileSource(QStringLiteral("Ladder.c"), QStringLiteral("ladder.xcl"), QStringLiteral("laddErr.txt"));
        compileSource(QStringLiteral("Call.c"), QStringLiteral("call.xcl"), QString());
        compileSource(QStringLiteral("User.c"), QStringLiteral("user.xcl"), QStringLiteral("UserErr.txt"));
        // The 32 KB layout links with link.xcl and the other layout with link64.xcl.
        runTool(toolPath("xlink"), {QStringLiteral("-f"), winModelFile(layout32 ? QStringLiteral("link.xcl") : QStringLiteral("link64.xcl"))});
        if (linked())
            convertImages(layout32);
    }

    const ImageFiles::FlashLayout layout = layout32 ? ImageFiles::kLayout32 : ImageFiles::kLayout64;
    // The memory sources are checked before any checksum step or copy, so a layout error raises
    // while the downloader copies are still untouched.
    const MemorySources sources = checkMemorySources(layout, false);
    const QString ladder = modelFile(QStringLiteral("Ladder.bin"));
    // Ladder.bin and Firmware.bin each go through CalcolaCheckFileBin before being copied, so
    // Prg1.bin and Prg0.bin get the files as that call leaves them.
    ImageFiles::CalcolaCheckFileBin(ladder, ImageFiles::WholeFile);
    copyFile(ladder, commFile(QStringLiteral("Prg1.bin")));
    const QString firmware = modelFile(QStringLiteral("Firmware.bin"));
    ImageFiles::CalcolaCheckFileBin(firmware, ImageFiles::WholeFile);
    copyFile(firmware, commFile(QStringLiteral("Prg0.bin")));
    // Without a program image the map scan says why; an earlier FirmLadd.bin is not missed then.
    const QString firmLadd = modelFile(QStringLiteral("FirmLadd.bin"));
    // When Ladder.bin is missing and no FirmLadd.bin exists either, the copy is skipped, and the
    // map scan reports the cause instead of a copy error.
    if (fileLength(ladder) > 0 || QFileInfo::exists(firmLadd))
        copyFile(firmLadd, commFile(QStringLiteral("Prg2.bin")));
    writeMemoryImage(layout, sources);
}

bool BuildH8S2148()
{
    copyProtocolLibraries();
    deleteEarlierOutputs();
    BusyPointer busy;
    const bool dosBox = core::app().NeedsDosBox;
    const QString plcType = settings().PlcType;

    if (dosBox) {
        runDosBox(QStringLiteral("compile.bat"));
    } else {
        compileSource(QStringLiteral("Ladder.c"), QStringLiteral("ladder.xcl"), QStringLiteral("laddErr.txt"));
        for (int n = 1; n <= 3; ++n)
            compileSource(QStringLiteral("Ladder%1.c").arg(n), QStringLiteral("ladder%1.xcl").arg(n), QStringLiteral("ladd%1Err.txt").arg(n));
        compileSource(QStringLiteral("Call.c"), QStringLiteral("call.xcl"), QString());
        compileSource(QStringLiteral("User.c"), QStringLiteral("user.xcl"), QStringLiteral("UserErr.txt"));
        runTool(toolPath("xlink"), {QStringLiteral("-f"), winModelFile(QStringLiteral("link.xcl"))});
        if (linked()) {
            // The program image starts at 200000. The message table is linked directly after it,
            // so the program length decides where the table begins.
            convert(QStringLiteral("Ladder.bin"), QStringLiteral("200000"), QStringLiteral("2BFFFF"));
            convert(QStringLiteral("Firmware.bin"), QStringLiteral("1000"), QStringLiteral("1FFFF"));
        }
    }

    const QString ladder = modelFile(QStringLiteral("Ladder.bin"));
    const qint64 n = fileLength(ladder);
    // The tools made no program: the map scan shows their errors.
    if (n < 0)
        return true;

    // The message table, assembled again when its source changed or its object is gone.
    const QString source = modelFile(QStringLiteral("messaggi.s20"));
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.isFile())
        vb::raise(vb::ErrFileNotFound, source);
    CompilerState& st = state();
    core::ProjectState& p = project();
    const double sourceDate = oleDate(sourceInfo.lastModified());
    const QString object = exe32File(QStringLiteral("messaggi.r37"));
    // The table is assembled again when the source is newer than the stored date, when another
    // messaggi.s20 was used last time, or when the object is missing. For example, after switching
    // PlcType the source path differs and it is always assembled again.
    if (sourceDate > p.MessagesFileDate || st.MessagesFileSource != source || !QFileInfo::exists(object)) {
        removeFile(object);
        runTool(QStringLiteral("c:\\ladrix40\\vostek\\exe32\\ah8.exe"),
                {QStringLiteral("-r"), QStringLiteral("-v0"), QStringLiteral("c:\\ladrix40\\vostek\\") + plcType + QStringLiteral("\\messaggi.s20"),
                 QStringLiteral("-o"), QStringLiteral("c:\\ladrix40\\vostek\\exe32\\messaggi.r37")});
        // The date and source are kept only when the object came out. Otherwise they are cleared,
        // which forces the next build to assemble again.
        if (QFileInfo::exists(object)) {
            p.MessagesFileDate = sourceDate;
            st.MessagesFileSource = source;
        } else {
            p.MessagesFileDate = 0;
            st.MessagesFileSource.clear();
        }
    }
    // The earlier table outputs are deleted first, so the existence checks below can only pass on
    // files this run wrote.
    removeFile(exe32File(QStringLiteral("messaggi.bin")));
    removeFile(exe32File(QStringLiteral("messaggi.A20")));
    // The table's start address in hexadecimal. For example, a program of n = 0x1234 bytes gives
    // "201234", and the table is linked from there up to 2DFFFF.
    const QString a = QString::number(n + 0x200000, 16).toUpper();
    runTool(QStringLiteral("c:\\ladrix40\\vostek\\exe32\\xlink.exe"),
            {QStringLiteral("c:\\ladrix40\\vostek\\exe32\\messaggi"), QStringLiteral("-ch8"),
             QStringLiteral("-Z(CODE)CODE_LADDER=") + a + QStringLiteral("-2DFFFF"), QStringLiteral("-o"),
             QStringLiteral("c:\\ladrix40\\vostek\\exe32\\messaggi.A20")});
    const bool mt640 = plcType == QLatin1String("MT640");
    const bool mt560 = plcType == QLatin1String("MT560");
    // MT640 converts up to 2DFFFF and MT560 up to 25FFFF. Only these two models produce a message
    // table.
    const QString end = mt640 ? QStringLiteral("2DFFFF") : QStringLiteral("25FFFF");
    if (dosBox) {
        QString line;
        if (mt640)
            line = QStringLiteral("C:\\exe32\\hexbin2 c:\\exe32\\messaggi.A20 c:\\exe32\\messaggi.bin M ") + a + QStringLiteral(" 2DFFFF 2");
        else if (mt560)
            line = QStringLiteral("c:\\exe32\\hexbin2 c:\\exe32\\messaggi.A20 c:\\exe32\\messaggi.bin M ") + a + QStringLiteral(" 25FFFF 2");
        // Under DosBox the conversion runs from a batch file written in the code page. It ends
        // with "exit" so that DosBox returns.
        vb::writeFileAtomically(modelFile(QStringLiteral("Link.bat")), vb::toCp1252(line + kCrLf + QStringLiteral("exit") + kCrLf + kCrLf));
        runDosBox(QStringLiteral("Link.bat"));
    } else if (mt640 || mt560) {
        runTool(QStringLiteral("c:\\ladrix40\\vostek\\exe32\\hexbin2"),
                {QStringLiteral("c:\\ladrix40\\vostek\\exe32\\messaggi.A20"), QStringLiteral("c:\\ladrix40\\vostek\\exe32\\messaggi.bin"),
                 QStringLiteral("M"), a, end, QStringLiteral("2")});
    }

    const QString table = exe32File(QStringLiteral("messaggi.bin"));
    // False means the table did not come out. In that case Ladder.bin is still the bare program
    // and no image or copy of this step has been written.
    if (!(mt640 || mt560) || !QFileInfo::exists(exe32File(QStringLiteral("messaggi.A20"))) || !QFileInfo::exists(object)
        || fileLength(table) <= 0)
        return false;

    // The logic image belongs to the MT560's expansion part only.
    const ImageFiles::FlashLayout layout = mt640 ? ImageFiles::kLayoutMT640 : ImageFiles::kLayoutMT560;
    // The logic image is included only for MT560 when FpgaImageFlag is 1. Fpga.bit must exist on
    // every MT560, because it is copied to Prg5.bin.
    const MemorySources sources = checkMemorySources(layout, mt560 && p.FpgaImageFlag == 1);
    if (mt560 && !QFileInfo::exists(modelFile(QStringLiteral("Fpga.bit"))))
        vb::raise(vb::ErrFileNotFound, modelFile(QStringLiteral("Fpga.bit")));
    // The table and one zero byte are appended to the program, and Ladder.bin is replaced with the
    // result before any checksum step.
    vb::writeFileAtomically(ladder, vb::readWholeFile(ladder) + vb::readWholeFile(table) + QByteArray(1, '\0'));
    if (mt560) {
        // MT560 keeps two program files: Ladder_FF.bin, passed to CalcolaCheckFileBinExt with
        // true, goes to Prg4.bin, and Ladder.bin, passed with false, goes to Prg1.bin.
        const QString filled = modelFile(QStringLiteral("Ladder_FF.bin"));
        copyFile(ladder, filled);
        ImageFiles::CalcolaCheckFileBinExt(filled, true);
        ImageFiles::CalcolaCheckFileBinExt(ladder, false);
        copyFile(ladder, commFile(QStringLiteral("Prg1.bin")));
        copyFile(filled, commFile(QStringLiteral("Prg4.bin")));
        copyFile(modelFile(QStringLiteral("Fpga.bit")), commFile(QStringLiteral("Prg5.bin")));
    } else {
        ImageFiles::CalcolaCheckFileBinExt(ladder, false);
        copyFile(ladder, commFile(QStringLiteral("Prg1.bin")));
    }
    const QString firmware = modelFile(QStringLiteral("Firmware.bin"));
    ImageFiles::CalcolaCheckFileBinPanel(firmware);
    copyFile(firmware, commFile(QStringLiteral("Prg0.bin")));
    // The memory image is made from the files as the checksum steps above left them.
    writeMemoryImage(layout, sources);
    return true;
}

bool CheckBuildErrors()
{
    dialogs::Dialogs& d = dialogs::current();
    const QDir folder(modelFile(QString()));
    // The maps are sorted by name, ignoring case, and only the first one is read. A read error is
    // logged and treated like a missing map.
    QStringList maps = folder.entryList({QStringLiteral("*.map")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    QByteArray mapBytes;
    if (!maps.isEmpty()) {
        try {
            mapBytes = vb::readWholeFile(folder.filePath(maps.front()));
        } catch (const vb::Error& e) {
            C_File::LogLine(QStringLiteral("CheckBuildErrors: ") + e.source() + QLatin1Char(' ') + e.description());
        }
    }
    if (mapBytes.isEmpty()) {
        // Without a map nothing tells whether the link succeeded.
        d.Beep();
        d.MsgBox(LangText(kTextNoMap), dialogs::vbOKOnly, LangText(786));
        ui().setStatusText(LangText(786) + QLatin1Char('.'));
        return false;
    }
    const QStringList lines = textLines(mapBytes);
    // The first error line decides which message is shown: one for errors in the user's C file, or
    // a general one for everything else.
    const auto first = std::find_if(lines.begin(), lines.end(), isErrorLine);
    if (first == lines.end())
        return true;

    d.Beep();
    const QString marker = kRoot + QStringLiteral("\\Vostek\\") + settings().PlcType + QStringLiteral("\\User");
    // The marker is the user file's path inside the model folder, so this branch covers errors
    // that point into User.c.
    if (first->contains(marker, Qt::CaseInsensitive)) {
        QStringList shown;
        QFile userErr(modelFile(QStringLiteral("UserErr.txt")));
        QStringList listing;
        if (userErr.open(QIODevice::ReadOnly))
            listing = textLines(userErr.readAll());
        // The compiler's messages follow its 7 banner lines; the link's lines about the user
        // file follow them (an undefined call shows only there).
        if (listing.size() >= 7)
            shown = listing.mid(7);
        for (const QString& line : lines)
            if (isErrorLine(line) && (listing.size() < 7 || line.contains(marker, Qt::CaseInsensitive)))
                shown << line;
        QString text;
        for (const QString& line : shown)
            text += kCrLf + line;
        d.MsgBox(text, dialogs::vbOKOnly, LangText(786));
        // The editor opens after the message box. If opening it fails, the failure is logged and
        // shown, but the build still counts as failed.
        try {
            ui().showEditor();
        } catch (const vb::Error& e) {
            C_File::LogLine(QStringLiteral("CheckBuildErrors: the editor: ") + e.source() + QLatin1Char(' ') + e.description());
            d.MsgBox(causeOf(e), dialogs::vbOKOnly, LangText(786));
        }
    } else {
        d.MsgBox(LangText(878) + kCrLf + QStringLiteral("- ") + LangText(828) + QLatin1Char(';') + kCrLf + QStringLiteral("- ")
                     + LangText(879) + QLatin1Char('.'),
                 dialogs::vbOKOnly, LangText(786));
    }
    ui().setStatusText(LangText(786) + QLatin1Char('.'));
    return false;
}

void Build()
{
    RunningGuard running;
    // The status panel shows text 785 until one of the endings below replaces it.
    ui().setStatusText(LangText(785));
    const core::ModelState& m = model();
    core::ProjectState& p = project();
    try {
        // Only the H8-2148 and H8-2134 compiler types run a build.
        if (m.CompilerType == QLatin1String("H8-2148")) {
            // A false result from BuildH8S2148 means no message table came out, so the map is not
            // scanned and status text 855 is shown.
            if (!BuildH8S2148()) {
                ui().setStatusText(LangText(855));
                p.BuildState = core::NotBuilt;
                return;
            }
        } else if (m.CompilerType == QLatin1String("H8-2134")) {
            BuildH8S2134();
        } else {
            return;
        }
    } catch (const vb::Error& e) {
        reportFailure(causeOf(e));
        return;
    }

    if (!CheckBuildErrors()) {
        p.BuildState = core::NotBuilt;
        return;
    }
    // Even after a clean map, a missing ladder.bin leaves the project NotBuilt.
    const qint64 size = fileLength(modelFile(QStringLiteral("ladder.bin")));
    if (size < 0) {
        ui().setStatusText(LangText(786));
        p.BuildState = core::NotBuilt;
        return;
    }
    // A FlashSize of 0 or less would break the percentage in resultLine, so it ends the build as a
    // failure.
    if (m.FlashSize <= 0) {
        reportFailure(LangText(kTextFileFailed) + kCrLf + QStringLiteral("FlashSize = %1").arg(m.FlashSize));
        return;
    }
    // O-SEQ programs are measured by the edge bits handed out; every other mode is measured by the
    // node counter from the numbering.
    const int32_t nodes = CompileModeWord() == QLatin1String("O-SEQ") ? state().EdgeBitCount : state().NodesUsed;
    ui().setStatusText(resultLine(size, nodes));
    // Built is set before the limit checks, and each failing check sets NotBuilt again. The checks
    // run in this order: flash size exceeded (text 68), fewer than 20 bytes (text 786), then too
    // many nodes (text 68).
    p.BuildState = core::Built;
    if (size > m.FlashSize)
        failCheck(68);
    else if (size < 20)
        failCheck(786);
    else if (nodes > m.MaxNodes)
        failCheck(68);
}

bool CompileCommand()
{
    RunningGuard running;
    // What the build is made from, taken before anything of it is read.
    const core::BuildInputs inputs = core::currentBuildInputs();
    bool generated = false;
    try {
        // A generate error is reported with text 2008 ahead of its cause, and the project is left
        // NotBuilt, just as a failed build would leave it.
        generated = Compile();
    } catch (const vb::Error& e) {
        reportFailure(LangText(kTextGenerateFailed) + kCrLf + causeOf(e));
        ui().setStatusText(LangText(kTextCompileStopped));
        return false;
    }
    // The status said the compile runs; it has stopped.
    if (!generated) {
        ui().setStatusText(LangText(kTextCompileStopped));
        return false;
    }
    Build();
    // Only a build that ends as Built is recorded. Any failure or refused check returns false
    // without recording.
    if (project().BuildState != core::Built)
        return false;
    core::recordBuild(inputs);
    return true;
}

} // namespace B_Compiler
