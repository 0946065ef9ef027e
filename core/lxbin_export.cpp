/*
 * Builds the exported program file from the current model's memory image and writes it beside the
 * project file. MenuEsportaFileLXBIN_Click checks the model, the build and the target name.
 * exportedFile then reads MemoFirmLadd.bin of the model folder and hands it to MakeLxbinFile,
 * which drops the kernel area and appends the trailer. A refusal travels as a text number in
 * LxbinFile; the reason string is filled only for read or write failures, and tell shows both in
 * one message box.
 */
#include "core/lxbin_export.h"
#include "core/build_inputs.h"

#include "core/model_rules.h"
#include "core/project_ui.h"
#include "core/state.h"
#include "core/texts.h"
#include "platform/comm/lxbinformat.h"
#include "platform/dialogs/dialogs.h"
#include "platform/shell/paths.h"
#include "platform/vb/err.h"
#include "platform/vb/record.h"

#include <QDir>
#include <QFileInfo>

namespace core {

LxbinFile MakeLxbinFile(const QByteArray& image, const QString& plcType, int32_t idPlc)
{
    // The trailer holds the identifier in a single byte, so only 0 to 255 pass.
    if (idPlc < 0 || idPlc > 255)
        return {QByteArray(), TextLxbinBadIdPlc};
    // Without the header the downloader would split nothing, or read a length past the end.
    const qsizetype programAt = isPanelModel(plcType) ? lxbin::kProgramAtPanel : lxbin::kProgramAtController;
    if (image.size() < lxbin::kKernelArea + programAt + lxbin::kRegionHeaderLength)
        return {QByteArray(), TextLxbinNoImage};
    QByteArray out;
    // Output length is the image less its kernel area, plus the trailer.
    out.reserve(image.size() - lxbin::kKernelArea + lxbin::kTrailerLength);
    out.append(image.constData() + lxbin::kKernelArea, image.size() - lxbin::kKernelArea);
    out.append(lxbin::trailerBytes({uint8_t(idPlc), lxbinSpeedIndexOf(plcType)}));
    return {out, 0};
}

std::optional<QString> LxbinFileName(const QString& projectFile)
{
    const QString lower = projectFile.toLower();
    // Example: "Plant.LXP" passes the lower-case test, and left(size - 4) drops ".LXP" to give
    // "Plant.lxbin"; the untitled "*.lxp" gives nothing.
    if (!lower.endsWith(QLatin1String(".lxp")) || lower.endsWith(QLatin1String("*.lxp")))
        return std::nullopt;
    return projectFile.left(projectFile.size() - 4) + QStringLiteral(".lxbin");
}

} // namespace core

namespace ExportCommands {
namespace {

void tell(int16_t text, const QString& reason)
{
    QString message = Variabili_A::LangText(text);
    // The reason goes on its own line, and only when there is one.
    if (!reason.isEmpty())
        message += QStringLiteral("\r\n") + reason;
    dialogs::current().MsgBox(message, dialogs::vbOKOnly | dialogs::vbExclamation);
}

// The file's bytes, or the text that tells why there are none.
core::LxbinFile exportedFile(QString& reason)
{
    const QString source = shell::resolvePath(QStringLiteral("c:\\Ladrix40\\Vostek\\") + core::settings().PlcType
                                              + QStringLiteral("\\MemoFirmLadd.bin"));
    // A missing image is refused with no reason, as a too-short image is.
    if (!QFileInfo(source).isFile())
        return {QByteArray(), core::TextLxbinNoImage};
    QByteArray image;
    try {
        image = vb::readWholeFile(source);
    } catch (const vb::Error& e) {
        // The reason names the file with native separators, followed by the error's description.
        reason = QDir::toNativeSeparators(source) + QStringLiteral(": ") + e.description();
        return {QByteArray(), core::TextLxbinNotWritten};
    }
    // The model folder and identifier are read at export time, from the current settings and
    // project.
    return core::MakeLxbinFile(image, core::settings().PlcType, core::project().IdPlc);
}

} // namespace

void MenuEsportaFileLXBIN_Click()
{
    const core::ProjectState& p = core::project();
    // Without a model the command does nothing and shows nothing.
    if (!p.PlcChosen)
        return;
    // Only a successful build, from the project as it stands, leaves an image that belongs to it.
    if (core::buildCurrency() != core::BuildCurrency::Current) {
        dialogs::current().MsgBox(Variabili_A::LangText(311), dialogs::vbOKOnly);
        return;
    }
    const std::optional<QString> target = core::LxbinFileName(p.ProjectFile);
    // An untitled project or a name without ".lxp" ends the command silently.
    if (!target)
        return;

    core::projectUi().setBusyPointer(true);
    QString reason;
    core::LxbinFile file = exportedFile(reason);
    if (file.refusedText == 0) {
        try {
            // Written beside the target and renamed: an earlier export stays whole on failure.
            vb::writeFileAtomically(shell::resolvePath(*target), file.bytes);
        } catch (const vb::Error& e) {
            // A write failure reuses the not-written text but names the target, not the image.
            file.refusedText = core::TextLxbinNotWritten;
            reason = QDir::toNativeSeparators(*target) + QStringLiteral(": ") + e.description();
        }
    }
    // The pointer is restored before any message is shown.
    core::projectUi().setBusyPointer(false);
    if (file.refusedText != 0)
        tell(file.refusedText, reason);
}

} // namespace ExportCommands
