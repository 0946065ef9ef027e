#include "fuzz/support/harness.h"

#include "core/c_file.h"
#include "core/model_selection.h"
#include "core/model_state.h"
#include "core/modulo_db.h"
#include "core/project_ui.h"
#include "core/settings_record.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/vartable.h"
#include "platform/dao/dao.h"
#include "platform/dialogs/dialogs.h"
#include "platform/shell/paths.h"
#include "platform/vb/err.h"
#include "platform/vb/programstate.h"
#include "platform/vb/record.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace fuzz {
namespace {

QTemporaryDir* scratch = nullptr;

// Models whose folders the installation lays out: a controller, a second family and a panel.
const QStringList kModels = {QStringLiteral("KR470A"), QStringLiteral("KR480x1"), QStringLiteral("MT560")};

// The windows a loaded project talks to, reduced to what a user who only watches sees.
class QuietUi : public core::ProjectUi {
public:
    void setStatusText(const QString& text) override { status = text; }
    QString status;
    void setCaption(const QString&) override {}
    void setBusyPointer(bool) override {}
    void redrawPage() override {}
    void scrollToFirstRow() override {}
    void resetUndo() override {}
    void rebuildProjectTree() override {}
    void unloadVariableWindow() override {}
    void releaseSymbolView() override {}
    void setSheetQueryPointer(bool) override {}
    void sheetRowsAdded(int) override {}
    bool dataTableOnline() const override { return false; }
    void setDataTableOffLine() override {}
    QString userDatabaseName() const override { return core::userDatabaseNameOf(core::settings().PlcType); }
    void showModelDialog(ModuloFS::ReplacedFiles*) override {}
    void applyModelSilently() override {}
    void runNewProjectCommand() override {}
};

// Every box closed, every file dialog answered with the file the target names.
class ClosingDialogs : public dialogs::Dialogs {
public:
    int MsgBox(const QString&, int buttonsAndIcon, const QString&) override { return dialogs::cancelResultOf(buttonsAndIcon); }
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> ShowOpen(const dialogs::FileRequest&) override { return openAnswerSlot(); }
    std::optional<QString> ShowSave(const dialogs::FileRequest&) override { return std::nullopt; }
    std::optional<QColor> ShowColor(const QColor&) override { return std::nullopt; }
    std::optional<dialogs::FontChoice> ShowFont(const dialogs::FontChoice&) override { return std::nullopt; }
    bool ShowPrinter(QPrinter&) override { return false; }
    void Beep() override {}
};

QuietUi* quietUi = nullptr;

} // namespace

std::optional<QString>& openAnswerSlot()
{
    static std::optional<QString> answer;
    return answer;
}

namespace {

// Files an input may change: the bytes they start with, and when they were last written.
struct Pristine {
    QByteArray bytes;
    QDateTime written;
};
std::map<QString, Pristine>& pristine()
{
    static std::map<QString, Pristine> files;
    return files;
}

QDateTime writtenAt(const QString& path)
{
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}

void copyInstalled(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    const QDir installed(from);
    for (const QString& name : installed.entryList({QStringLiteral("*.mdb"), QStringLiteral("Nuovo*"),
                                                     QStringLiteral("Palette.bmp")},
                                                    QDir::Files)) {
        if (!QFile::copy(installed.filePath(name), QDir(to).filePath(name)))
            fail("cannot copy the installed file", name);
    }
}

} // namespace

QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

void fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "fuzz property failed: %s %s\n", what, qPrintable(detail));
    std::fflush(stderr);
    std::abort();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        fail("cannot write the scratch file", path);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString root()
{
    return scratch->path();
}

QString fileInc(const QString& name)
{
    return scratch->filePath(QStringLiteral("FileInc/") + name);
}

void startProgram(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QCoreApplication app(*argc, *argv);
    // A wiring fault of a target (an interface it forgot) is as bad as a crash.
    vb::setMissingInterfaceHandler([](const QString& message) { fail("missing interface", message); });
    // Memory, where there is a file system in it: every input writes files and syncs them.
    const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    scratch = new QTemporaryDir(base + QStringLiteral("/ladrix-fuzz-XXXXXX"));
    if (!scratch->isValid())
        fail("no scratch folder");
    copyInstalled(QStringLiteral(LADRIX_DIST_DIR "/FileInc"), scratch->filePath(QStringLiteral("FileInc")));
    QFile::copy(fileInc(QStringLiteral("UserTable.mdb")), fileInc(QStringLiteral("DBswap.mdb")));
    QFile::copy(fileInc(QStringLiteral("UserTable.mdb")), fileInc(QStringLiteral("DBswapTMP.mdb")));
    for (const QString& model : kModels) {
        const QString folder = scratch->filePath(QStringLiteral("Vostek/") + model);
        QDir().mkpath(folder);
        writeFile(folder + QStringLiteral("/Default"), "/* user code of " + model.toLatin1() + " */\n");
        writeFile(folder + QStringLiteral("/Prototypes"), "/* variables of " + model.toLatin1() + " */\n");
        if (model == QLatin1String("MT560"))
            writeFile(folder + QStringLiteral("/DefaultGr"), "; messages\n");
    }
    qputenv("LADRIX40_ROOT", root().toLocal8Bit());
    QDirIterator it(root(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        pristine()[path] = {readFile(path), writtenAt(path)};
    }
}

// Puts back every installation file an earlier input changed and removes what it added, so
// that an input found to fail fails again on its own. Writers replace files, so a file whose
// time moved is one that was written.
static void restoreFiles()
{
    for (auto& [path, file] : pristine()) {
        if (writtenAt(path) != file.written) {
            writeFile(path, file.bytes);
            file.written = writtenAt(path);
        }
    }
    QDirIterator it(root(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!pristine().count(path))
            QFile::remove(path);
    }
}

void freshProgram(Fresh level)
{
    vb::resetProgramState();
    // No event loop runs between inputs: what was handed to it (deferred deletions among them)
    // is done here, as the program's loop would do it, so memory stays flat over a run.
    QCoreApplication::sendPostedEvents();
    restoreFiles();
    if (!quietUi)
        quietUi = new QuietUi;
    quietUi->status.clear();
    core::setProjectUi(quietUi);
    dialogs::install(std::make_unique<ClosingDialogs>());
    openAnswerSlot().reset();
    shell::setExeDirForTests(root());
    core::app().AppPath = root();
    core::project().SerialSettings = QStringLiteral("19200,n,8,1");
    if (level == Fresh::Bare)
        return;
    core::sheetView().VisibleRows = 28;
    // The sheet as the main window's load and the first clearing leave it, made once and then
    // copied: its texts are shared, so the copy costs a few allocations instead of one per cell.
    static const core::Sheet startSheet = [] {
        core::InizializzaMemoriaCelle();
        core::InizializzaFoglioVariabili();
        return core::sheet();
    }();
    core::sheet() = startSheet;
    if (level == Fresh::Model) {
        core::settings().PlcType = QStringLiteral("KR470A");
        C_File::SelectPlcModel();
        core::project().PlcChosen = true;
        // What the model dialog's silent load leaves, as after the program's start.
        auto db = dao::Database::Open(C_File::VarDatabasePath(), true);
        auto rs = db->OpenQuery(QStringLiteral("SELECT DescrizionePLC, NomeFileEstensione FROM PLC_Supportati WHERE NomeDIRPlc = ?"),
                                {core::settings().PlcType});
        core::ModelState& m = core::model();
        m.PlcDescription = rs->Field(0).toString();
        m.PlcFileExtension = rs->Field(1).toString();
        m.ProtocolSer = {QStringLiteral("MODBUS-SLAVE"), QStringLiteral("MODBUS-SLAVE"), QString()};
    }
}

QString statusText()
{
    return quietUi ? quietUi->status : QString();
}

QString cellText(int r, int c)
{
    return cellText(core::sheet(), r, c);
}

QString cellText(const core::Sheet& s, int r, int c)
{
    if (s.IndiceBitMapCella_RC(r, c) == core::BLANK)
        return QStringLiteral("blank|%1|%2").arg(s.TestoFunzioneLogicaEnumero_RC(r, c).str(), s.TestoDescrizioneCella_RC(r, c).str());
    QString cell = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                       .arg(s.IndiceBitMapCella_RC(r, c))
                       .arg(s.TestoFunzioneLogicaEnumero_RC(r, c).str())
                       .arg(s.IndiceTipoFunzioneLogicaCella_RC(r, c))
                       .arg(s.NumeroFunzioneLogicaCella_RC(r, c))
                       .arg(s.TestoParametriFunzioneLogica_RC(r, c).str())
                       .arg(s.TestoDescrizioneCella_RC(r, c).str())
                       .arg(s.NumeroNodo(r, c));
    for (int k = 0; k < core::ParamSlots; ++k)
        cell += QStringLiteral("|%1,%2,%3")
                    .arg(s.ValoreParametro_NRC0(k, r, c))
                    .arg(s.AuxALParametro_NRC0(k, r, c))
                    .arg(s.TipoParametro_NRC0(k, r, c));
    return cell;
}

namespace {

void addText(QByteArray& out, const QString& text)
{
    out += QByteArray::number(text.size()) + ':';
    out.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Compared inside Qt rather than by a loop here: a large sheet holds hundreds of thousands of
// blank texts, and an instrumented loop over them would make a big sheet look like a hang.
bool onlyBlanks(const QString& text)
{
    static const QString blanks(256, QLatin1Char(' '));
    return text.size() <= blanks.size() && QStringView(text) == QStringView(blanks).left(text.size());
}

template <class T>
void addValue(QByteArray& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

} // namespace

QByteArray projectDigest()
{
    QByteArray out;
    const core::Sheet& s = core::sheet();
    addValue(out, s.SheetRows);
    // Raw values of the cells a user sees something in: the digest runs several times an input.
    for (int r = 0; r < s.SheetRows; ++r) {
        for (int c = 0; c < core::SheetColumns; ++c) {
            const int16_t kind = s.IndiceBitMapCella_RC(r, c);
            // A blank cell carries only its comment (and the comment's end in its code field).
            if (kind == core::BLANK && onlyBlanks(s.TestoFunzioneLogicaEnumero_RC(r, c).str())
                && onlyBlanks(s.TestoDescrizioneCella_RC(r, c).str()))
                continue;
            addValue(out, r);
            addValue(out, c);
            addValue(out, kind);
            addText(out, s.TestoFunzioneLogicaEnumero_RC(r, c).str());
            addText(out, s.TestoDescrizioneCella_RC(r, c).str());
            if (kind == core::BLANK)
                continue;
            addValue(out, s.IndiceTipoFunzioneLogicaCella_RC(r, c));
            addValue(out, s.NumeroFunzioneLogicaCella_RC(r, c));
            addText(out, s.TestoParametriFunzioneLogica_RC(r, c).str());
            addValue(out, s.NumeroNodo(r, c));
            for (int k = 0; k < core::ParamSlots; ++k) {
                addValue(out, s.ValoreParametro_NRC0(k, r, c));
                addValue(out, s.AuxALParametro_NRC0(k, r, c));
                addValue(out, s.TipoParametro_NRC0(k, r, c));
            }
        }
    }
    for (const VarTableEntry& e : Modulo_SchedaVar::VarTable()) {
        out += "var " + e.Nome.toUtf8() + '|' + e.Indirizzo.toUtf8() + '|' + e.Descrizione.toUtf8();
        for (int32_t p : e.Posizioni)
            out += ' ' + QByteArray::number(p);
        out += '\n';
    }
    const core::ModelState& m = core::model();
    out += "model " + m.PlcDescription.toUtf8() + '|' + m.PlcFileExtension.toUtf8();
    for (const QString& p : m.ProtocolSer)
        out += '|' + p.toUtf8();
    out += '\n';
    core::Settings settings = core::settings();
    settings.LogPosition = 0;
    settings.LastProjectPath.clear();
    out += "settings " + core::encodeSettingsRecord(settings).toHex() + '\n';
    return out;
}

QString differenceFrom(const core::Sheet& earlier)
{
    const core::Sheet& now = core::sheet();
    if (now.SheetRows != earlier.SheetRows)
        return QStringLiteral("rows %1, before %2").arg(now.SheetRows).arg(earlier.SheetRows);
    for (int r = 0; r < now.SheetRows; ++r)
        for (int c = 0; c < core::SheetColumns; ++c)
            if (cellText(now, r, c) != cellText(earlier, r, c))
                return QStringLiteral("cell %1,%2 is %3, before %4").arg(r).arg(c).arg(cellText(now, r, c), cellText(earlier, r, c));
    return QStringLiteral("the sheet is the same; the variable table, the model or the settings differ");
}

QByteArray filesDigest()
{
    QByteArray out;
    QDirIterator it(root() + QStringLiteral("/Vostek"), QDir::Files, QDirIterator::Subdirectories);
    QStringList names;
    while (it.hasNext())
        names << it.next();
    names.sort();
    for (const QString& path : names)
        out += path.mid(root().size()).toUtf8() + ' ' + QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha1).toHex() + '\n';
    return out;
}

} // namespace fuzz

// Every target starts the program the same way before its first input.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startProgram(argc, argv);
    return 0;
}
