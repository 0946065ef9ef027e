#include "platform/shell/standin_settings.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace shell {

namespace {

// Editors that need a terminal to show anything.
bool isTerminalEditor(const QStringList& words)
{
    // Only the file name is compared, so both /usr/bin/vim and vim match. emacs is not in this
    // list because it needs a terminal only with -nw or --no-window-system.
    static const QStringList kTerminal{QStringLiteral("vi"), QStringLiteral("vim"), QStringLiteral("nvim"),
                                       QStringLiteral("view"), QStringLiteral("nano"), QStringLiteral("pico"),
                                       QStringLiteral("ed"), QStringLiteral("joe"), QStringLiteral("jed"),
                                       QStringLiteral("micro"), QStringLiteral("mg"), QStringLiteral("ne"),
                                       QStringLiteral("mcedit"), QStringLiteral("kak"), QStringLiteral("hx"),
                                       QStringLiteral("vim.tiny"), QStringLiteral("vim.basic")};
    if (words.isEmpty())
        return false;
    // QFileInfo drops any directory from the first word: "/usr/bin/nano -w" gives "nano".
    const QString program = QFileInfo(words.first()).fileName();
    if (program == QLatin1String("emacs"))
        return words.contains(QStringLiteral("-nw")) || words.contains(QStringLiteral("--no-window-system"));
    return kTerminal.contains(program);
}

} // namespace

EditorChoice findEditor()
{
    // splitCommand keeps a double-quoted stretch as one word. Any non-empty setting is taken as it
    // stands, with no terminal check and no PATH search.
    const QStringList setting = QProcess::splitCommand(qEnvironmentVariable("LADRIX_EDITOR"));
    if (!setting.isEmpty())
        return {setting, QString()};
    QStringList terminalEditor;
    QStringList tried{QStringLiteral("LADRIX_EDITOR (not set)")};
    // VISUAL comes before EDITOR. A graphical one returns at once; a terminal one is only noted in
    // tried and kept for later.
    for (const char* name : {"VISUAL", "EDITOR"}) {
        const QStringList words = QProcess::splitCommand(qEnvironmentVariable(name));
        if (words.isEmpty()) {
            tried << QStringLiteral("%1 (not set)").arg(QLatin1String(name));
        } else if (!isTerminalEditor(words)) {
            return {words, QString()};
        } else {
            tried << QStringLiteral("%1=%2 (needs a terminal)").arg(QLatin1String(name), words.join(QLatin1Char(' ')));
            // When both name terminal editors, VISUAL's is kept, since it is met first.
            if (terminalEditor.isEmpty())
                terminalEditor = words;
        }
    }
    // Editors with the option that keeps them running until their window closes.
    const char* const known[][2] = {{"gedit", "--wait"}, {"kate", "--block"}, {"code", "--wait"},
                                    {"gvim", "--nofork"}, {"geany", "--new-instance"}, {"emacs", nullptr}};
    QStringList missing;
    // The first program found on PATH wins, in the table's order. emacs has no option, so it
    // starts with its path alone.
    for (const auto& [program, option] : known) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(program));
        if (path.isEmpty()) {
            missing << QLatin1String(program);
            continue;
        }
        QStringList words{path};
        if (option)
            words << QLatin1String(option);
        return {words, QString()};
    }
    // Reached only when no program of the table is on PATH, so missing names all of them.
    tried << missing.join(QStringLiteral(", ")) + QStringLiteral(" (not on PATH)");
    if (terminalEditor.isEmpty()) {
        // PATH is searched only when neither VISUAL nor EDITOR named a terminal editor, and nano
        // is tried before vi.
        for (const char* program : {"nano", "vi"}) {
            const QString path = QStandardPaths::findExecutable(QLatin1String(program));
            if (!path.isEmpty()) {
                terminalEditor = QStringList{path};
                break;
            }
        }
    }
    // With nothing found, tried reads like "LADRIX_EDITOR (not set); VISUAL (not set); EDITOR (not
    // set); gedit, kate, code, gvim, geany, emacs (not on PATH); nano, vi (not on PATH)".
    if (terminalEditor.isEmpty()) {
        tried << QStringLiteral("nano, vi (not on PATH)");
        return {{}, tried.join(QStringLiteral("; "))};
    }
    // The desktop's terminal, or the plain X terminal; each waits here for the editor to end.
    for (const char* terminal : {"x-terminal-emulator", "xterm"}) {
        // The editor's words follow -e unchanged, e.g. {xterm-path, "-e", "/usr/bin/nano"}.
        const QString path = QStandardPaths::findExecutable(QLatin1String(terminal));
        if (!path.isEmpty())
            return {QStringList{path, QStringLiteral("-e")} + terminalEditor, QString()};
    }
    // Only the editor's file name is reported, not its options.
    tried << QStringLiteral("x-terminal-emulator, xterm for %1 (not on PATH)").arg(QFileInfo(terminalEditor.first()).fileName());
    return {{}, tried.join(QStringLiteral("; "))};
}

QStringList editorCommand()
{
    // tried is dropped here, so a caller sees only an empty list when there is no editor.
    return findEditor().command;
}

double toolTimeoutSeconds()
{
    bool ok = false;
    const double seconds = qEnvironmentVariable("LADRIX_TOOL_TIMEOUT").trimmed().toDouble(&ok);
    // A value that is not a number, or is zero or negative ("abc", "-5"), gives 120; " 2.5 " gives
    // 2.5.
    return ok && seconds > 0 ? seconds : 120.0;
}

bool needsDosBox()
{
    // Only "1" after trimming counts: "true" or "yes" leave it off.
    return qEnvironmentVariable("LADRIX_NEEDS_DOSBOX").trimmed() == QLatin1String("1");
}

QString zeltonProgram()
{
    // The value is returned as set; nothing here searches PATH for it.
    return qEnvironmentVariable("LADRIX_ZELTON").trimmed();
}

} // namespace shell
