#pragma once
// The program-wide state of the main program, one instance of each struct, split by concern.
// Every window and module reads and writes these directly. The link keeps what a detection
// found (link/link_services.h), the monitor and the data-table window their own values.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <map>

namespace core {

// The auto-save interval of an installation with no settings stored: one of the intervals the
// auto-save dialog offers, the one it falls back to. A stored interval is taken as it stands.
constexpr int16_t DefaultAutoSaveSeconds = 60;

// The user settings kept in the settings record between runs (settings_record.h).
struct Settings {
    int16_t ComPortNumber = 0;
    QString PlcType;
    int16_t LanguageIndex = 0;
    int32_t SheetBackColor = 0;
    int32_t DescriptionColor = 0;
    int32_t BookmarkColor = 0;
    int32_t FunctionColor = 0;
    int32_t AreaTitleColor = 0;
    QString CellFontName;
    int16_t CellFontSize = 0;
    bool CellFontBold = false;
    bool CellFontItalic = false;
    bool CellFontStrike = false;
    bool CellFontUnderline = false;
    bool HighlightActiveLines = false;
    bool KeepNcSymbol = false;
    int16_t AutoSaveSeconds = DefaultAutoSaveSeconds; // 0 or less: no auto-save
    int32_t LogPosition = 0;     // below 1: the log starts at byte 1
    QString LastProjectPath;
    bool InternalUseFlag = false;
    bool ShowEditorNotice = false;
    bool MultiPlcMode = false;
    int16_t PlcReplyDelayMs = 0;
    int16_t PcRetryDelayMs = 0;
};

// Build states.
constexpr int16_t NotBuilt = 1;
constexpr int16_t Built = 2;
constexpr int16_t DownloadIdle = 100;

// What a build was made from (build_inputs.h); an empty digest: no build.
struct BuildInputs {
    QByteArray digest;
    bool logicImage = false; // an MT560 memory image with the expansion's logic image
    bool operator==(const BuildInputs&) const = default;
};

// Start-up facts and the main window's layout.
struct AppState {
    QString AppPath;       // program folder
    bool DevMode = false;  // started from the development folder
    bool ItalianSystem = false;
    int16_t CellSize = 0;  // twips per cell side
    bool NeedsDosBox = false;
    bool OpenFromCommandLine = false;
    QString CommandLine;

    bool MainWindowLoaded = false;
    int32_t LayoutWidth = 0;
    int32_t LayoutHalfHeight = 0;
};

// The open project: its file, its state and build, and the controller it is for.
struct ProjectState {
    QString ProjectFile;
    bool ProjectUntitled = false;
    bool NewProject = false;
    bool SheetModified = false;
    // Edits since the project was opened, saved, recovered or last backed up by the auto-save:
    // with none the backup keeps what it holds (a reader's "modified" for a file read in part is
    // no edit).
    int32_t EditsSinceBackup = 0;
    // The project was recovered from a backup under a name of its own, which may be another
    // file of the user's: the first Save asks before it replaces that file.
    bool NameUnconfirmed = false;
    // A backup found different from the project that could not be set aside: the auto-save
    // leaves it.
    QString HeldBackup;
    // The backup name the auto-save may write: since the project took its name, that backup was
    // found absent, equal to the project's file, or set aside (never another run's work).
    QString OwnBackup;
    // The SHA-256 of OwnBackup as this run last wrote or found it, empty while there is none:
    // a backup on disk that differs was written by another run (another installation on a shared
    // folder), whose work the auto-save sets aside before it writes.
    QByteArray OwnBackupDigest;
    // The backup name another run writes (another installation on a shared folder), found so once
    // this run's own backup there was written over: OwnBackup is then a name of this run's own
    // beside it, and this run never sets that run's backup aside again.
    QString MovedBackupOf;
    // The project file as this run read or last saved it (its path and SHA-256, empty when there
    // was none): a Save that finds it changed on disk asks before it replaces it.
    QString DiskFile;
    QByteArray DiskFileDigest;
    // The project of the command line was opened: a backup that differs from it is offered once
    // the main window is shown.
    bool BackupOfferPending = false;
    // The files a change of controller type left in the previous model's folder, by what they
    // hold (user code, variables, messages): a later change to a model that uses them again
    // brings them back instead of starting them from its templates.
    std::map<int, QString> LeftModelFiles;
    int16_t BuildState = 0;
    BuildInputs BuiltFrom; // of the last build that succeeded
    int16_t DownloadMode = 0;
    int16_t MaxRecordType = 0;
    QString ProgramChecksumText;
    double MessagesFileDate = 0; // 0: no date
    QString CommonDialogFileName; // the main window's file dialog keeps the last name

    int32_t IdPlc = 0;
    bool PlcChosen = false;
    QString SerialSettings;
    int16_t FpgaImageFlag = 0;
    bool FastCableFlag = false;
    bool MemoryCardFlag = false; // the send command runs from the memory card window
    int16_t ModelFirmwareVersion = 0; // the first number of the model folder's VerFirm.txt
};

// What the sheet window shows: the cursor, the visible page and the names view. The editor
// owns it; the compiler, the project reader and the monitor read it.
struct SheetView {
    int32_t CurRow = 0;
    int16_t CurCol = 0;
    int16_t CurPageRow = 0;
    int16_t CurCellIndex = 0;
    int16_t HighlightedCellIndex = 0;
    int32_t SelRow = 0;
    int16_t SelCol = 0;
    int16_t VisibleRows = 0;
    bool ShowSymbolNames = false;
    bool HideComments = false; // contact, coil and comparison labels without their comments
    // The last horizontal cursor step went right; Backspace steps on that way.
    bool LastStepRight = false;
    // A contact or coil dialog is open on the cursor cell: the sheet window drops every key.
    bool CellDialogOpen = false;
    // An element drag is in progress: a wire step on the last column lays no coil.
    bool DragActive = false;
    // The sheet column and page row under the mouse at its last move over the grid; the column
    // lies below 0 or above 17 when the mouse has left the grid with a button held.
    int32_t MouseCol = 0;
    int16_t MouseRow = 0;

    // A block file chosen for import waits for the press on the row where it goes.
    bool InsertFilePending = false;
    QString InsertFileName;
    // F9 or F10 in column 0 marked a block's first row; the next press marks its last.
    bool BlockCutPending = false;
    bool BlockCopyPending = false;
    // The block's first and last sheet rows.
    std::array<int32_t, 2> BlockRows{};
    // F11 pastes the sheet window's cell clipboard.
    bool CellClipValid = false;
    // A block copy or cut has filled the block clipboard and the scratch block file since the
    // last export and the last single-cell copy or cut: F11 pastes the block, the export needs it.
    bool BlockClipValid = false;
};

// The variable window's two public flags. The editors, the project commands and the monitor
// read and write them whether or not the window is loaded.
struct VariableWindowState {
    // The sheet or the table's texts changed since the last rebuild of the variable table;
    // the rebuild runs only while it is set and clears it.
    bool VariabileModificata = false;
    // The variable window is loaded: the editors rebuild the table only then.
    bool FormNomiDescrizioniCaricato = false;
};

// The program-wide instances; vb::resetProgramState() sets them back to their start values.
Settings& settings();
AppState& app();
ProjectState& project();
// The user changed the project: it is unsaved, and the auto-save has something new to keep.
void markProjectEdited();
SheetView& sheetView();
VariableWindowState& variableWindow();

// The folder the save dialog offers an untitled project: the last project's folder when it
// exists on this system, else the home folder.
QString UntitledSaveFolder();

// ProjectFile as the caption and the project tree show it. An untitled project is stored as a
// folder and "*.lxp" (or "*.lx5"), where the folder may be the fixed Windows installation
// folder: it is shown in the folder it would be saved in here.
QString ShownProjectFile(const QString& projectFile);

} // namespace core
