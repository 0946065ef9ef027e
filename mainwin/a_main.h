#pragma once
// Start-up of Ladrix40: one instance per program folder, the program folder, the screen test,
// the settings record, the working copies of the user database, the start line of the log and
// the toolchain decision, then the splash window, whose timer loads the main window.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace A_Main {

// Predefined registry hives, as numbers.
constexpr int32_t HKEY_CLASSES_ROOT = int32_t(0x80000000u);
constexpr int32_t HKEY_CURRENT_USER = int32_t(0x80000001u);
constexpr int32_t HKEY_LOCAL_MACHINE = int32_t(0x80000002u);
constexpr int32_t HKEY_USERS = int32_t(0x80000003u);
constexpr int32_t HKEY_PERFORMANCE_DATA = int32_t(0x80000004u);
constexpr int32_t HKEY_CURRENT_CONFIG = int32_t(0x80000005u);
constexpr int32_t HKEY_DYN_DATA = int32_t(0x80000006u);

// The start procedure. Returns when the splash window has gone: with the main window loaded
// the program runs on in the message loop; otherwise it ends.
void Main();

// Qt's own texts (standard buttons of boxes and dialogs) in the interface language of the
// language index (0 Italian, 1 English, 2 French, 3 German; any other: Qt's English).
void UseInterfaceLanguage(int16_t languageIndex);

// The command line of the program, as the open-project command reads it: the project path in
// double quotes, made absolute from the current folder, or empty.
void SetCommandLine(const QStringList& arguments);

// Screen test: sets CellSize at 96 or 120 dots per inch (the latter after the warning); any other
// resolution shows the warning and ends the program (false).
bool CheckScreenDpi();
// The four-line warning of the screen test, Italian or English.
QString ScreenWarningText(bool italian);

// Copies FileInc\UserTable.mdb of the program folder to DBswap.mdb and then to DBswapTMP.mdb.
void MakeDbWorkingCopies();

// True only when the setting LADRIX_NEEDS_DOSBOX is 1: the build's tools are native programs
// whatever the processor identifier says.
bool ProcessorNeedsDosBox();

// One value of the system's registry stand-in as text; empty when there is none. Only the
// processor identifier is known here: the machine name of the running system.
QString RegRead(int32_t& hive, QString& key, QString& valueName);

// True when another running Ladrix40 holds the program folder.
bool AnotherInstanceRunning();

// A start-up that cannot go on: a message box says why (text 912, then on a line of its own the
// file that failed and the system's reason; what is shown only when it is a file's path, else
// the reason names the file), the same goes to standard error, and the process ends with code 1.
void StartFailed(const QString& what, const QString& reason);

// Ends the process at once: no window is unloaded and nothing more is saved.
void EndProcess(int code);

// Tests: what ending the process does instead (an empty function: really end it); the logical
// dots per inch of the screen (empty: the primary screen's); the instance lock given back.
void setEndProcessForTests(std::function<void(int)> end);
void setScreenDpiForTests(std::function<double()> dpi);
void releaseInstanceLockForTests();

} // namespace A_Main
