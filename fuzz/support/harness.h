#pragma once
// What every fuzz target shares: a program started once per process in a scratch installation
// (the installed databases and templates, model folders), windows and dialogs that answer like
// a user who accepts nothing, the program-wide state reset before each input, and a check that
// stops the run with a message when a property of a reader fails.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace core { struct Sheet; }

namespace fuzz {

// Starts the program's application object and lays out the scratch installation; the
// harness's LLVMFuzzerInitialize calls it for every target (the seed writer calls it itself).
void startProgram(int* argc, char*** argv);

// The scratch installation's root (program folder and installation root in one).
QString root();
QString fileInc(const QString& name);

// Back to a fresh program with the fake windows and dialogs installed and the installation's
// files as they were; then, by level, the sheet allocated, and the model KR470A selected as an
// open leaves it.
enum class Fresh { Bare, Sheet, Model };
void freshProgram(Fresh level);

// Writes bytes as the file at path (replacing it).
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// A failed property: the message goes to standard error and the run stops with a crash report
// libFuzzer keeps with its input.
[[noreturn]] void fail(const char* what, const QString& detail = QString());
inline void require(bool ok, const char* what, const QString& detail = QString())
{
    if (!ok)
        fail(what, detail);
}

// What the next open dialog answers (nullopt: Cancel).
std::optional<QString>& openAnswerSlot();

QByteArray bytesOf(const uint8_t* data, size_t size);

// The main status bar's last text since freshProgram.
QString statusText();

// Every stored property of the cell (row, col) as text; of a blank cell, its code and comment.
QString cellText(int row, int col);
QString cellText(const core::Sheet& sheet, int row, int col);

// Where the sheet differs from an earlier copy, for the message of a failed property.
QString differenceFrom(const core::Sheet& earlier);

// Everything the project readers may change in memory, as one comparable digest: the row count,
// every cell a user sees something in (a blank cell only by its code and comment, blanks being
// no text), the variable table, the model, its protocols and the settings (less the log
// position and the last project's path, which every open command moves).
QByteArray projectDigest();

// Contents of the files of the model folders and the user-data databases' user tables.
QByteArray filesDigest();

} // namespace fuzz
