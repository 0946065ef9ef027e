#pragma once
// Message boxes, input boxes and the common dialogs behind one interface, so that tests can
// install scripted answers and nothing waits for a human. This part links no widget library:
// core uses it, and each program installs the real dialogs (qtdialogs.h) when it starts.
#include <QColor>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QPrinter;

namespace dialogs {

enum Buttons { vbOKOnly = 0, vbOKCancel = 1, vbAbortRetryIgnore = 2, vbYesNoCancel = 3, vbYesNo = 4, vbRetryCancel = 5 };
enum Icon { vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64 };
// Buttons and icon combine into one code, as in vbYesNo | vbQuestion.
constexpr int operator|(Buttons b, Icon i) { return int(b) | int(i); }
constexpr int operator|(Icon i, Buttons b) { return int(b) | int(i); }
enum Result { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// Flags of a file request, with the common dialog's values. The Qt dialogs have no read-only box
// and their open dialog takes existing files only, whatever the flags.
enum FileFlags { cdlOFNHideReadOnly = 4, cdlOFNFileMustExist = 4096 };

struct FileRequest { // open and save dialogs
    QString title;
    QString filter; // Windows style "Ladder project (*.lxp)|*.lxp|All files|*.*"
    int filterIndex = 1;
    QString initDir;
    QString fileName;
    QString defaultExt;
    int flags = 0; // FileFlags combined
    // A save dialog asks before the chosen file is replaced, unless the caller asks itself.
    bool confirmOverwrite = true;
};

struct FontChoice {
    QString name;
    double size = 8; // points; the font dialog answers halves such as 8.5
    bool bold = false, italic = false, strike = false, underline = false;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Closing the box counts as Cancel (or OK for an OK-only box).
    virtual int MsgBox(const QString& prompt, int buttonsAndIcon = vbOKOnly, const QString& title = QString()) = 0;
    virtual std::optional<QString> InputBox(const QString& prompt, const QString& title = QString(),
                                            const QString& defaultText = QString()) = 0; // nullopt = Cancel
    virtual std::optional<QString> ShowOpen(const FileRequest& request) = 0; // nullopt = Cancel
    virtual std::optional<QString> ShowSave(const FileRequest& request) = 0;
    virtual std::optional<QColor> ShowColor(const QColor& initial) = 0;
    virtual std::optional<FontChoice> ShowFont(const FontChoice& initial) = 0;
    virtual bool ShowPrinter(QPrinter& printer) = 0; // false = Cancel
    virtual void Beep() = 0;
};

// The installed implementation. With none installed every call is reported as a missing
// installation (vb::reportMissingInterface) and answered as if the box were closed.
Dialogs& current();
void install(std::unique_ptr<Dialogs> d); // replaces it (nullptr: none)
// Installs d (nullptr: none) and hands back the one it replaced (nullptr if there was none).
std::unique_ptr<Dialogs> exchange(std::unique_ptr<Dialogs> d);

// Button-and-icon code helpers, also used by the Qt implementation.
int buttonsOf(int buttonsAndIcon); // vbOKOnly .. vbRetryCancel
int iconOf(int buttonsAndIcon);    // 0 or vbCritical .. vbInformation
int cancelResultOf(int buttonsAndIcon); // what closing the box answers
// Message-box text: CR LF, CR alone and LF alone all break a line.
QString normalizeLineBreaks(const QString& text);
// "Desc (*.a)|*.a|All files|*.*" -> Qt name filters "Desc (*.a)", "All files (*.*)".
QStringList qtNameFilters(const QString& windowsFilter);

} // namespace dialogs
