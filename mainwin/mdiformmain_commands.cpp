// The main window's commands that hand work to other programs or to later windows: the test
// programs, the manual, the maker's pages and mail, and the memory backup.
#include "mainwin/mdiformmain.h"

#include "core/model_rules.h"
#include "core/model_selection.h"
#include "core/model_state.h"
#include "core/texts.h"
#include "link/formdatasave.h"
#include "link/formleggidatiplc.h"
#include "link/link_services.h"
#include "mainwin/maker_links.h"
#include "platform/shell/launcher.h"
#include "platform/shell/paths.h"
#include "platform/shell/standin_settings.h"

#include <QAction>

namespace {

// The setting that names the ZELTON program, shown when it is unset.
const char kZeltonSetting[] = "LADRIX_ZELTON";

// Shows text 970, then the thing that could not be started, then the reason, each on its own line,
// in an exclamation box titled with text 114.
void reportNotStarted(const QString& what, const QString& reason)
{
    dialogs::current().MsgBox(Variabili_A::LangText(970) + QStringLiteral("\r\n") + what + QStringLiteral("\r\n") + reason,
                              dialogs::vbOKOnly | dialogs::vbExclamation, Variabili_A::LangText(114));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Test programs

void MDIFormMain::StartTestProgram()
{
    // Without a held controller a detection is tried first; if none is found, text 303 is shown
    // only when another model answered, and otherwise the command just ends.
    if (!plclink::heldSlave()) {
        if (!detectWhenNoneHeld()) {
            if (plclink::otherModelAddressed())
                dialogs::current().MsgBox(Variabili_A::LangText(303), dialogs::vbOKOnly);
            return;
        }
        setDataTableOffLine();
    }

    // The model type in the settings picks one of four actions; None does nothing.
    const core::TestProgram test = core::testProgramOf(core::settings().PlcType);
    switch (test.action) {
    case core::TestProgramAction::InstalledProgram:
        // The installed program lies under the application's FileInc folder and gets two
        // arguments: the port number as text, e.g. "3" for port 3, and the project's serial
        // settings.
        startProgram(shell::joinPath(core::app().AppPath, QStringLiteral("FileInc\\") + test.file),
                     {QString::number(core::settings().ComPortNumber), core::project().SerialSettings});
        break;
    case core::TestProgramAction::ZeltonProgram:
        // An unset program is not launched; the user is shown the setting's name with text 975
        // instead.
        if (shell::zeltonProgram().isEmpty())
            reportNotStarted(QLatin1String(kZeltonSetting), Variabili_A::LangText(975));
        else
            startProgram(shell::zeltonProgram(), {});
        break;
    case core::TestProgramAction::SwitchDataTable: {
        // The data-table window is toggled: off line goes on line, on line goes off line.
        FormLeggiDatiPLC& tables = FormLeggiDatiPLC::Load();
        if (tables.OfflineFlag)
            tables.SetOnLine();
        else
            tables.SetOffLine();
        break;
    }
    case core::TestProgramAction::None:
        break;
    }
}

void MDIFormMain::startProgram(const QString& program, const QStringList& arguments)
{
    const shell::Started started = shell::launcher().start(program, arguments);
    if (!started.ok())
        reportNotStarted(program, started.error);
}

// ---------------------------------------------------------------------------------------------
// Manual, maker's pages and mail

void MDIFormMain::RunPdf()
{
    const QString stem = core::model().ManualPdfName;
    // A model with no manual name opens nothing and shows nothing.
    if (stem.isEmpty())
        return;
    static const char* const suffixes[] = {"_italiano.pdf", "_inglese.pdf", "_francese.pdf", "_tedesco.pdf"};
    const int16_t language = core::settings().LanguageIndex;
    // Language indexes 0 to 3 pick the suffix; any other index leaves the bare stem, e.g. stem M
    // with index 1 gives M_inglese.pdf, with index 7 just M.
    const QString name = stem + QLatin1String(language >= 0 && language <= 3 ? suffixes[language] : "");
    const QString folder = shell::resolvePath(QStringLiteral("c:\\Ladrix40\\Doc"));

    // Starting at not-found means a name refused by the check below is reported like a missing
    // file, without anything being opened.
    int32_t result = shell::kOpenFileNotFound;
    // The catalogue's name stays a file of the manuals' folder: never a folder, an address or
    // a file elsewhere.
    if (core::isPlainFileName(name)) {
        setBusyPointer(true);
        result = shell::launcher().open(shell::joinPath(folder, name), folder);
        setBusyPointer(false);
    }
    // Only these two results show a box: not found gives text 824, no program for the file gives
    // text 823; any other result stays silent.
    if (result == shell::kOpenFileNotFound)
        dialogs::current().MsgBox(Variabili_A::LangText(824), dialogs::vbOKOnly, Variabili_A::LangText(114));
    else if (result == shell::kOpenNoAssociation)
        dialogs::current().MsgBox(Variabili_A::LangText(823), dialogs::vbYesNo, Variabili_A::LangText(114));
}

void MDIFormMain::MenuManuale_Click()
{
    RunPdf();
}

void MDIFormMain::MenuUpdate_Click()
{
    // With the sheet modified, any answer but Yes to text 117 stops before the installer address
    // is opened; nothing is saved here.
    if (core::project().SheetModified
        && dialogs::current().MsgBox(Variabili_A::LangText(117), dialogs::vbYesNo, Variabili_A::LangText(114)) != dialogs::vbYes)
        return;
    shell::launcher().open(QString::fromLatin1(mainwin::kInstallerAddress), QString());
}

void MDIFormMain::MenuHomePage_Click()
{
    shell::launcher().open(QString::fromLatin1(mainwin::kMakerWebPage), QString());
}

void MDIFormMain::OpenSupportMail()
{
    shell::launcher().open(QStringLiteral("mailto:") + QString::fromLatin1(mainwin::kMakerSupportMail), QString());
}

// ---------------------------------------------------------------------------------------------
// Memory backup

void MDIFormMain::DataSave_Click()
{
    const FormLeggiDatiPLC& tables = FormLeggiDatiPLC::Load();
    // The backup window opens only with the data tables off line and a database named; on line
    // gives the busy box, no database gives text 351.
    if (!tables.OfflineFlag)
        dialogs::current().MsgBox(QStringLiteral("!!!!! PLC Busy !!!!!!"), dialogs::vbOKOnly);
    else if (tables.NomeDatabase.isEmpty())
        dialogs::current().MsgBox(Variabili_A::LangText(351), dialogs::vbOKOnly);
    else {
        FormDataSave& window = FormDataSave::Load();
        window.setWindowTitle(QStringLiteral("DataSave 1.1 ") + core::settings().PlcType);
        window.show();
    }
}
