#pragma once
// The exported program file (.lxbin) that the stand-alone downloader loads into a controller
// without the programming environment: the built memory image from its firmware on, then a
// trailer naming the controller model and a speed index (platform/comm/lxbinformat.h).
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace core {

// Texts of the export's refusals and failures.
constexpr int16_t TextLxbinBadIdPlc = 986;      // the identifier does not fit the trailer's byte
constexpr int16_t TextLxbinNoImage = 976;       // no memory image, or one without a program region
constexpr int16_t TextLxbinNotWritten = 977;    // the file could not be written (reason follows)

struct LxbinFile {
    QByteArray bytes;        // the file's bytes; empty when refused
    int16_t refusedText = 0; // 0, or the text that tells why there is no file
};

// The exported file for a memory image (MemoFirmLadd.bin) of the model folder plcType with the
// model's identifier idPlc. Refused: an identifier that is not one byte, and an image too short
// to hold the program region's header where the downloader reads the program length.
LxbinFile MakeLxbinFile(const QByteArray& image, const QString& plcType, int32_t idPlc);

// The export's name for a project file: the name less its last four characters, + ".lxbin".
// None unless the name ends in ".lxp" in any case and is not the untitled "*.lxp".
std::optional<QString> LxbinFileName(const QString& projectFile);

} // namespace core

namespace ExportCommands {

// The controller menu's export: writes the built program of the open project beside its project
// file. Nothing without a chosen model or a titled project; text 311 unless built. Shows no
// success message; a refusal or failure is told and leaves any earlier export as it was.
void MenuEsportaFileLXBIN_Click();

} // namespace ExportCommands
