#include "core/project_commands.h"

#include "core/c_file.h"
#include "core/legacy_files.h"
#include "core/model_rules.h"
#include "core/model_selection.h"
#include "core/model_state.h"
#include "core/modulo_db.h"
#include "core/modulo_fs.h"
#include "core/project_ui.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "core/vartable.h"
#include "platform/dialogs/dialogs.h"
#include "platform/shell/paths.h"
#include "platform/vb/err.h"
#include "platform/vb/record.h"
#include "platform/vb/runtime.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace ProjectCommands {
namespace {

struct Cancelled {};

const QString kProjectFilter = QStringLiteral("Progetto Ladrix (*.lxp)|*.lxp");
const QString kModbusSlave = QStringLiteral("MODBUS-SLAVE");
const QString kNewLine = QStringLiteral("\r\n");

// Texts of our own failure messages (9xx).
constexpr int16_t TextNotOpened = 901;
constexpr int16_t TextNotSaved = 902;
constexpr int16_t TextTypeNotChanged = 904;
constexpr int16_t TextNotCreated = 905;
constexpr int16_t TextFilesLeftBehind = 919;
constexpr int16_t TextReplaceExisting = 995;
constexpr int16_t TextReplaceOther = 920;
constexpr int16_t TextDifferingBackup = 960;
constexpr int16_t TextBackupNotSetAside = 961;
constexpr int16_t TextBackupIsNewer = 943;
constexpr int16_t TextBackupIsOlder = 944;
constexpr int16_t TextBackupSetAside = 945;
constexpr int16_t TextRecoverYes = 967;
constexpr int16_t TextRecoverNo = 968;
constexpr int16_t TextRecoverNow = 969;
constexpr int16_t TextRecoverBackupMenu = 783;
constexpr int16_t TextProjectChangedOnDisk = 947;
constexpr int16_t TextModelFileFound = 948;
constexpr int16_t TextModelFileUse = 949;
constexpr int16_t TextModelFileSetAside = 950;
constexpr int16_t TextOwnCopyFound = 951;
constexpr int16_t TextOwnCopyYesKept = 952;
constexpr int16_t TextOwnCopyYes = 953;
constexpr int16_t TextOwnCopyNo = 954;
constexpr int16_t TextCopyNotWritten = 981;
constexpr int16_t TextBackupsFound = 955;
constexpr int16_t TextOwnBackup = 956;
constexpr int16_t TextRecoverThis = 957;
constexpr int16_t TextNextOffered = 958;
constexpr int16_t TextNoneRecovered = 959;

core::ProjectUi& ui() { return core::projectUi(); }
core::AppState& app() { return core::app(); }
core::ModelState& model() { return core::model(); }

QString text(int16_t n)
{
    return Variabili_A::LangText(n);
}

// A numbered text for a failure message; the error's own description when the texts are not open.
QString failureText(int16_t n, const vb::Error& e)
{
    try {
        return text(n) + kNewLine + e.description();
    } catch (const vb::Error&) {
        return e.description();
    }
}

void showCaption()
{
    ui().setCaption(model().PlcDescription + QStringLiteral(" - ") + core::ShownProjectFile(core::project().ProjectFile));
}

void logError(const QString& prefix, const vb::Error& e)
{
    vb::Err().Set(e);
    try {
        C_File::LogError(prefix);
    } catch (const vb::Error&) {
        // the log is out of reach; the user is told anyway
    }
    vb::Err().Clear();
}

// What the model dialog sets in the shared model state, at its load (for the project's own model)
// and at its OK.
class ModelDialogSettings {
public:
    ModelDialogSettings()
    {
        const core::ModelState& m = model();
        plcDescription_ = m.PlcDescription;
        manualPdfName_ = m.ManualPdfName;
        plcFileExtension_ = m.PlcFileExtension;
        protocolSer_ = m.ProtocolSer;
        protocolLibSer_ = m.ProtocolLibSer;
        protocolDestSer_ = m.ProtocolDestSer;
        enabledCoilSer_ = m.EnabledCoilSer;
        portLabelSer_ = m.PortLabelSer;
    }

    void restore() const
    {
        core::ModelState& m = model();
        m.PlcDescription = plcDescription_;
        m.ManualPdfName = manualPdfName_;
        m.PlcFileExtension = plcFileExtension_;
        m.ProtocolSer = protocolSer_;
        m.ProtocolLibSer = protocolLibSer_;
        m.ProtocolDestSer = protocolDestSer_;
        m.EnabledCoilSer = enabledCoilSer_;
        m.PortLabelSer = portLabelSer_;
    }

private:
    QString plcDescription_, manualPdfName_, plcFileExtension_;
    std::array<QString, 3> protocolSer_, protocolLibSer_, protocolDestSer_, portLabelSer_;
    std::array<int16_t, 3> enabledCoilSer_{};
};

// DeleteUserTable as a command found it, back when the command ends without replacing the
// project: a cancelled or failed command must not decide what a later change of controller type
// does with the user table.
class DeleteUserTableUntilDone {
public:
    DeleteUserTableUntilDone()
        : before_(model().DeleteUserTable)
    {
    }
    ~DeleteUserTableUntilDone()
    {
        if (!done_)
            model().DeleteUserTable = before_;
    }
    DeleteUserTableUntilDone(const DeleteUserTableUntilDone&) = delete;
    DeleteUserTableUntilDone& operator=(const DeleteUserTableUntilDone&) = delete;
    void done() { done_ = true; }

private:
    bool before_;
    bool done_ = false;
};

// A press the sheet waits for (the last row of a block copy or cut, the row of a block file).
bool awaitingPress(const core::SheetView& v)
{
    return v.BlockCutPending || v.BlockCopyPending || v.InsertFilePending;
}

// Everything a command that replaces the project changes in memory, to put back when it fails.
class Snapshot {
public:
    Snapshot()
        : sheet_(core::sheet())
        , varTable_(Modulo_SchedaVar::VarTable())
        , settings_(core::settings())
        , app_(core::app())
        , project_(core::project())
        , view_(core::sheetView())
    {
        modelSelected_ = model().VarDatabase != nullptr;
    }

    // The program's files the command replaced (model files, user tables), put back with it.
    ModuloFS::ReplacedFiles& files() { return files_; }

    // The model dialog was closed without a choice: what its load set for the project's own
    // model, and any database a refused OK had begun to change, go back.
    void modelDialogClosed()
    {
        files_.restore();
        modelSettings_.restore();
    }

    void restore()
    {
        files_.restore();
        const int grownRows = core::sheet().SheetRows - sheet_.SheetRows;
        core::sheet() = sheet_;
        if (grownRows > 0) {
            // Rows never shrink: the sheet window already counts the added ones.
            core::growSheetRows(int16_t(grownRows));
        }
        Modulo_SchedaVar::VarTable() = varTable_;
        const QString selectedType = core::settings().PlcType;
        const int32_t logPosition = core::settings().LogPosition; // the log goes on after this command's lines
        core::settings() = settings_;
        core::settings().LogPosition = logPosition;
        core::app() = app_;
        core::project() = project_;
        const bool pointerChanged = awaitingPress(view_) && !awaitingPress(core::sheetView());
        core::sheetView() = view_;
        if (pointerChanged)
            ui().setSheetQueryPointer(true);
        modelSettings_.restore();
        core::ModelState& m = model();
        if (modelSelected_ && (selectedType != settings_.PlcType || !m.VarDatabase)) {
            try {
                C_File::CloseVarDatabase();
                C_File::SelectPlcModel();
            } catch (const vb::Error& e) {
                // The project in memory is back all the same; the catalogue's failure is logged.
                logError(QStringLiteral("SelectPlcModel"), e);
            }
        }
        ui().redrawPage();
        showCaption();
    }

private:
    ModuloFS::ReplacedFiles files_;
    core::Sheet sheet_;
    std::vector<VarTableEntry> varTable_;
    core::Settings settings_;
    core::AppState app_;
    core::ProjectState project_;
    core::SheetView view_;
    ModelDialogSettings modelSettings_;
    bool modelSelected_ = false;
};

// The file commands run only while the data-table window is off-line.
bool dataTableOffLine()
{
    if (!ui().dataTableOnline())
        return true;
    dialogs::current().MsgBox(text(759), dialogs::vbOKOnly, text(689));
    return false;
}

enum class Question { Go, GoDropped, Stop };

// Asks whether to save a modified project first. No drops the changes only once the command
// replaces the project (dropChanges): a command cancelled later leaves them unsaved, so the
// program still asks before they are lost.
Question saveQuestion()
{
    if (!core::project().SheetModified)
        return Question::Go;
    const int answer = dialogs::current().MsgBox(text(115), dialogs::vbYesNoCancel | dialogs::vbExclamation, text(114));
    if (answer == dialogs::vbYes) {
        MenuSave_Click();
        return core::project().SheetModified ? Question::Stop : Question::Go;
    }
    if (answer == dialogs::vbNo)
        return Question::GoDropped;
    return Question::Stop;
}

// The SHA-256 of a file as it is on disk; empty when there is none or it cannot be read.
QByteArray digestOf(const QString& file)
{
    const QString path = shell::resolvePath(file);
    if (!QFileInfo(path).isFile())
        return QByteArray();
    try {
        return QCryptographicHash::hash(vb::readWholeFile(path), QCryptographicHash::Sha256);
    } catch (const vb::Error& e) {
        logError(QStringLiteral("Digest: "), e);
        return QByteArray();
    }
}

// The project file is as this run read or saved it: the next Save replaces it unasked.
void noteDiskFile(const QString& file)
{
    core::ProjectState& p = core::project();
    p.DiskFile = shell::resolvePath(file);
    p.DiskFileDigest = digestOf(file);
}

// The project is as it was opened or saved: the auto-save has nothing new to keep, and its name
// is one the user chose.
void startBackupAfresh()
{
    core::project().EditsSinceBackup = 0;
    core::project().NameUnconfirmed = false;
}

// Another project takes the place of the open one: nothing of the earlier project's backups and
// model files is its own.
void startAnotherProject()
{
    core::ProjectState& p = core::project();
    startBackupAfresh();
    p.HeldBackup.clear();
    p.OwnBackup.clear();
    p.OwnBackupDigest.clear();
    p.MovedBackupOf.clear();
    p.LeftModelFiles.clear();
    noteDiskFile(p.ProjectFile);
}

// The command now replaces the project: changes the user dropped at its question go with it.
void dropChanges(Question q)
{
    if (q == Question::GoDropped)
        core::project().SheetModified = false;
}

// A replaced project leaves nothing to undo and no press awaited for a block of its sheet (the
// last row of a block copy or cut, the row of a block file): a click on the next project's sheet
// would clear or fill its rows.
void startWithoutHistory()
{
    ui().resetUndo();
    core::SheetView& v = core::sheetView();
    if (!awaitingPress(v))
        return;
    v.BlockCutPending = false;
    v.BlockCopyPending = false;
    v.InsertFilePending = false;
    v.InsertFileName.clear();
    ui().setSheetQueryPointer(false);
}

// The open dialog: the chosen file, or Cancelled.
QString openDialog(const QString& filter, const QString& initDir = QString())
{
    dialogs::FileRequest request;
    request.filter = filter;
    request.initDir = initDir;
    request.fileName = QString();
    const std::optional<QString> chosen = dialogs::current().ShowOpen(request);
    if (!chosen)
        throw Cancelled{};
    core::project().CommonDialogFileName = *chosen;
    return *chosen;
}

void noteModelFileOwners();

// What every open does after the file was read.
void finish(bool showLoaded)
{
    ui().scrollToFirstRow();
    startWithoutHistory();
    if (showLoaded)
        ModuloFS::ShowStatusText(text(315));
    ui().setDataTableOffLine();
    model().SilentPlcSetup = true;
    ui().applyModelSilently();
    ui().rebuildProjectTree();
    core::project().DownloadMode = core::DownloadIdle;
    core::project().ProjectUntitled = false;
    core::project().NewProject = false;
    startAnotherProject();
    noteModelFileOwners();
    showCaption();
}

void readProject(Snapshot& snapshot)
{
    core::InizializzaFoglioVariabili();
    ui().setBusyPointer(true);
    core::project().ProgramChecksumText.clear();
    core::project().MessagesFileDate = 0;
    ModuloFS::LoadFileLxp(&snapshot.files());
    ui().setBusyPointer(false);
}

// The failure path of a command that replaces the project.
void failed(std::optional<Snapshot>& snapshot, const vb::Error& e)
{
    ui().setBusyPointer(false);
    if (snapshot)
        snapshot->restore();
}

// The failure path of an open command: the previous project back, the error logged (when the
// command logs), a beep, and the user told why.
void openFailed(std::optional<Snapshot>& snapshot, const vb::Error& e, const QString& logPrefix)
{
    const QString opened = core::project().ProjectFile;
    failed(snapshot, e);
    if (!logPrefix.isEmpty())
        logError(logPrefix, e);
    dialogs::current().Beep();
    // The project file is sound: what failed is the copy that keeps a model folder's file. The
    // system's own words for the cause go to the log only: the box speaks the user's language.
    if (const auto* aside = dynamic_cast<const ModuloFS::SetAsideError*>(&e)) {
        const QFileInfo copy(aside->copy());
        dialogs::current().MsgBox(
            text(TextCopyNotWritten).arg(copy.fileName(), QDir::toNativeSeparators(copy.absolutePath()), core::ShownProjectFile(opened)),
            dialogs::vbExclamation);
        return;
    }
    dialogs::current().MsgBox(failureText(TextNotOpened, e), dialogs::vbExclamation);
}

QString programFile(const QString& relative)
{
    return shell::joinPath(app().AppPath, relative);
}

// The editable files of a model folder, each by what it holds.
enum class ModelFileRole { UserCode, Variables, Messages };

struct ModelFile {
    ModelFileRole role;
    QString name;         // in the model folder
    QString templateName; // the file of the model folder it starts from
};

// The user C file (under the model's own name), DefVar.h, and for the panels messaggi.s20.
std::vector<ModelFile> editableModelFiles(const QString& plcType, const QString& userFileName)
{
    std::vector<ModelFile> files;
    if (core::isPlainFileName(userFileName))
        files.push_back({ModelFileRole::UserCode, userFileName, QStringLiteral("Default")});
    files.push_back({ModelFileRole::Variables, QStringLiteral("DefVar.h"), QStringLiteral("Prototypes")});
    if (core::isPanelModel(plcType))
        files.push_back({ModelFileRole::Messages, QStringLiteral("messaggi.s20"), QStringLiteral("DefaultGr")});
    return files;
}

// A template the installation lacks is left out and logged. What the file held goes into replaced.
void startFromTemplate(ModuloFS::ReplacedFiles& replaced, const QString& folder, const ModelFile& file, const QString& command,
                       const QString& keptAs = QString())
{
    const QString source = shell::joinPath(folder, file.templateName);
    if (!QFileInfo(source).isFile()) {
        C_File::LogLine(command + QStringLiteral("() manca ") + source);
        return;
    }
    replaced.replaceModelFile(shell::joinPath(folder, file.name), vb::readWholeFile(source), source, command, keptAs);
}

// The model folder's editable files start from its templates.
void startModelFiles(ModuloFS::ReplacedFiles& replaced)
{
    const QString& plcType = core::settings().PlcType;
    const QString folder = ModuloFS::ModelFolderOf(plcType);
    for (const ModelFile& file : editableModelFiles(plcType, model().PlcFileExtension))
        startFromTemplate(replaced, folder, file, QStringLiteral("MenuNew_Click"));
}

// The new model's folder holds a file of this role that the project does not carry: it may be
// this project's, left there by a change of type of an earlier run (box 919 said so), or
// another project's. The user chooses; by default the project takes it. A file the template
// replaces is first copied aside under the name the question gave (keptAs, for the template's
// start). True: the found file is the project's now (nothing to start from a template).
bool foundFileKept(const QString& folder, const ModelFile& file, QString& keptAs)
{
    const QString path = shell::joinPath(folder, file.name);
    const QString templatePath = shell::joinPath(folder, file.templateName);
    if (!QFileInfo(path).isFile())
        return false;
    const QByteArray found = vb::readWholeFile(path);
    if (!QFileInfo(templatePath).isFile() || vb::readWholeFile(templatePath) == found)
        return true;
    keptAs = ModuloFS::ModelFileKeptAs(path);
    const int answer = dialogs::current().MsgBox(text(TextModelFileFound).arg(QDir::toNativeSeparators(path)) + kNewLine + kNewLine
                                                     + text(TextModelFileUse) + kNewLine
                                                     + text(TextModelFileSetAside).arg(QDir::toNativeSeparators(keptAs)),
                                                 dialogs::vbYesNo | dialogs::vbQuestion, text(114));
    return answer != dialogs::vbNo;
}

// The project's own copy of the file, set aside from the new model's folder while the project had
// another type (another project's open or a New put its file there): offered before whatever the
// folder holds now, while that is not the project's own, and by default the project takes it back. What the folder holds goes aside
// as the question says. True: the project's file is in the folder now.
bool ownCopyTaken(ModuloFS::ReplacedFiles& replaced, const QString& folder, const ModelFile& file)
{
    const core::ProjectState& p = core::project();
    if (p.ProjectUntitled)
        return false;
    const QString path = shell::joinPath(folder, file.name);
    // The folder's file is the project's own latest: whatever it set aside is older.
    if (ModuloFS::OwnsModelFile(p.ProjectFile, path))
        return false;
    const std::optional<ModuloFS::OwnCopy> own = ModuloFS::OwnSetAsideCopy(path, p.ProjectFile);
    if (!own)
        return false;
    const QByteArray ownBytes = vb::readWholeFile(own->path);
    const QString templatePath = shell::joinPath(folder, file.templateName);
    const QByteArray held = QFileInfo(path).isFile() ? vb::readWholeFile(path) : QByteArray();
    if (QFileInfo(path).isFile() && held == ownBytes)
        return true;
    const bool holdsOther = QFileInfo(path).isFile() && !(QFileInfo(templatePath).isFile() && vb::readWholeFile(templatePath) == held);
    const QString keptAs = holdsOther ? ModuloFS::ModelFileKeptAs(path) : QString();
    const QString question = text(TextOwnCopyFound)
                                 .arg(QDir::toNativeSeparators(path), QLocale::system().toString(own->setAside, QLocale::ShortFormat),
                                      QDir::toNativeSeparators(own->path))
        + kNewLine + kNewLine
        + (holdsOther ? text(TextOwnCopyYesKept).arg(QDir::toNativeSeparators(keptAs)) : text(TextOwnCopyYes)) + kNewLine
        + text(TextOwnCopyNo);
    if (dialogs::current().MsgBox(question, dialogs::vbYesNo | dialogs::vbQuestion, text(114)) == dialogs::vbNo)
        return false;
    replaced.replaceModelFile(path, ownBytes, templatePath, QStringLiteral("MenuTipoPLC_Click"), keptAs);
    C_File::LogLine(QStringLiteral("MenuTipoPLC_Click() ripreso ") + own->path);
    return true;
}

// This project's model files are its own from now on: a copy another command sets aside is
// recorded as this project's. An untitled project's are nobody's.
void noteModelFileOwners()
{
    const core::ProjectState& p = core::project();
    const QString& plcType = core::settings().PlcType;
    if (!core::isPlainFileName(plcType))
        return;
    const QString folder = ModuloFS::ModelFolderOf(plcType);
    QStringList files;
    for (const ModelFile& file : editableModelFiles(plcType, model().PlcFileExtension))
        files << shell::joinPath(folder, file.name);
    for (const auto& [role, path] : p.LeftModelFiles)
        files << path;
    ModuloFS::NoteModelFileOwner(files, p.ProjectUntitled ? QString() : p.ProjectFile);
}

// The project's editable files go from the old model's folder into the selected model's, under
// the new model's names: whatever another project left there must never be built or saved as
// this one's. A file the old model has no use for stays behind in its folder, and is the
// project's again at a later change to a model that uses it, in this run or, found in that
// folder, in a later one: a template starts only a file the user chose not to take, or one that
// is nowhere. Gives the files left behind by this change.
QStringList carryModelFiles(ModuloFS::ReplacedFiles& replaced, const QString& oldType, const QString& oldUserFileName)
{
    const QString& newType = core::settings().PlcType;
    const QString newFolder = ModuloFS::ModelFolderOf(newType);
    const QString oldFolder = core::isPlainFileName(oldType) ? ModuloFS::ModelFolderOf(oldType) : QString();
    if (oldFolder == newFolder)
        return {};
    std::map<int, QString>& left = core::project().LeftModelFiles;
    const std::vector<ModelFile> oldFiles = oldFolder.isEmpty() ? std::vector<ModelFile>{} : editableModelFiles(oldType, oldUserFileName);
    const std::vector<ModelFile> newFiles = editableModelFiles(newType, model().PlcFileExtension);
    auto projectsFileOf = [&](ModelFileRole role) -> QString {
        for (const ModelFile& f : oldFiles) {
            const QString path = shell::joinPath(oldFolder, f.name);
            if (f.role == role && QFileInfo(path).isFile())
                return path;
        }
        const auto earlier = left.find(int(role));
        return earlier != left.end() && QFileInfo(earlier->second).isFile() ? earlier->second : QString();
    };
    for (const ModelFile& file : newFiles) {
        const QString source = projectsFileOf(file.role);
        QString keptAs;
        if (!source.isEmpty())
            replaced.replaceModelFile(shell::joinPath(newFolder, file.name), vb::readWholeFile(source),
                                      shell::joinPath(newFolder, file.templateName), QStringLiteral("MenuTipoPLC_Click"));
        else if (!ownCopyTaken(replaced, newFolder, file) && !foundFileKept(newFolder, file, keptAs))
            startFromTemplate(replaced, newFolder, file, QStringLiteral("MenuTipoPLC_Click"), keptAs);
        left.erase(int(file.role));
    }
    QStringList leftBehind;
    for (const ModelFile& file : oldFiles) {
        const bool used = std::any_of(newFiles.begin(), newFiles.end(), [&](const ModelFile& f) { return f.role == file.role; });
        const QString path = shell::joinPath(oldFolder, file.name);
        if (!used && QFileInfo(path).isFile()) {
            left[int(file.role)] = path;
            leftBehind << QDir::toNativeSeparators(path);
        }
    }
    return leftBehind;
}

// The folder of the last project with "*.lxp", the project name of an untitled project.
QString untitledProjectFile()
{
    const QString last = core::settings().LastProjectPath;
    const qsizetype sep = std::max(last.lastIndexOf(QLatin1Char('\\')), last.lastIndexOf(QLatin1Char('/')));
    if (sep < 0)
        return QStringLiteral("c:\\Ladrix40\\*.lxp");
    return last.left(sep + 1) + QStringLiteral("*.lxp");
}

// The save dialog works in this system's folders: it offers the file name alone, in its own
// folder when that exists here, else where an untitled project goes. An untitled project's
// "*.lxp" offers no name and no folder (it may be the Windows installation folder).
void offerSaveName(dialogs::FileRequest& request, const QString& offered)
{
    const QString native = shell::resolvePath(offered);
    const QString name = QFileInfo(native).fileName();
    const bool untitled = name.contains(QLatin1Char('*'));
    const QString folder = QFileInfo(native).path();
    request.fileName = untitled ? QString() : name;
    request.initDir = !untitled && QDir::isAbsolutePath(native) && QFileInfo(folder).isDir() ? folder : core::UntitledSaveFolder();
}

// A save replaces an existing file only when it is the project's own (the file it was read from
// or last saved to) or the user says so, naming the file: the name a save writes may differ from
// the one opened (plant.lx4 is saved as plant.lxp), and a recovered project's name may be another
// project of the user's. No leaves every file and the project as they are.
bool replacingConfirmed(const QString& target, const QString& ownFile)
{
    const core::ProjectState& p = core::project();
    const QString path = shell::resolvePath(target);
    // Only a file is replaced; the writer tells why a folder of that name cannot be.
    if (!QFileInfo(path).isFile())
        return true;
    const bool ownName = !ownFile.isEmpty() && path == shell::resolvePath(ownFile);
    if (ownName && !p.NameUnconfirmed) {
        // Another run (another installation on a shared folder) may have saved its work there
        // since this run read or saved the file.
        if (path != p.DiskFile || digestOf(path) == p.DiskFileDigest)
            return true;
        return dialogs::current().MsgBox(text(TextProjectChangedOnDisk) + kNewLine + core::ShownProjectFile(target),
                                         dialogs::vbYesNo | dialogs::vbExclamation, text(114))
            == dialogs::vbYes;
    }
    const int16_t question = ownName ? TextReplaceExisting : TextReplaceOther;
    const int answer = dialogs::current().MsgBox(text(question) + kNewLine + core::ShownProjectFile(target),
                                                 dialogs::vbYesNo | dialogs::vbExclamation, text(114));
    return answer == dialogs::vbYes;
}

// A backup's project name: plant.bkp_lxp (or .bkp_lx5) becomes plant_bkp.lxp.
QString backupProjectName(const QString& backup)
{
    // Within the file's own name: a folder's name may hold the tag too.
    const qsizetype name = std::max(backup.lastIndexOf(QLatin1Char('\\')), backup.lastIndexOf(QLatin1Char('/'))) + 1;
    QString tag = QStringLiteral(".bkp_lxp");
    if (backup.indexOf(tag, name) < 0)
        tag = QStringLiteral(".bkp_lx5");
    qsizetype at = backup.indexOf(tag, name);
    if (at < 0) {
        const qsizetype dot = backup.lastIndexOf(QLatin1Char('.'));
        at = dot >= name ? dot : backup.size();
    }
    return backup.left(at) + QStringLiteral("_bkp.lxp");
}

// Reads a backup as the project named after it (plant.bkp_lxp as plant_bkp.lxp), never under the
// name of the project it was made from.
void readBackup(const QString& fileName, Snapshot& snapshot)
{
    core::project().ProjectFile = fileName;
    C_File::LogLine(QStringLiteral("MenuBackup_Click() Selezionato File ") + fileName);
    readProject(snapshot);
    core::project().ProjectFile = backupProjectName(core::project().ProjectFile);
    finish(false);
    core::project().NameUnconfirmed = true;
    core::variableWindow().VariabileModificata = true;
}

// A menu caption as the text names it: no access-key mark, no trailing dots.
QString menuCaption(QString caption)
{
    caption.remove(QLatin1Char('&'));
    while (caption.endsWith(QLatin1Char('.')))
        caption.chop(1);
    return caption.trimmed();
}

void recoverBackup(const QString& backup);

// This installation's record of the backup each project's auto-save wrote last (its SHA-256 by
// the backup's name): after a crash, the next run finds its own work by its bytes wherever
// another run has set it aside.
QString ownBackupsRecord()
{
    return shell::resolvePath(programFile(QStringLiteral("FileInc\\BackupScritti.txt")));
}

std::map<QString, QByteArray> readOwnBackups()
{
    std::map<QString, QByteArray> record;
    const QString file = ownBackupsRecord();
    if (!QFileInfo(file).isFile())
        return record;
    try {
        for (const QByteArray& line : vb::readWholeFile(file).split('\n')) {
            const qsizetype tab = line.indexOf('\t');
            if (tab > 0)
                record[QString::fromUtf8(line.mid(tab + 1))] = QByteArray::fromHex(line.left(tab));
        }
    } catch (const vb::Error& e) {
        // Without the record a crash's backup is still offered among the others.
        logError(QStringLiteral("Backup: "), e);
    }
    return record;
}

// digest empty: the project's backup holds no work of this installation's any more (a save brought
// it in line, or the user chose at the open); only such projects' lines go.
void recordOwnBackup(const QString& backup, const QByteArray& digest)
{
    std::map<QString, QByteArray> record = readOwnBackups();
    const QString key = shell::resolvePath(backup);
    const auto found = record.find(key);
    if (digest.isEmpty() && found == record.end())
        return;
    if (digest.isEmpty())
        record.erase(found);
    else
        record[key] = digest;
    QByteArray bytes;
    for (const auto& [name, sum] : record)
        bytes += sum.toHex() + '\t' + name.toUtf8() + '\n';
    try {
        vb::writeFileAtomically(ownBackupsRecord(), bytes);
    } catch (const vb::Error& e) {
        // The backup itself was written; only a crash's offer loses its mark.
        logError(QStringLiteral("Backup: "), e);
    }
}

// The backups ModuloFS::SetAsideName gave beside backup, by their paths as backup spells them.
QStringList setAsideBackupsOf(const QString& backup)
{
    const QString stemName = QFileInfo(shell::resolvePath(backup)).completeBaseName();
    const QString folder = backup.left(backup.size() - stemName.size() - QStringLiteral(".bkp_lxp").size());
    QStringList found;
    const QDir dir(QFileInfo(shell::resolvePath(backup)).path());
    for (const QString& name : dir.entryList({stemName + QStringLiteral(" *.bkp_lxp")}, QDir::Files, QDir::Name))
        if (ModuloFS::IsSetAsideName(folder + name, backup))
            found << folder + name;
    return found;
}

struct OfferedBackup {
    QString path;
    QDateTime written;
    bool own = false;
};

// The backups that hold work the file readFrom lacks, once there is one to offer (the backup of
// the project's name, or the one this installation wrote last, wherever it sits): with them every
// other one set aside beside it since readFrom was written. This installation's first, then the
// newest first.
std::vector<OfferedBackup> backupsToOffer(const QString& backup, const QString& readFrom)
{
    const QFileInfo readInfo(shell::resolvePath(readFrom));
    const QByteArray readBytes = readInfo.isFile() ? vb::readWholeFile(readInfo.filePath()) : QByteArray();
    const std::map<QString, QByteArray> record = readOwnBackups();
    const auto recorded = record.find(shell::resolvePath(backup));
    const QByteArray ownDigest = recorded == record.end() ? QByteArray() : recorded->second;
    std::vector<OfferedBackup> offers;
    bool oneToOffer = false;
    QStringList names = setAsideBackupsOf(backup);
    names.prepend(backup);
    for (const QString& name : names) {
        const QFileInfo info(shell::resolvePath(name));
        if (!info.isFile())
            continue;
        const bool own = !ownDigest.isEmpty() && digestOf(name) == ownDigest;
        if (name != backup && !own && readInfo.isFile() && info.lastModified() <= readInfo.lastModified())
            continue;
        if (vb::readWholeFile(info.filePath()) == readBytes)
            continue;
        oneToOffer = oneToOffer || own || name == backup;
        offers.push_back({name, info.lastModified(), own});
    }
    if (!oneToOffer)
        return {};
    std::stable_sort(offers.begin(), offers.end(), [](const OfferedBackup& a, const OfferedBackup& b) {
        return a.own != b.own ? a.own : a.written > b.written;
    });
    return offers;
}

// Several backups to choose from: each offered in turn, in a box that names them all. True once
// one was recovered.
bool offerEach(const std::vector<OfferedBackup>& offers, const QString& readFrom)
{
    const QLocale locale = QLocale::system();
    QString list = text(TextBackupsFound).arg(core::ShownProjectFile(readFrom));
    for (const OfferedBackup& b : offers) {
        // Beside the project, each by its name alone, on one line: the paths would wrap.
        QString entry = locale.toString(b.written, QLocale::ShortFormat) + QStringLiteral("   ") + QFileInfo(shell::resolvePath(b.path)).fileName();
        entry.replace(QLatin1Char(' '), QChar::Nbsp);
        list += kNewLine + QStringLiteral("   ") + entry;
        if (b.own)
            list += QLatin1Char(' ') + text(TextOwnBackup);
    }
    for (size_t i = 0; i < offers.size(); ++i) {
        const QString& path = offers[i].path;
        const QString no = i + 1 < offers.size() ? text(TextNextOffered) : text(TextNoneRecovered).arg(menuCaption(text(TextRecoverBackupMenu)));
        const QString question = list + kNewLine + kNewLine + text(TextRecoverThis).arg(core::ShownProjectFile(path)) + kNewLine
            + text(TextRecoverYes).arg(core::ShownProjectFile(backupProjectName(path))) + kNewLine + no;
        if (dialogs::current().MsgBox(question, dialogs::vbYesNo | dialogs::vbQuestion, text(114)) == dialogs::vbYes) {
            recoverBackup(path);
            return true;
        }
    }
    C_File::LogLine(QStringLiteral("Backup: nessuno recuperato di ") + readFrom);
    return false;
}

// How the user learns of a backup found different from the project.
enum class BackupCheck {
    Ask,  // an open or a recovery: recover it now, or set it aside
    Tell, // a save: set aside, and the user told where
    Log,  // the auto-save: set aside, and logged
};

QByteArray bytesOrEmpty(const QString& file)
{
    try {
        return QFileInfo(file).isFile() ? vb::readWholeFile(file) : QByteArray();
    } catch (const vb::Error& e) {
        logError(QStringLiteral("Backup: "), e);
        return QByteArray();
    }
}

// The question about a backup that differs from the file the project was read from, which of
// the two is newer by the files' times only as information: a clock ahead or behind (another
// computer's, a stick's local time) must not hide a crash's work.
QString backupQuestion(const QString& backup, const QString& readFrom, const QString& aside)
{
    const QLocale locale = QLocale::system();
    const QFileInfo backupInfo(shell::resolvePath(backup));
    const QFileInfo readInfo(shell::resolvePath(readFrom));
    QString question = text(TextDifferingBackup)
                           .arg(core::ShownProjectFile(backup), locale.toString(backupInfo.lastModified(), QLocale::ShortFormat),
                                core::ShownProjectFile(readFrom));
    if (readInfo.isFile())
        question += QLatin1Char(' ')
            + text(backupInfo.lastModified() > readInfo.lastModified() ? TextBackupIsNewer : TextBackupIsOlder)
                  .arg(locale.toString(readInfo.lastModified(), QLocale::ShortFormat));
    return question + kNewLine + kNewLine + text(TextRecoverNow) + kNewLine
        + text(TextRecoverYes).arg(core::ShownProjectFile(backupProjectName(backup))) + kNewLine
        + text(TextRecoverNo).arg(core::ShownProjectFile(aside), menuCaption(text(TextRecoverBackupMenu)));
}

// The backup this run wrote or found last may since have been written by another run on the same
// folder (another installation). Under a name the project no longer has, that is simply another
// run's work. Under its own: another run writes it now, so this run goes on in a backup beside it,
// the one its own was set aside as (found by its bytes) or a fresh one, and never sets that run's
// aside again: two runs keep one backup each however long they edit.
void forgetBackupWrittenElsewhere()
{
    core::ProjectState& p = core::project();
    if (p.OwnBackup.isEmpty() || digestOf(p.OwnBackup) == p.OwnBackupDigest)
        return;
    const QString backup = ModuloFS::AutoSaveBackupName(p.ProjectFile);
    const QString ownName = p.MovedBackupOf.isEmpty() ? p.OwnBackup : p.MovedBackupOf;
    C_File::LogLine(QStringLiteral("Backup: ") + p.OwnBackup + QStringLiteral(" scritto da un'altra sessione"));
    if (backup.isEmpty() || ownName != backup) {
        p.OwnBackup.clear();
        p.MovedBackupOf.clear();
        return;
    }
    QString moved;
    if (!p.OwnBackupDigest.isEmpty())
        for (const QString& aside : setAsideBackupsOf(backup))
            if (digestOf(aside) == p.OwnBackupDigest)
                moved = aside;
    if (moved.isEmpty() && !QFileInfo(shell::resolvePath(backup)).isFile()) {
        // Removed, not written: the name is free again.
        p.OwnBackup.clear();
        p.MovedBackupOf.clear();
        return;
    }
    if (moved.isEmpty()) {
        moved = ModuloFS::SetAsideName(backup, vb::Now());
        p.OwnBackupDigest.clear();
    }
    p.OwnBackup = moved;
    p.MovedBackupOf = backup;
    C_File::LogLine(QStringLiteral("Backup: questa sessione continua in ") + moved);
}

// Makes the backup of the project's name the auto-save's own before its first write there: a
// backup that differs from readFrom (the file the project was read from or saved to) holds work
// no file keeps, and is offered, or set aside under a name of its own. One that cannot be set
// aside is held: the auto-save leaves it while this project is open.
void claimBackup(const QString& readFrom, BackupCheck how)
{
    core::ProjectState& p = core::project();
    const QString backup = ModuloFS::AutoSaveBackupName(p.ProjectFile);
    if (backup.isEmpty() || backup == p.OwnBackup || backup == p.HeldBackup || backup == p.MovedBackupOf)
        return;
    if (how == BackupCheck::Ask) {
        std::vector<OfferedBackup> offers;
        try {
            offers = backupsToOffer(backup, readFrom);
        } catch (const vb::Error& e) {
            // The backup of the project's name is still asked about below.
            logError(QStringLiteral("MenuLoadFileLxp_Click.Backup: "), e);
        }
        if (!offers.empty() && !(offers.size() == 1 && offers.front().path == backup)) {
            if (offerEach(offers, readFrom))
                return;
            // The user chose: the backup of the name is set aside below, as at a No.
            recordOwnBackup(backup, QByteArray());
            how = BackupCheck::Log;
        }
    }
    const QFileInfo backupInfo(shell::resolvePath(backup));
    const QFileInfo readInfo(shell::resolvePath(readFrom));
    if (backupInfo.isFile()) {
        QByteArray kept;
        try {
            kept = vb::readWholeFile(backupInfo.filePath());
        } catch (const vb::Error& e) {
            // A backup that cannot be read is no work to offer; the auto-save's next write tells.
            logError(QStringLiteral("MenuLoadFileLxp_Click.Backup: "), e);
            p.OwnBackup = backup;
            p.OwnBackupDigest.clear();
            return;
        }
        if (kept != bytesOrEmpty(readInfo.filePath())) {
            const QString aside = ModuloFS::SetAsideName(backup, backupInfo.lastModified());
            if (how == BackupCheck::Ask
                && dialogs::current().MsgBox(backupQuestion(backup, readFrom, aside), dialogs::vbYesNo | dialogs::vbQuestion,
                                             text(114))
                    == dialogs::vbYes) {
                recoverBackup(backup);
                return;
            }
            // The user chose: the next open asks no more about this installation's work in it.
            if (how == BackupCheck::Ask)
                recordOwnBackup(backup, QByteArray());
            if (!QFile::rename(backupInfo.filePath(), shell::resolvePath(aside))) {
                p.HeldBackup = backup;
                const QString told = text(TextBackupNotSetAside).arg(core::ShownProjectFile(backup), core::ShownProjectFile(aside));
                C_File::LogLine(QStringLiteral("Backup: ") + told);
                if (how != BackupCheck::Log)
                    dialogs::current().MsgBox(told, dialogs::vbOKOnly | dialogs::vbExclamation, text(114));
                return;
            }
            C_File::LogLine(QStringLiteral("Backup conservato come ") + aside);
            if (how == BackupCheck::Tell)
                dialogs::current().MsgBox(text(TextBackupSetAside)
                                              .arg(core::ShownProjectFile(backup), core::ShownProjectFile(aside),
                                                   menuCaption(text(TextRecoverBackupMenu))),
                                          dialogs::vbOKOnly | dialogs::vbInformation, text(114));
        }
    }
    p.OwnBackup = backup;
    p.OwnBackupDigest = digestOf(backup);
    p.MovedBackupOf.clear();
}

// Yes at the question: the backup opens as "Recupera backup" opens it.
void recoverBackup(const QString& backup)
{
    C_File::LogLine(QStringLiteral("MenuLoadFileLxp_Click() Recupera ") + backup);
    std::optional<Snapshot> snapshot;
    try {
        snapshot.emplace();
        readBackup(backup, *snapshot);
    } catch (const vb::Error& e) {
        openFailed(snapshot, e, QStringLiteral("Menubackup_Click: "));
        return;
    }
    // The recovered project's own backup (a crash after an earlier recovery) is asked about too.
    claimBackup(backup, BackupCheck::Ask);
}

// A save wrote the project's file: a backup of its name that differs is another run's work, set
// aside; the run's own backup holds nothing the file lacks, and is brought in line with it so
// that the next open has nothing to offer.
void savedUnder(const QString& file)
{
    noteModelFileOwners();
    forgetBackupWrittenElsewhere();
    claimBackup(file, BackupCheck::Tell);
    core::ProjectState& p = core::project();
    const QString backup = ModuloFS::AutoSaveBackupName(file);
    if (backup.isEmpty() || (backup != p.OwnBackup && backup != p.MovedBackupOf) || !QFileInfo(shell::resolvePath(p.OwnBackup)).isFile())
        return;
    try {
        const QByteArray saved = vb::readWholeFile(shell::resolvePath(file));
        if (vb::readWholeFile(shell::resolvePath(p.OwnBackup)) != saved)
            vb::writeFileAtomically(shell::resolvePath(p.OwnBackup), saved);
        p.OwnBackupDigest = QCryptographicHash::hash(saved, QCryptographicHash::Sha256);
        recordOwnBackup(backup, QByteArray());
    } catch (const vb::Error& e) {
        // The project is saved; a backup left as it was is only asked about at the next open.
        logError(QStringLiteral("Backup: "), e);
    }
}

} // namespace

void OfferBackup()
{
    core::project().BackupOfferPending = false;
    claimBackup(core::project().ProjectFile, BackupCheck::Ask);
}

QString ClaimAutoSaveBackup()
{
    forgetBackupWrittenElsewhere();
    claimBackup(core::project().ProjectFile, BackupCheck::Log);
    const core::ProjectState& p = core::project();
    const QString backup = ModuloFS::AutoSaveBackupName(p.ProjectFile);
    if (backup.isEmpty() || (backup != p.OwnBackup && backup != p.MovedBackupOf))
        return QString();
    return p.OwnBackup;
}

void MenuLoadFileLxp_Click()
{
    C_File::LogLine(QStringLiteral("MenuLoadFileLxp_Click() Inizio"));
    if (!dataTableOffLine())
        return;
    DeleteUserTableUntilDone deleteUserTable;
    model().DeleteUserTable = false;
    std::optional<Snapshot> snapshot;
    QString fileName;
    try {
        const Question q = saveQuestion();
        if (q == Question::Stop)
            return;
        const bool fromCommandLine = app().OpenFromCommandLine;
        if (fromCommandLine) {
            app().OpenFromCommandLine = false;
            fileName = app().CommandLine.mid(1, app().CommandLine.size() - 2);
            core::project().CommonDialogFileName = fileName;
        } else {
            fileName = openDialog(QStringLiteral("Progetto Ladrix (*.lxp)|*.lxp|File Ladder PLC (*.Lx5)|*.lx5"),
                                  core::settings().LastProjectPath);
        }
        snapshot.emplace();
        dropChanges(q);
        core::project().ProjectFile = fileName;
        core::settings().LastProjectPath = fileName;
        C_File::LogLine(QStringLiteral("MenuLoadFileLxp_Click() Selezionato File ") + fileName);
        readProject(*snapshot);
        finish(false);
        core::variableWindow().VariabileModificata = true;
        C_File::LogLine(QStringLiteral("MenuLoadFileLxp_Click() Fine"));
        deleteUserTable.done();
        const int16_t maxType = core::project().MaxRecordType;
        if (core::isPanelModel(core::settings().PlcType) && maxType >= 0 && maxType <= 8)
            dialogs::current().MsgBox(text(880) + QStringLiteral(".") + kNewLine + text(881) + QStringLiteral("."),
                                      dialogs::vbOKOnly);
        // The project of the command line opens while the main window loads; the question comes
        // once the window shows it.
        if (fromCommandLine)
            core::project().BackupOfferPending = true;
        else
            OfferBackup();
    } catch (const Cancelled&) {
        C_File::LogLine(QStringLiteral("Premuto Cancel"));
    } catch (const vb::Error& e) {
        openFailed(snapshot, e, QStringLiteral("MenuLoadFileLxp_Click: "));
        // The next open dialog still starts at the file that was chosen.
        if (snapshot)
            core::settings().LastProjectPath = fileName;
    }
}

void MenuLoadFile4_Click()
{
    C_File::LogLine(QStringLiteral("MenuLoadFile4_Click() Inizio"));
    if (!dataTableOffLine())
        return;
    DeleteUserTableUntilDone deleteUserTable;
    model().DeleteUserTable = false;
    std::optional<Snapshot> snapshot;
    try {
        const Question q = saveQuestion();
        if (q == Question::Stop)
            return;
        const QString fileName = openDialog(QStringLiteral("File Ladder PLC (*.Lx4)|*.lx4"));
        snapshot.emplace();
        dropChanges(q);
        core::project().ProjectFile = fileName;
        C_File::LogLine(QStringLiteral("MenuLoadFile4_Click() Selezionato File ") + fileName);
        core::InizializzaFoglioVariabili();
        C_File::LoadFileLx4();
        finish(true);
        deleteUserTable.done();
    } catch (const Cancelled&) {
        C_File::LogLine(QStringLiteral("Premuto Cancel"));
    } catch (const vb::Error& e) {
        openFailed(snapshot, e, QStringLiteral("MenuLoadFile4_Click: "));
    }
}

void MenuLoadFileOld_Click()
{
    if (!dataTableOffLine())
        return;
    DeleteUserTableUntilDone deleteUserTable;
    model().DeleteUserTable = false;
    std::optional<Snapshot> snapshot;
    try {
        const Question q = saveQuestion();
        if (q == Question::Stop)
            return;
        const QString fileName = openDialog(QStringLiteral("File Ladder PLC (*.Lx2,*.Lx3)|*.lx2;*.lx3"));
        snapshot.emplace();
        dropChanges(q);
        // Rows 0 to 11 come from the older-format template.
        core::project().ProjectFile = programFile(QStringLiteral("FileInc\\Nuovo"));
        core::InizializzaFoglioVariabili();
        C_File::LoadFileLx4();
        core::project().ProjectFile = fileName;
        if (fileName.endsWith(QLatin1Char('3')))
            C_File::LoadFileLx3();
        else
            C_File::LoadFileLx2();
        ui().scrollToFirstRow();
        startWithoutHistory();
        ModuloFS::ShowStatusText(text(315));
        core::settings().PlcType = QStringLiteral("KR470A");
        core::project().IdPlc = 2;
        model().ProtocolSer = {kModbusSlave, kModbusSlave, kModbusSlave};
        model().SilentPlcSetup = true;
        ui().applyModelSilently();
        core::project().DownloadMode = core::DownloadIdle;
        core::project().ProjectUntitled = false;
        core::project().NewProject = false;
        startAnotherProject();
        ui().rebuildProjectTree();
        ui().setDataTableOffLine();
        showCaption();
        deleteUserTable.done();
    } catch (const Cancelled&) {
        dialogs::current().Beep();
    } catch (const vb::Error& e) {
        openFailed(snapshot, e, QString()); // this command writes no log lines
    }
}

void MenuBackup_Click()
{
    C_File::LogLine(QStringLiteral("MenuBackup_Click() Inizio"));
    if (!dataTableOffLine())
        return;
    DeleteUserTableUntilDone deleteUserTable;
    model().DeleteUserTable = false;
    std::optional<Snapshot> snapshot;
    try {
        Question q = Question::Go;
        if (core::project().SheetModified) {
            if (dialogs::current().MsgBox(text(684), dialogs::vbYesNo, text(114)) != dialogs::vbYes)
                return;
            q = Question::GoDropped;
        }
        // In the open project's folder, where its backups are; no project file preselected.
        const QString project = core::project().ProjectUntitled ? core::settings().LastProjectPath : core::project().ProjectFile;
        const QString fileName = openDialog(QStringLiteral("Backup file (*.bkp_lxp)|*.bkp_lxp|Backup file (*.bkp_lx5)|*.bkp_lx5"),
                                            project.isEmpty() ? QString() : QFileInfo(shell::resolvePath(project)).path());
        snapshot.emplace();
        dropChanges(q);
        readBackup(fileName, *snapshot);
        C_File::LogLine(QStringLiteral("MenuBackup_Click() Fine"));
        deleteUserTable.done();
        // The recovered project is a project like any other: its own backup, a crash's after an
        // earlier recovery, is asked about before the auto-save could write over it.
        claimBackup(fileName, BackupCheck::Ask);
    } catch (const Cancelled&) {
        C_File::LogLine(QStringLiteral("Premuto Cancel"));
    } catch (const vb::Error& e) {
        openFailed(snapshot, e, QStringLiteral("Menubackup_Click: "));
    }
}

void MenuNew_Click()
{
    C_File::LogLine(QStringLiteral("MenuNew_Click() Inizio"));
    if (!dataTableOffLine())
        return;
    DeleteUserTableUntilDone deleteUserTable;
    std::optional<Snapshot> snapshot;
    try {
        const Question q = saveQuestion();
        if (q == Question::Stop)
            return;
        snapshot.emplace();
        core::ModelState& m = model();
        m.DeleteUserTable = true;
        m.SilentPlcSetup = false;
        ui().showModelDialog(&snapshot->files());
        if (m.ChosenPlcType.isEmpty()) {
            snapshot->modelDialogClosed();
            return;
        }
        dropChanges(q);
        const std::array<QString, 3> protocols = m.ProtocolSer;

        core::project().ProjectFile = programFile(QStringLiteral("FileInc\\Nuovo") + ModuloFS::DatabaseLanguageSuffix());
        readProject(*snapshot);
        startWithoutHistory();

        m.ProtocolSer = protocols;
        core::settings().PlcType = m.ChosenPlcType;
        C_File::CloseVarDatabase();
        C_File::SelectPlcModel();
        // The template's model named the user file until now.
        ModuloFS::GetPlcDatabaseName();
        startModelFiles(snapshot->files());

        core::project().ProjectFile = untitledProjectFile();
        core::project().BuildState = core::NotBuilt;
        core::project().ProjectUntitled = true;
        core::project().SheetModified = false;
        core::project().NewProject = true;
        startAnotherProject();
        m.SilentPlcSetup = true;
        ui().applyModelSilently();
        ui().rebuildProjectTree();
        ui().setDataTableOffLine();
        showCaption();
        deleteUserTable.done();
        noteModelFileOwners();
        C_File::LogLine(QStringLiteral("MenuNew_Click() Fine"));
    } catch (const Cancelled&) {
    } catch (const vb::Error& e) {
        failed(snapshot, e);
        logError(QStringLiteral("MenuNew_Click: "), e);
        dialogs::current().MsgBox(failureText(TextNotCreated, e), dialogs::vbExclamation);
    }
}

void MenuSave_Click()
{
    if (core::project().ProjectUntitled) {
        MenuSaveFileAs_Click();
        return;
    }
    SaveToProjectFile(QStringLiteral("MenuSave_Click: "));
}

bool SaveToProjectFile(const QString& logPrefix)
{
    const QString& file = core::project().ProjectFile;
    if (!replacingConfirmed(ModuloFS::SaveTarget(file), file))
        return false; // the user keeps the file: the project stays unsaved
    try {
        ModuloFS::SaveFileLxp();
        core::project().SheetModified = false;
        startBackupAfresh();
        noteDiskFile(core::project().ProjectFile);
        showCaption();
        savedUnder(core::project().ProjectFile);
        return true;
    } catch (const vb::Error& e) {
        // Nothing was saved: the project stays modified, and the user is told.
        if (!ModuloFS::IsWriteRefused(e))
            dialogs::current().MsgBox(failureText(TextNotSaved, e), dialogs::vbCritical);
        logError(logPrefix, e);
        return false;
    }
}

void MenuSaveFileAs_Click()
{
    if (!core::project().PlcChosen) {
        C_File::EnsureProject();
        if (model().ChosenPlcType.isEmpty())
            return;
    }
    dialogs::FileRequest request;
    request.filter = kProjectFilter;
    QString offered = core::project().CommonDialogFileName;
    if (offered.contains(QLatin1String("lx")))
        offered = ModuloFS::SaveTarget(offered);
    offerSaveName(request, offered);
    // The question before a file is replaced names the file the save writes, which may be the
    // typed name with ".lxp" added: it is asked here, not by the dialog.
    request.confirmOverwrite = false;
    const std::optional<QString> chosen = dialogs::current().ShowSave(request);
    if (!chosen)
        return;
    // The typed name is kept whole: a name without ".lxp" gets it added, never cut.
    core::ProjectState& p = core::project();
    const QString target = ModuloFS::ProjectSaveName(*chosen);
    if (!replacingConfirmed(target, p.ProjectFile))
        return;
    // The caption names the new file only once it is written; a failed save leaves every name
    // of the project as it was, so none names a file that does not hold the project.
    const QString previousFile = p.ProjectFile;
    const QString previousDialogName = p.CommonDialogFileName;
    p.CommonDialogFileName = target;
    p.ProjectFile = target;
    try {
        ModuloFS::SaveFileLxp();
    } catch (const vb::Error& e) {
        p.ProjectFile = previousFile;
        p.CommonDialogFileName = previousDialogName;
        if (!ModuloFS::IsWriteRefused(e))
            dialogs::current().MsgBox(failureText(TextNotSaved, e), dialogs::vbCritical);
        logError(QStringLiteral("MenuSaveFileAs_Click: "), e);
        return;
    }
    core::settings().LastProjectPath = p.ProjectFile;
    p.SheetModified = false;
    p.ProjectUntitled = false;
    p.NewProject = false;
    startBackupAfresh();
    noteDiskFile(p.ProjectFile);
    showCaption();
    ui().rebuildProjectTree();
    savedUnder(p.ProjectFile);
}

void AutoSaveWritten()
{
    core::ProjectState& p = core::project();
    p.OwnBackupDigest = digestOf(p.OwnBackup);
    recordOwnBackup(p.MovedBackupOf.isEmpty() ? p.OwnBackup : p.MovedBackupOf, p.OwnBackupDigest);
}

void MenuTipoPLC_Click()
{
    if (!core::project().PlcChosen) {
        MenuNew_Click();
        return;
    }
    core::ModelState& m = model();
    DeleteUserTableUntilDone deleteUserTable;
    const QString oldType = core::settings().PlcType;
    const QString oldUserFileName = m.PlcFileExtension;
    // The dialog's OK sets the model's ports, the serial settings and the modified flag and
    // carries the user table over: a selection that fails afterwards puts all of it back.
    Snapshot snapshot;
    m.SilentPlcSetup = false;
    ui().showModelDialog(&snapshot.files());
    if (m.ChosenPlcType.isEmpty()) {
        snapshot.modelDialogClosed();
        return;
    }
    QStringList leftBehind;
    try {
        core::settings().PlcType = m.ChosenPlcType;
        C_File::CloseVarDatabase();
        C_File::SelectPlcModel();
        leftBehind = carryModelFiles(snapshot.files(), oldType, oldUserFileName);
        core::project().CommonDialogFileName = core::project().ProjectFile;
        ui().rebuildProjectTree();
        ui().setDataTableOffLine();
        core::project().BuildState = core::NotBuilt;
        showCaption();
        deleteUserTable.done();
    } catch (const vb::Error& e) {
        snapshot.restore();
        // Whatever was built belongs to the selection the failure undid; a compile is asked for.
        core::project().BuildState = core::NotBuilt;
        logError(QStringLiteral("MenuTipoPLC_Click: "), e);
        dialogs::current().MsgBox(failureText(TextTypeNotChanged, e), dialogs::vbCritical);
        return;
    }
    noteModelFileOwners();
    if (!leftBehind.isEmpty())
        dialogs::current().MsgBox(text(TextFilesLeftBehind) + kNewLine + leftBehind.join(kNewLine),
                                  dialogs::vbOKOnly | dialogs::vbInformation);
}

} // namespace ProjectCommands
