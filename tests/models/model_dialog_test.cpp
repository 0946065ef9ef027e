// The controller model dialog, interactive and silent, and the access-code dialog.
#include "core/model_state.h"
#include "core/state.h"
#include "core/texts.h"
#include "fixture.h"
#include "core/c_file.h"
#include "platform/forms/windowfunctions.h"
#include "platform/vb/err.h"
#include "platform/vb/record.h"
#include "tests/support/clipping.h"
#include "tests/support/pageshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using Ports = std::array<QString, 3>;

class ModelDialog : public modeltest::ProgramFolder {
protected:
    void SetUp() override
    {
        ProgramFolder::SetUp();
        selectModel(QStringLiteral("KR470A"));
        core::project().NewProject = false;
    }

    // Loads the dialog for interactive use.
    FormNuovoPlc& load()
    {
        core::model().SilentPlcSetup = false;
        return FormNuovoPlc::Load();
    }
    static int entryOf(FormNuovoPlc& form, const QString& folder)
    {
        for (size_t i = 0; i < form.Entries.size(); ++i)
            if (form.Entries[i].folder == folder)
                return int(i);
        return -1;
    }
    static void choose(FormNuovoPlc& form, const QString& folder)
    {
        const int i = entryOf(form, folder);
        ASSERT_GE(i, 0) << folder.toStdString();
        form.ComboTipoPlc->setCurrentIndex(i);
    }
    static QStringList listed(FormNuovoPlc& form)
    {
        QStringList out;
        for (const auto& e : form.Entries)
            out << e.folder;
        return out;
    }
};

// After opening a project the silent dialog re-derives the protocol data from the project's
// model and protocols, then closes itself on its timer.
TEST_F(ModelDialog, SilentLoadAppliesTheProjectsProtocols)
{
    selectModel(QStringLiteral("MT640"));
    core::model().ProtocolSer = Ports{QStringLiteral("MODBUS-MASTER"), QString(), QStringLiteral("NOT-THERE")};
    core::model().SilentPlcSetup = true;
    FormNuovoPlc& form = FormNuovoPlc::Load();
    const core::ModelState& m = core::model();
    EXPECT_TRUE(core::project().PlcChosen);
    EXPECT_EQ(m.ChosenPlcType, QString());
    EXPECT_EQ(m.ProtocolSer, (Ports{QStringLiteral("MODBUS-MASTER"), QStringLiteral("MODBUS-SLAVE"), QStringLiteral("MODBUS-SLAVE")}));
    EXPECT_EQ(m.EnabledCoilSer, (std::array<int16_t, 3>{9, 0, 0}));
    EXPECT_EQ(m.PortLabelSer[2], QStringLiteral("SER3 (RS485)"));
    EXPECT_EQ(m.PlcDescription, QStringLiteral("MT640"));
    EXPECT_EQ(m.ManualPdfName, QStringLiteral("ManualeMT640"));
    EXPECT_EQ(m.PlcFileExtension, QStringLiteral("Utente.c"));
    EXPECT_EQ(m.ManualPdfNames.size(), int(form.Entries.size()));
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.TimerExit->isActive());
    EXPECT_EQ(form.TimerExit->interval(), 1000);
    form.TimerExit_Timer();
    EXPECT_FALSE(FormNuovoPlc::IsLoaded());
}

// The same protocol name twice: the later row is the one taken.
TEST_F(ModelDialog, LaterRowOfTheSameProtocolWins)
{
    open(QStringLiteral("var.mdb"))->Execute(QStringLiteral("INSERT INTO Protocolli_SER1 VALUES (9, 1, 'MODBUS-MASTER', 'lib', 'dest', '3')"));
    core::model().ProtocolSer = Ports{QStringLiteral("MODBUS-MASTER"), QString(), QString()};
    core::model().SilentPlcSetup = true;
    FormNuovoPlc& form = FormNuovoPlc::Load();
    EXPECT_EQ(form.ComboProtocolloSER[0]->currentIndex(), 3);
    EXPECT_EQ(core::model().EnabledCoilSer[0], 3);
    EXPECT_EQ(core::model().ProtocolLibSer[0], QStringLiteral("lib"));
    EXPECT_EQ(core::model().ProtocolDestSer[0], QStringLiteral("dest"));
}

// A port the model does not have gets no protocol; its other data stay as they were.
TEST_F(ModelDialog, PortsTheModelLacksGetNoProtocol)
{
    core::model().ProtocolSer = Ports{QStringLiteral("FREE-PORT"), QStringLiteral("MODBUS-MASTER"), QStringLiteral("MODBUS-MASTER")};
    core::model().EnabledCoilSer = {1, 2, 3};
    selectModel(QStringLiteral("JB700"));
    core::model().SilentPlcSetup = true;
    FormNuovoPlc::Load();
    EXPECT_EQ(core::model().ProtocolSer, (Ports{QStringLiteral("FREE-PORT"), QString(), QString()}));
    EXPECT_EQ(core::model().EnabledCoilSer, (std::array<int16_t, 3>{8, 2, 3}));
}

// A port whose flag is empty counts as missing, like one whose flag is off.
TEST_F(ModelDialog, PortWithAnEmptyFlagIsHidden)
{
    open(QStringLiteral("var.mdb"))->Execute(QStringLiteral("UPDATE PLC_Supportati SET Ser2Abilitata = NULL WHERE NomeDIRPlc = 'KR470A'"));
    core::model().ProtocolSer = Ports{QStringLiteral("MODBUS-MASTER"), QStringLiteral("MODBUS-MASTER"), QString()};
    core::model().SilentPlcSetup = true;
    FormNuovoPlc& form = FormNuovoPlc::Load();
    EXPECT_TRUE(form.PortShown[0]);
    EXPECT_FALSE(form.PortShown[1]);
    EXPECT_TRUE(form.ComboProtocolloSER[1]->isHidden());
    EXPECT_EQ(core::model().ProtocolSer, (Ports{QStringLiteral("MODBUS-MASTER"), QString(), QString()}));
}

// An internal-use model stays the project's model when a project of it is opened while the
// flag is off; the interactive dialog does not offer it.
TEST_F(ModelDialog, SilentLoadKeepsAnInternalUseModel)
{
    selectModel(QStringLiteral("ZELTON"));
    core::model().SilentPlcSetup = true;
    FormNuovoPlc& form = FormNuovoPlc::Load();
    EXPECT_EQ(core::model().PlcDescription, QStringLiteral("ZELTON"));
    EXPECT_EQ(core::model().ProtocolSer[0], QStringLiteral("MODBUS-SLAVE"));
    form.TimerExit_Timer();
    FormNuovoPlc& interactive = load();
    EXPECT_FALSE(listed(interactive).contains(QStringLiteral("ZELTON")));
    EXPECT_EQ(interactive.ComboTipoPlc->currentIndex(), 0);
}

// The lists grow with the catalogue; internal-use rows (and rows whose flag is empty) are
// listed only while the internal-use flag is on.
TEST_F(ModelDialog, InternalUseRowsAreListedOnlyWithTheFlag)
{
    auto var = open(QStringLiteral("var.mdb"));
    var->Execute(QStringLiteral("UPDATE PLC_Supportati SET UsoInterno = NULL WHERE NomeDIRPlc = 'JB700'"));
    for (int i = 0; i < 30; ++i)
        var->Execute(QStringLiteral("INSERT INTO PLC_Supportati (IDPLC, DescrizionePLC, NomeDIRPlc, \"Tipo Compilatore\", \"Dim Flash\", \"Num Nodi\", "
                                    "\"Nome Tabella Contatti\", \"Nome Tabella Bobine\", \"Nome Tabella Parametri\", UsoInterno) "
                                    "VALUES (?, ?, ?, 'H8-2134', 32768, 512, 'Contatti_KR470', 'Bobine_KR470', 'Parametri_KR470', 0)"),
                     {100 + i, QStringLiteral("X%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("X%1").arg(i)});
    var.reset();

    FormNuovoPlc& plain = load();
    EXPECT_EQ(plain.Entries.size(), 40u);
    EXPECT_FALSE(listed(plain).contains(QStringLiteral("ZELTON")));
    EXPECT_FALSE(listed(plain).contains(QStringLiteral("JB700")));
    EXPECT_EQ(core::model().PlcFileExtensions.size(), 40);
    FormNuovoPlc::Unload();

    core::settings().InternalUseFlag = true;
    FormNuovoPlc& internal = load();
    EXPECT_EQ(internal.Entries.size(), 42u);
    EXPECT_TRUE(listed(internal).contains(QStringLiteral("ZELTON")));
    EXPECT_TRUE(listed(internal).contains(QStringLiteral("JB700")));
    EXPECT_EQ(listed(internal).first(), QStringLiteral("JB700")) << "listed by description";
}

// Closing the dialog without OK changes nothing, the protocols included.
TEST_F(ModelDialog, ClosingWithoutOkChangesNothing)
{
    core::model().ProtocolSer = Ports{QStringLiteral("FREE-PORT"), QStringLiteral("MODBUS-MASTER"), QString()};
    const core::ProjectState before = core::project();
    forms::setModalHookForTests([this](QWidget& d) {
        auto& form = static_cast<FormNuovoPlc&>(d);
        choose(form, QStringLiteral("KR310"));
        // Picking a model preselects MODBUS-SLAVE on every shown port.
        EXPECT_EQ(form.ComboProtocolloSER[0]->currentText(), QStringLiteral("MODBUS-SLAVE"));
        EXPECT_EQ(form.ComboProtocolloSER[1]->currentText(), QStringLiteral("MODBUS-SLAVE"));
        form.close();
    });
    FormNuovoPlc::ShowModal();
    EXPECT_FALSE(FormNuovoPlc::IsLoaded());
    EXPECT_EQ(core::model().ChosenPlcType, QString());
    EXPECT_EQ(core::model().ProtocolSer, (Ports{QStringLiteral("FREE-PORT"), QStringLiteral("MODBUS-MASTER"), QString()}));
    EXPECT_EQ(core::project().SerialSettings, before.SerialSettings);
    EXPECT_EQ(core::project().PlcChosen, before.PlcChosen);
    EXPECT_FALSE(core::project().SheetModified);
}

// OK sets the serial settings of the chosen model and marks an opened project modified.
TEST_F(ModelDialog, OkSetsTheModelsSerialSettings)
{
    const std::pair<const char*, const char*> cases[] = {{"MT560", "57600,n,8,1"}, {"MT640", "57600,n,8,1"}, {"KR310", "57600,n,8,1"},
                                                         {"KR480x1", "19200,n,8,1"}, {"RCQ900", "19200,n,8,1"}};
    for (const auto& [folder, settings] : cases) {
        core::project().SerialSettings.clear();
        core::project().SheetModified = false;
        core::model().DeleteUserTable = true;
        FormNuovoPlc& form = load();
        choose(form, QString::fromLatin1(folder));
        form.Command1_Click();
        EXPECT_FALSE(FormNuovoPlc::IsLoaded());
        EXPECT_EQ(core::model().ChosenPlcType, QString::fromLatin1(folder));
        EXPECT_EQ(core::project().SerialSettings, QString::fromLatin1(settings)) << folder;
        EXPECT_TRUE(core::project().PlcChosen);
        EXPECT_EQ(core::project().DownloadMode, 100);
        EXPECT_TRUE(core::project().SheetModified);
        EXPECT_FALSE(core::model().DeleteUserTable);
    }
    // A project made by New is not marked.
    core::project().NewProject = true;
    core::project().SheetModified = false;
    FormNuovoPlc& form = load();
    form.Command1_Click();
    EXPECT_FALSE(core::project().SheetModified);
}

// A shown port without a protocol (its table empty): OK only beeps.
TEST_F(ModelDialog, OkWithoutAProtocolOnlyBeeps)
{
    open(QStringLiteral("var.mdb"))->Execute(QStringLiteral("DELETE FROM Protocolli_SER2"));
    FormNuovoPlc& form = load();
    choose(form, QStringLiteral("KR480x1"));
    EXPECT_EQ(form.ComboProtocolloSER[1]->count(), 0);
    form.Command1_Click();
    EXPECT_EQ(scripted->beeps(), 1);
    EXPECT_TRUE(FormNuovoPlc::IsLoaded());
    EXPECT_EQ(core::model().ChosenPlcType, QString());
    choose(form, QStringLiteral("JB700")); // no SER2
    form.Command1_Click();
    EXPECT_EQ(core::model().ChosenPlcType, QStringLiteral("JB700"));
}

// Changing the model of an open project carries the user's own table to the new model's
// database, through DBswap.mdb.
TEST_F(ModelDialog, ChangingModelCarriesTheUserTable)
{
    addUserRow(QStringLiteral("DatiKR470A_ita.mdb"), 1, QStringLiteral("level"), 4000);
    addUserRow(QStringLiteral("DatiKR470A_ita.mdb"), 2, QStringLiteral("speed"), 4001);
    addUserRow(QStringLiteral("DatiKR480x1_ita.mdb"), 1, QStringLiteral("stale"), 9);
    core::model().DeleteUserTable = false;
    FormNuovoPlc& form = load();
    choose(form, QStringLiteral("KR480x1"));
    form.Command1_Click();
    const QStringList expected{QStringLiteral("level@4000"), QStringLiteral("speed@4001")};
    EXPECT_EQ(userRows(QStringLiteral("DatiKR480x1_ita.mdb")), expected);
    EXPECT_EQ(userRows(QStringLiteral("DBswap.mdb")), expected);
    EXPECT_EQ(core::model().ChosenPlcType, QStringLiteral("KR480x1"));
}

// For a new project the new model's user table starts empty and the current one stays out of
// DBswap.mdb.
TEST_F(ModelDialog, NewProjectEmptiesTheUserTable)
{
    addUserRow(QStringLiteral("DatiKR470A_ita.mdb"), 1, QStringLiteral("current"), 1);
    addUserRow(QStringLiteral("DatiMT560_ita.mdb"), 1, QStringLiteral("left over"), 2);
    core::model().DeleteUserTable = true;
    FormNuovoPlc& form = load();
    choose(form, QStringLiteral("MT560"));
    form.Command1_Click();
    EXPECT_TRUE(userRows(QStringLiteral("DatiMT560_ita.mdb")).isEmpty());
    EXPECT_TRUE(userRows(QStringLiteral("DBswap.mdb")).isEmpty());
    EXPECT_FALSE(core::model().DeleteUserTable);
}

// When the table cannot be carried the choice is not made: nothing of the project changes and
// the dialog stays open.
TEST_F(ModelDialog, FailedCarryMakesNoChoice)
{
    core::model().DeleteUserTable = false;
    core::model().ProtocolSer = Ports{QStringLiteral("FREE-PORT"), QString(), QString()};
    QFile::remove(fileInc(QStringLiteral("DatiKR310_ita.mdb")));
    FormNuovoPlc& form = load();
    choose(form, QStringLiteral("KR310"));
    EXPECT_THROW(form.Command1_Click(), vb::Error);
    EXPECT_TRUE(FormNuovoPlc::IsLoaded());
    EXPECT_EQ(core::model().ChosenPlcType, QString());
    EXPECT_FALSE(core::project().PlcChosen);
    EXPECT_EQ(core::model().ProtocolSer[0], QStringLiteral("FREE-PORT"));
    EXPECT_FALSE(core::project().SheetModified);
}

// The right access code switches the internal-use listing and closes both dialogs without a
// choice; anything else changes nothing.
TEST_F(ModelDialog, AccessCodeSwitchesInternalUse)
{
    const struct { const char* typed; bool accepted; } cases[] = {{"7590", true}, {"7590 ", false}, {"", false}, {"759", false}};
    for (const auto& c : cases) {
        core::settings().InternalUseFlag = false;
        forms::setModalHookForTests([&](QWidget& d) {
            if (auto* form = qobject_cast<FormNuovoPlc*>(&d)) {
                form->CmdInternalUse_Click();
                return;
            }
            auto& access = static_cast<DlgEnableInternal&>(d);
            EXPECT_EQ(access.TxtPwd->echoMode(), QLineEdit::Password);
            access.TxtPwd->setText(QString::fromLatin1(c.typed));
            access.OKButton_Click();
            EXPECT_EQ(DlgEnableInternal::IsLoaded(), !c.accepted);
        });
        FormNuovoPlc::ShowModal();
        EXPECT_EQ(core::settings().InternalUseFlag, c.accepted) << c.typed;
        EXPECT_FALSE(DlgEnableInternal::IsLoaded());
        EXPECT_FALSE(FormNuovoPlc::IsLoaded());
        EXPECT_EQ(core::model().ChosenPlcType, QString());
    }
}

// The code is typed blind, one "*" per character, under the question title.
TEST_F(ModelDialog, AccessCodeDialogMasksTheCode)
{
    DlgEnableInternal& access = DlgEnableInternal::Load();
    EXPECT_EQ(access.windowTitle(), Variabili_A::LangText(114));
    EXPECT_EQ(access.LblWarning->text(), Variabili_A::LangText(847));
    EXPECT_EQ(access.CancelButton->text(), QStringLiteral("Annulla"));
    access.TxtPwd->setText(QStringLiteral("75x0 "));
    EXPECT_EQ(access.TxtPwd->displayText(), QStringLiteral("*****"));
}

// Each accepted code inverts the flag, so the code given in two openings restores it; the
// next opening of the model dialog lists by the flag in force.
TEST_F(ModelDialog, AccessCodeTwiceRestoresTheFlag)
{
    for (bool start : {false, true}) {
        core::settings().InternalUseFlag = start;
        for (int opening = 0; opening < 2; ++opening) {
            forms::setModalHookForTests([](QWidget& d) {
                if (auto* form = qobject_cast<FormNuovoPlc*>(&d)) {
                    form->CmdInternalUse_Click();
                    return;
                }
                auto& access = static_cast<DlgEnableInternal&>(d);
                access.TxtPwd->setText(QStringLiteral("7590"));
                access.OKButton_Click();
            });
            FormNuovoPlc::ShowModal();
            EXPECT_EQ(core::settings().InternalUseFlag, opening == 0 ? !start : start);
            forms::setModalHookForTests({});
            FormNuovoPlc& form = load();
            EXPECT_EQ(listed(form).contains(QStringLiteral("ZELTON")), core::settings().InternalUseFlag);
            FormNuovoPlc::Unload();
        }
    }
}

TEST_F(ModelDialog, AccessCodeIsASetting)
{
    qputenv("LADRIX_INTERNAL_CODE", "1234");
    EXPECT_EQ(internalUseAccessCode(), QStringLiteral("1234"));
    DlgEnableInternal& access = DlgEnableInternal::Load();
    access.TxtPwd->setText(QStringLiteral("7590"));
    access.OKButton_Click();
    EXPECT_FALSE(core::settings().InternalUseFlag);
    access.TxtPwd->setText(QStringLiteral("1234"));
    access.OKButton_Click();
    EXPECT_TRUE(core::settings().InternalUseFlag);
    qunsetenv("LADRIX_INTERNAL_CODE");
    EXPECT_EQ(internalUseAccessCode(), QStringLiteral("7590"));
}

// Every text the program's windows show: captions, labels, buttons, what line edits display, list
// entries and tips.
QStringList shownTexts()
{
    QStringList texts;
    for (QWidget* w : QApplication::allWidgets()) {
        texts << w->windowTitle() << w->toolTip();
        if (auto* label = qobject_cast<QLabel*>(w))
            texts << label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            texts << edit->displayText() << edit->placeholderText();
        else if (auto* list = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < list->count(); ++i)
                texts << list->itemText(i);
    }
    return texts;
}

QStringList& programMessages()
{
    static QStringList messages;
    return messages;
}

// A wrong and then the right code, with the model dialog logging its lines meanwhile: the
// code is found neither in the log, nor in any window, nor in what the program prints.
TEST_F(ModelDialog, TheAccessCodeIsNeverLoggedNorShown)
{
    const QString code = QStringLiteral("Qz4471");
    qputenv("LADRIX_INTERNAL_CODE", code.toLatin1());
    programMessages().clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { programMessages() << message; });

    QStringList whileOpen;
    for (const QString& typed : {QStringLiteral("Qz4470"), code}) {
        forms::setModalHookForTests([&](QWidget& d) {
            if (auto* form = qobject_cast<FormNuovoPlc*>(&d)) {
                C_File::LogLine(QStringLiteral("model dialog open"));
                form->CmdInternalUse_Click();
                return;
            }
            auto& access = static_cast<DlgEnableInternal&>(d);
            access.TxtPwd->setText(typed);
            whileOpen << shownTexts();
            access.OKButton_Click();
            whileOpen << shownTexts();
        });
        FormNuovoPlc::ShowModal();
    }
    qInstallMessageHandler(previous);
    qunsetenv("LADRIX_INTERNAL_CODE");

    ASSERT_TRUE(core::settings().InternalUseFlag) << "the right code was taken";
    const QByteArray log = vb::readWholeFile(C_File::LogFilePath());
    ASSERT_TRUE(log.contains("model dialog open"));
    EXPECT_FALSE(log.contains(code.toLatin1()));
    EXPECT_FALSE(log.contains("Qz447"));
    ASSERT_FALSE(whileOpen.isEmpty());
    EXPECT_TRUE(whileOpen.filter(QStringLiteral("Qz447")).isEmpty()) << whileOpen.filter(QStringLiteral("Qz447")).join(u',').toStdString();
    EXPECT_TRUE(programMessages().filter(QStringLiteral("Qz447")).isEmpty());
}

// The dialog takes the data-table window off-line before it changes anything.
TEST_F(ModelDialog, LoadTakesTheDataTableWindowOffLine)
{
    FormLeggiDatiPLC& tables = FormLeggiDatiPLC::Load();
    tables.OfflineFlag = false;
    tables.NomeDatabase.clear();
    load();
    EXPECT_TRUE(tables.OfflineFlag);
    EXPECT_EQ(tables.NomeDatabase, QStringLiteral("DatiKR470A_ita.mdb"));
}

// A fixed window: it can be moved and closed, never minimised, maximised or resized, and it
// takes the size of the ports the chosen model shows, one to three, with nothing cut off.
TEST_F(ModelDialog, IsAFixedWindowSizedToThePortsItShows)
{
    FormNuovoPlc& form = load();
    form.show();
    EXPECT_EQ(forms::windowFunctions(form), forms::WindowFunction::Close | forms::WindowFunction::Move);
    EXPECT_FALSE(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    const std::pair<const char*, int> cases[] = {{"QKR303", 1}, {"MT560", 3}, {"KR480x1", 2}, {"MT640", 3}, {"QKR303", 1}};
    int heightOfOne = 0;
    for (const auto& [folder, ports] : cases) {
        SCOPED_TRACE(folder);
        choose(form, QString::fromLatin1(folder));
        QCoreApplication::processEvents();
        int shown = 0;
        for (const QComboBox* list : form.ComboProtocolloSER)
            shown += list->isVisibleTo(&form) ? 1 : 0;
        EXPECT_EQ(shown, ports);
        EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "the user can resize it";
        EXPECT_EQ(form.size(), form.maximumSize());
        for (const QWidget* w : form.findChildren<QWidget*>()) {
            if (w->parentWidget() == &form && w->isVisibleTo(&form)) {
                EXPECT_TRUE(form.rect().contains(w->geometry())) << w->metaObject()->className();
            }
        }
        if (ports == 1)
            heightOfOne = heightOfOne ? heightOfOne : form.height();
        EXPECT_EQ(form.height() > heightOfOne, ports > 1) << "the window keeps the size of more ports";
        const std::string file = "model-dialog-" + std::to_string(ports) + "-ports.png";
        EXPECT_TRUE(testsupport::saveScreenshot(form.grab().toImage(), file.c_str()));
    }
    FormNuovoPlc::Unload();
}

// The model dialog and the access-code dialog in each language: every caption fits, nothing of
// the model dialog is cut at its bottom, the titles show whole.
TEST_F(ModelDialog, EveryTextFitsInEachLanguage)
{
    for (int16_t language = 0; language < 4; ++language) {
        SCOPED_TRACE(language);
        core::settings().LanguageIndex = language;
        FormNuovoPlc& form = load();
        form.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(testsupport::clipped(form), "");
        // Each model shows its own ports: the dialog holds them all, whichever comes first.
        for (int entry = int(form.Entries.size()) - 1; entry >= 0; --entry) {
            form.ComboTipoPlc->setCurrentIndex(entry);
            QCoreApplication::processEvents();
            EXPECT_EQ(testsupport::clipped(form), "") << form.Entries[size_t(entry)].folder.toStdString();
            for (const QWidget* w : form.findChildren<QWidget*>()) {
                if (w->isVisibleTo(&form) && w->parentWidget() == &form) {
                    EXPECT_LT(w->geometry().bottom(), form.height()) << form.Entries[size_t(entry)].folder.toStdString();
                }
            }
        }
        const std::string file = "model-dialog-" + std::to_string(language) + ".png";
        EXPECT_TRUE(testsupport::saveScreenshot(form.grab().toImage(), file.c_str()));
        FormNuovoPlc::Unload();

        DlgEnableInternal& access = DlgEnableInternal::Load();
        access.show();
        EXPECT_EQ(testsupport::clipped(access), "");
        const std::string accessFile = "access-code-dialog-" + std::to_string(language) + ".png";
        EXPECT_TRUE(testsupport::saveScreenshot(access.grab().toImage(), accessFile.c_str()));
        DlgEnableInternal::Unload();
    }
}

} // namespace
