#pragma once
// The program-wide state of the main program, one instance of each struct. Every window and
// module reads and writes these directly; tests reset them between cases.
#include <QString>
#include <array>
#include <cstdint>

namespace core {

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
    int16_t AutoSaveSeconds = 0; // 0: no auto-save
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

// Everything else the program shares: start-up facts, the project and its build, the cursor.
struct AppState {
    // Start-up
    QString AppPath;       // program folder
    bool DevMode = false;  // started from the development folder
    bool ItalianSystem = false;
    int16_t CellSize = 0;  // twips per cell side
    bool NeedsDosBox = false;

    // Project
    QString ProjectFile;
    bool ProjectUntitled = false;
    bool NewProject = false;
    bool SheetModified = false;
    int16_t BuildState = 0;
    int16_t DownloadMode = 0;
    int16_t MaxRecordType = 0;
    QString ProgramChecksumText;
    double MessagesFileDate = 0; // 0: no date
    bool OpenFromCommandLine = false;
    QString CommandLine;
    QString CommonDialogFileName; // the main window's file dialog keeps the last name
    bool ShowSymbolNames = false;

    // Controller and link
    int32_t IdPlc = 0;
    bool PlcChosen = false;
    QString SerialSettings;
    int16_t FpgaImageFlag = 0;
    bool FastCableFlag = false;

    // What the last detection of the connected controller found ("" model: nothing held);
    // index 0 to 2 of the port arrays is SER1 to SER3.
    QString DetectedModel;
    QString DetectedDescription;
    QString DetectedProgramName;
    bool DeviceDetected = false;
    bool DeviceInBootSoftware = false;
    bool DeviceRunsMainProgram = false;
    int16_t DeviceIdPlc = 0;
    int16_t DeviceFirmwareVersion = 0;
    int16_t DeviceRegister5 = 0;
    int16_t DeviceBootVersion = 0;
    std::array<QString, 3> DeviceProtocolSer;
    std::array<QString, 3> DevicePortLabelSer;
    // The detected controller's identifier differs from the project's (set by the project tree).
    bool ModelMismatch = false;

    // Main window
    bool MainWindowLoaded = false;
    int32_t LayoutWidth = 0;
    int32_t LayoutHalfHeight = 0;

    // Cursor and visible page of the sheet window
    int32_t CurRow = 0;
    int16_t CurCol = 0;
    int16_t CurPageRow = 0;
    int16_t CurCellIndex = 0;
    int16_t HighlightedCellIndex = 0;
    int32_t SelRow = 0;
    int16_t VisibleRows = 0;
};

Settings& settings();
AppState& app();

// Back to the start values of a new process (tests call this between cases).
void resetState();

} // namespace core
