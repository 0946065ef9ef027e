// The data tables' row editor and value editor against a simulated controller and a copy of
// the installed KR470A user-data database: permissions, saving, delete, copy into the user's
// table, the on-line round trip, and every display mode's reading and writing.
#include "link/commonsmrx.h"
#include "link/formleggidatiplc.h"
#include "link/link_services.h"
#include "link/portfailure.h"
#include "link/valueeditor.h"

#include "core/texts.h"
#include "platform/dialogs/qtdialogs.h"
#include "platform/forms/graphicbutton.h"
#include "platform/grid/flexgrid.h"
#include "platform/sstab/sstab.h"
#include "tests/link/fixture.h"
#include "tests/support/clipping.h"
#include "tests/support/defaultlocale.h"
#include "tests/support/loadedwaits.h"
#include "tests/support/simcontroller.h"
#include "tests/support/windowinput.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace linktest {
namespace {

using testsupport::SimulatedController;

constexpr int kSystem = 0;
constexpr int kAnalog = 1;
constexpr int kUser = 3;

struct StoredRow {
    int index;
    QString description;
    int idWord;
    int permissions;
    bool operator==(const StoredRow&) const = default;
};

void PrintTo(const StoredRow& r, std::ostream* os)
{
    *os << r.index << " " << r.description.toStdString() << " " << r.idWord << " " << r.permissions;
}

class RowEditor : public ProgramFolder {
protected:
    void SetUp() override
    {
        ProgramFolder::SetUp();
        ASSERT_TRUE(sim.started());
        core::settings().ComPortNumber = int16_t(sim.comPort());
    }

    static void detected()
    {
        plclink::DetectionResult& d = plclink::detection();
        d.DetectedModel = QStringLiteral("KR470A");
        d.DeviceDetected = true;
        d.DeviceRunsMainProgram = true;
        d.DeviceInBootSoftware = false;
        d.DeviceIdPlc = int16_t(core::project().IdPlc);
        plclink::holdDetectedController();
    }

    // The window off-line on a tab, as a serial link was set up before and the project's
    // controller detected.
    FormLeggiDatiPLC& window(int tab)
    {
        detected();
        FormLeggiDatiPLC& w = FormLeggiDatiPLC::Load();
        w.resize(420, 330);
        w.show();
        plclink::CommonSMRX().setSettings(QStringLiteral("19200,n,8,1"));
        w.SSTabPrinc->setTab(tab);
        w.SetOffLine();
        return w;
    }

    // Presses the row button of grid row `row`.
    static void openRow(FormLeggiDatiPLC& w, int row) { w.cmdEditDatabase_MouseDown(row - w.FirstVisibleRow); }

    std::unique_ptr<dao::Database> data(const FormLeggiDatiPLC& w) const { return open(w.NomeDatabase); }

    void exec(const FormLeggiDatiPLC& w, const QString& sql, const QVariantList& params = {}) const { data(w)->Execute(sql, params); }

    void userRows(const FormLeggiDatiPLC& w, const QStringList& descriptions) const
    {
        for (int i = 0; i < descriptions.size(); ++i)
            exec(w, QStringLiteral("INSERT INTO TabUTENTE (IndiceOrdinamento, Descrizione, IDWord, Visualizzazione, AbilitaModifica) "
                                   "VALUES (?, ?, ?, ?, 63)"),
                 {i + 1, descriptions[i], 4000 + i, w.DisplayModeNames[0]});
    }

    std::vector<StoredRow> stored(const FormLeggiDatiPLC& w, const QString& table) const
    {
        const std::unique_ptr<dao::Database> db = data(w);
        auto rs = db->OpenQuery(QStringLiteral("SELECT IndiceOrdinamento, Descrizione, IDWord, AbilitaModifica FROM %1 ORDER BY rowid")
                                         .arg(dao::Database::QuoteIdentifier(table)));
        std::vector<StoredRow> out;
        for (; !rs->EOF(); rs->MoveNext())
            out.push_back({rs->Field(0).toInt(), rs->Field(1).toString(), rs->Field(2).toInt(), rs->Field(3).toInt()});
        return out;
    }

    std::vector<ctlsim::LogEntry> requests()
    {
        std::vector<ctlsim::LogEntry> out;
        for (const ctlsim::LogEntry& e : sim->log())
            if (e.kind == ctlsim::LogEntry::Kind::Modbus)
                out.push_back(e);
        return out;
    }
    // (register, value) of each write, in order.
    std::vector<std::pair<int, int>> writes()
    {
        std::vector<std::pair<int, int>> out;
        for (const ctlsim::LogEntry& e : requests())
            if (e.function == 6)
                out.emplace_back(e.first, e.values.empty() ? -1 : int(e.values[0]));
        return out;
    }

    // Every stored value of a table, with its storage type (quote() writes 4000 and '4000'
    // differently), row by row in stored order.
    QStringList tableBytes(const FormLeggiDatiPLC& w, const QString& table) const
    {
        const std::unique_ptr<dao::Database> db = data(w);
        auto rs = db->OpenQuery(QStringLiteral("SELECT rowid || '|' || quote(IndiceOrdinamento) || '|' || quote(Descrizione) || '|' || "
                                               "quote(IDWord) || '|' || quote(Visualizzazione) || '|' || quote(AbilitaModifica) || '|' || "
                                               "quote(TabellaAll) || '|' || quote(Formattazione) || '|' || quote(Bit_Cifra) || '|' || "
                                               "quote(FattoreConversione) || '|' || quote(MascheraBit) FROM %1 ORDER BY rowid")
                                    .arg(dao::Database::QuoteIdentifier(table)));
        QStringList out;
        for (; !rs->EOF(); rs->MoveNext())
            out << rs->Field(0).toString();
        return out;
    }

    // Clicks a button as the user does, through the window system, and waits until its click
    // has been handled (boxes are scripted, so nothing waits for a person).
    static void clickThroughWindow(QPushButton& button)
    {
        QSignalSpy clicked(&button, &QPushButton::clicked);
        testsupport::WindowInput(button).click(button);
        const QDeadlineTimer deadline(10 * testsupport::kLoadedAnswerMs);
        while (clicked.isEmpty() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(clicked.size(), 1) << "the click did not reach the button";
    }

    static QString text(int16_t n) { return Variabili_A::LangText(n); }

    // Closing the editor reads the register box again: a register it takes is stored (and put
    // back to 4000 for the next case); one it refuses says 376, keeps 4000 and holds the editor
    // open until the box is put right.
    void closeExpectingRegister(FormLeggiDatiPLC& w, std::optional<int> saved)
    {
        const qsizetype beforeClose = scripted->msgBoxPrompts().size();
        w.cmdQuitUserDataForm_Click();
        if (saved) {
            ASSERT_TRUE(w.frmUserData->isHidden());
            EXPECT_EQ(stored(w, QStringLiteral("TabUTENTE"))[0].idWord, *saved);
            EXPECT_EQ(scripted->msgBoxPrompts().size(), beforeClose);
            exec(w, QStringLiteral("UPDATE TabUTENTE SET IDWord = 4000"));
        } else {
            EXPECT_FALSE(w.frmUserData->isHidden());
            EXPECT_EQ(stored(w, QStringLiteral("TabUTENTE"))[0].idWord, 4000);
            EXPECT_EQ(scripted->msgBoxPrompts().mid(beforeClose), QStringList{text(376)});
            w.txtIdWord->setText(QStringLiteral("4000"));
            w.cmdQuitUserDataForm_Click();
            ASSERT_TRUE(w.frmUserData->isHidden());
        }
    }
    static bool portOpen() { return plclink::CommonSMRXLoaded() && plclink::CommonSMRX().PortOpen(); }

    SimulatedController sim{testsupport::pacedConfig("KR470A")};
};

// --- Permissions --------------------------------------------------------------------------------

TEST_F(RowEditor, PermissionBitsDecideWhatTheEditorAllows)
{
    struct Case {
        const char* permissions;
        const char* lookup;
        bool descr, reg, mode, write, copy, del;
    };
    const Case cases[] = {
        {"63", "", true, true, true, true, true, true},
        {"0", "", false, false, false, false, false, false},
        {"39", "TabRunStop", true, true, false, true, false, false},
        {"-1", "", true, true, true, true, true, true},
        {"", "", false, false, false, false, false, false},
        {"abc", "", false, false, false, false, false, false},
    };
    FormLeggiDatiPLC& w = window(kSystem);
    sim->setReg(4000, 1234);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.permissions);
        exec(w, QStringLiteral("UPDATE TabSistema SET AbilitaModifica = ?, TabellaAll = ?, IDWord = 4000, Visualizzazione = ? WHERE IndiceOrdinamento = 2"),
             {QString::fromLatin1(c.permissions), QString::fromLatin1(c.lookup), w.DisplayModeNames[0]});
        openRow(w, 2);
        ASSERT_FALSE(w.frmUserData->isHidden());
        EXPECT_EQ(w.txtDescr->isEnabled(), c.descr);
        EXPECT_EQ(w.txtIdWord->isEnabled(), c.reg);
        EXPECT_EQ(w.cmbVisual->isEnabled(), c.mode);
        EXPECT_EQ(w.txtbox1->isEnabled(), c.write);
        EXPECT_EQ(w.cmdWriteDato->isEnabled(), c.write);
        EXPECT_EQ(w.cmdCopia->isEnabled(), c.copy);
        EXPECT_EQ(w.cmdEliminaRecord->isEnabled(), c.del);
        EXPECT_TRUE(w.cmdQuitUserDataForm->isEnabled());
        EXPECT_EQ(w.txtbox1->text(), QStringLiteral("1234")) << "the value is shown whatever the bits";
        EXPECT_EQ(w.txtIdWord->text(), QStringLiteral("4000"));
        EXPECT_EQ(w.lblTitolo->text(), text(415));
        EXPECT_EQ(w.cmdQuitUserDataForm->text(), text(422));
        w.cmdQuitUserDataForm_Click();
        EXPECT_TRUE(w.frmUserData->isHidden());
    }
    EXPECT_TRUE(scripted->calls().empty());
}

TEST_F(RowEditor, WithoutASerialLinkNothingIsReadAndWritingIsOff)
{
    FormLeggiDatiPLC& w = window(kSystem);
    plclink::UnloadCommonSMRX(); // a fresh master: no serial link set up yet
    ASSERT_TRUE(plclink::CommonSMRX().Settings().isEmpty());
    exec(w, QStringLiteral("UPDATE TabSistema SET AbilitaModifica = 63 WHERE IndiceOrdinamento = 2"));
    sim->clearLog();
    openRow(w, 2);
    ASSERT_FALSE(w.frmUserData->isHidden());
    EXPECT_FALSE(w.frmWriteDato->isEnabled());
    EXPECT_FALSE(w.cmdWriteDato->isEnabled());
    EXPECT_TRUE(w.cmdCopia->isEnabled());
    EXPECT_TRUE(w.txtbox1->text().isEmpty());
    EXPECT_TRUE(requests().empty());
}

// --- Closing and saving -------------------------------------------------------------------------

TEST_F(RowEditor, RegisterIsSavedOnlyFromATextThatIsWhollyANumber)
{
    struct Case {
        const char* typed;
        std::optional<int> saved; // none: text 376, the editor stays open
    };
    // A fraction is refused: rounded it would be another register than typed.
    const Case cases[] = {{"&H10", 16}, {"2.5", std::nullopt}, {"3.5", std::nullopt}, {"4.0", 4}, {"1e3", 1000}, {" 12 ", 12},
                          {"70000", std::nullopt}, {"-1", std::nullopt}, {"99999999999", std::nullopt},
                          // Val reads a number from these that is not the text: 12, 0, 0, 0, 0.
                          {"12abc", std::nullopt}, {"0x10", std::nullopt}, {"abc", std::nullopt},
                          {"", std::nullopt}, {"\uFF11\uFF12", std::nullopt},
                          // Val reads these as 0: neither is register 0.
                          {"-&H10", std::nullopt}, {"&O40000000000", std::nullopt}};
    FormLeggiDatiPLC& w = window(kUser);
    userRows(w, {QStringLiteral("A")});
    w.SetOffLine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const qsizetype seen = scripted->msgBoxPrompts().size();
        exec(w, QStringLiteral("UPDATE TabUTENTE SET IDWord = 4000"));
        core::project().SheetModified = false;
        core::project().BuildState = 2;
        openRow(w, 1);
        w.txtIdWord->setText(QString::fromUtf8(c.typed));
        closeExpectingRegister(w, c.saved);
        EXPECT_EQ(scripted->msgBoxPrompts().size(), seen + (c.saved ? 0 : 1));
        // A register change alone marks nothing, even in the user's table.
        EXPECT_FALSE(core::project().SheetModified);
        EXPECT_EQ(core::project().BuildState, 2);
    }
}

TEST_F(RowEditor, DescriptionsMarkTheProjectOnlyInTheUsersTable)
{
    for (const int tab : {kSystem, kUser}) {
        SCOPED_TRACE(tab);
        core::project().SheetModified = false;
        core::project().BuildState = 2;
        FormLeggiDatiPLC& w = window(tab);
        if (tab == kUser)
            userRows(w, {QStringLiteral("A")});
        else
            exec(w, QStringLiteral("UPDATE TabSistema SET AbilitaModifica = 1 WHERE IndiceOrdinamento = 1"));
        w.SetOffLine();
        openRow(w, 1);
        w.txtDescr->clear();
        QTest::keyClicks(w.txtDescr, QStringLiteral("Pressure"));
        w.cmdQuitUserDataForm_Click();
        EXPECT_EQ(stored(w, w.TableNames[tab])[0].description, QStringLiteral("Pressure"));
        EXPECT_EQ(w.mfgPrinc[size_t(tab)]->TextMatrix(1, 0), QStringLiteral("Pressure"));
        EXPECT_EQ(core::project().SheetModified, tab == kUser);
        EXPECT_EQ(core::project().BuildState, tab == kUser ? 1 : 2);
        FormLeggiDatiPLC::Unload();
    }
    EXPECT_TRUE(scripted->calls().empty());
}

TEST_F(RowEditor, TheDescriptionTakesFortyCharactersAndTheModeBoxNoTyping)
{
    FormLeggiDatiPLC& w = window(kSystem);
    exec(w, QStringLiteral("UPDATE TabSistema SET AbilitaModifica = 63, TabellaAll = '' WHERE IndiceOrdinamento = 1"));
    openRow(w, 1);
    w.txtDescr->clear();
    QTest::keyClicks(w.txtDescr, QString(50, QLatin1Char('x')));
    EXPECT_EQ(w.txtDescr->text().size(), 40);
    const QString before = w.cmbVisual->currentText();
    QTest::keyClicks(w.cmbVisual, QStringLiteral("B"));
    EXPECT_EQ(w.cmbVisual->currentText(), before);
}

TEST_F(RowEditor, ARowButtonPastAGapInTheNumberingSays375)
{
    FormLeggiDatiPLC& w = window(kUser);
    userRows(w, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    exec(w, QStringLiteral("UPDATE TabUTENTE SET IndiceOrdinamento = 4 WHERE IndiceOrdinamento = 3"));
    w.SetOffLine();
    openRow(w, 3);
    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList{text(375)});
    EXPECT_TRUE(w.frmUserData->isHidden());
    EXPECT_TRUE(w.OfflineFlag);
    EXPECT_TRUE(w.cmdQuitUserDataForm->isEnabled());
}

// --- Delete and copy ----------------------------------------------------------------------------

TEST_F(RowEditor, DeletingRowTwoOfFourRenumbersTheRest)
{
    FormLeggiDatiPLC& w = window(kUser);
    userRows(w, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    w.SetOffLine();
    openRow(w, 2);
    w.cmdEliminaRecord_Click();
    EXPECT_TRUE(w.frmUserData->isHidden());
    const std::vector<StoredRow> expected{{1, QStringLiteral("A"), 4000, 63}, {2, QStringLiteral("C"), 4002, 63}, {3, QStringLiteral("D"), 4003, 63}};
    EXPECT_EQ(stored(w, QStringLiteral("TabUTENTE")), expected);
    const grid::FlexGrid& g = *w.mfgPrinc[kUser];
    ASSERT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.TextMatrix(2, 0), QStringLiteral("C"));
    EXPECT_TRUE(core::project().SheetModified);
    EXPECT_EQ(core::project().BuildState, 1);
    EXPECT_TRUE(scripted->calls().empty());
}

// Rows are deleted one after another down to none: each delete is saved with no box, closes the
// editor and leaves the grid showing what is stored; the last row's delete leaves an empty table.
TEST_F(RowEditor, DeletingRowsDownToAnEmptyTable)
{
    struct Case {
        const char* name;
        QStringList rows;
        std::vector<int> deletes; // the grid row deleted, in order
    };
    const Case cases[] = {
        {"the only row", {QStringLiteral("A")}, {1}},
        {"three rows, the middle, the last, the only one", {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, {2, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormLeggiDatiPLC& w = window(kUser);
        exec(w, QStringLiteral("DELETE FROM TabUTENTE"));
        userRows(w, c.rows);
        std::vector<StoredRow> expected;
        for (int i = 0; i < c.rows.size(); ++i)
            expected.push_back({i + 1, c.rows[i], 4000 + i, 63});
        for (const int row : c.deletes) {
            SCOPED_TRACE(row);
            w.SetOffLine();
            openRow(w, row);
            ASSERT_FALSE(w.frmUserData->isHidden());
            core::project().SheetModified = false;
            const qsizetype boxesBefore = scripted->msgBoxPrompts().size();
            w.cmdEliminaRecord_Click();
            expected.erase(expected.begin() + (row - 1));
            for (size_t i = 0; i < expected.size(); ++i)
                expected[i].index = int(i + 1);
            EXPECT_EQ(stored(w, QStringLiteral("TabUTENTE")), expected);
            EXPECT_TRUE(w.frmUserData->isHidden());
            EXPECT_FALSE(w.RecordDeleted);
            EXPECT_TRUE(core::project().SheetModified);
            EXPECT_EQ(scripted->msgBoxPrompts().mid(boxesBefore), QStringList{});
            const grid::FlexGrid& g = *w.mfgPrinc[kUser];
            ASSERT_EQ(g.Rows(), int(expected.size()) + 1);
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(g.TextMatrix(int(i + 1), 0), expected[i].description);
        }
        EXPECT_TRUE(expected.empty());
    }
}

TEST_F(RowEditor, ADeleteFailingInItsTransactionLeavesTheTableAsItWas)
{
    FormLeggiDatiPLC& w = window(kUser);
    userRows(w, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    // The renumbering fails half-way, after the delete and a first renumbered row.
    exec(w, QStringLiteral("CREATE TRIGGER stop_renumbering BEFORE UPDATE OF IndiceOrdinamento ON TabUTENTE "
                           "WHEN NEW.IndiceOrdinamento = 3 BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
    const std::vector<StoredRow> before = stored(w, QStringLiteral("TabUTENTE"));
    w.SetOffLine();
    openRow(w, 2);
    core::project().SheetModified = false;
    w.cmdEliminaRecord_Click();
    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList{text(376)});
    EXPECT_EQ(stored(w, QStringLiteral("TabUTENTE")), before);
    EXPECT_FALSE(w.frmUserData->isHidden());
    EXPECT_FALSE(w.RecordDeleted);
    EXPECT_FALSE(core::project().SheetModified);

    // Closing still saves the row that is there.
    w.cmdQuitUserDataForm_Click();
    EXPECT_TRUE(w.frmUserData->isHidden());
    EXPECT_EQ(stored(w, QStringLiteral("TabUTENTE")), before);
}

TEST_F(RowEditor, ADeleteOnALockedDatabaseSays376)
{
    FormLeggiDatiPLC& w = window(kUser);
    userRows(w, {QStringLiteral("A"), QStringLiteral("B")});
    const std::vector<StoredRow> before = stored(w, QStringLiteral("TabUTENTE"));
    w.SetOffLine();
    openRow(w, 1);
    std::unique_ptr<dao::Database> other = data(w);
    other->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
    w.cmdEliminaRecord_Click();
    other->Execute(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList{text(376)});
    EXPECT_EQ(stored(w, QStringLiteral("TabUTENTE")), before);
    EXPECT_FALSE(w.frmUserData->isHidden());
}

TEST_F(RowEditor, CopiesAreAppendedToTheUsersTableWithAllPermissions)
{
    FormLeggiDatiPLC& w = window(kSystem);
    userRows(w, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")});
    exec(w, QStringLiteral("UPDATE TabSistema SET AbilitaModifica = 8, FattoreConversione = 0.5, MascheraBit = 3 WHERE IndiceOrdinamento = 1"));
    const std::vector<StoredRow> system = stored(w, QStringLiteral("TabSistema"));
    w.SetOffLine();
    openRow(w, 1);
    w.cmdCopia_Click();
    EXPECT_TRUE(w.frmUserData->isHidden());
    std::vector<StoredRow> user = stored(w, QStringLiteral("TabUTENTE"));
    ASSERT_EQ(user.size(), 6u);
    EXPECT_EQ(user[5], (StoredRow{6, system[0].description, system[0].idWord, 63}));
    const std::unique_ptr<dao::Database> db = data(w);
    auto rs = db->OpenQuery(QStringLiteral("SELECT TabellaAll, FattoreConversione, MascheraBit FROM TabUTENTE WHERE IndiceOrdinamento = 6"));
    EXPECT_EQ(rs->Field(0).toString(), QStringLiteral("TabRunStop"));
    EXPECT_DOUBLE_EQ(rs->Field(1).toDouble(), 0.5);
    EXPECT_EQ(rs->Field(2).toInt(), 3);
    EXPECT_TRUE(core::project().SheetModified);
    EXPECT_EQ(core::project().BuildState, 1);

    // A row of the user's table itself is appended at its end.
    w.SSTabPrinc->setTab(kUser);
    openRow(w, 2);
    w.cmdCopia_Click();
    user = stored(w, QStringLiteral("TabUTENTE"));
    ASSERT_EQ(user.size(), 7u);
    EXPECT_EQ(user[6], (StoredRow{7, QStringLiteral("B"), 4001, 63}));
    EXPECT_EQ(w.mfgPrinc[kUser]->Rows(), 8);
    EXPECT_TRUE(scripted->calls().empty());
}

// --- On-line and off-line -----------------------------------------------------------------------

TEST_F(RowEditor, TheEditorTakesTheWindowOffLineAndBackOnlyWhenItWasOnLine)
{
    FormLeggiDatiPLC& w = window(kSystem);
    detected();
    w.SetOnLine();
    ASSERT_FALSE(w.OfflineFlag);
    openRow(w, 1);
    EXPECT_TRUE(w.OfflineFlag);
    EXPECT_FALSE(portOpen());
    EXPECT_FALSE(w.SSTabPrinc->isEnabled());
    w.cmdQuitUserDataForm_Click();
    EXPECT_FALSE(w.OfflineFlag);
    EXPECT_TRUE(portOpen());

    w.SetOffLine();
    openRow(w, 1);
    w.cmdQuitUserDataForm_Click();
    EXPECT_TRUE(w.OfflineFlag);
    EXPECT_FALSE(portOpen());
    EXPECT_TRUE(w.SSTabPrinc->isEnabled());
    EXPECT_TRUE(scripted->calls().empty());
}

TEST_F(RowEditor, GoingOffLineSavesAndClosesTheEditorFirst)
{
    FormLeggiDatiPLC& w = window(kSystem);
    detected();
    w.SetOnLine();
    openRow(w, 1);
    w.txtDescr->setText(QStringLiteral("Saved by the switch"));
    w.SetOffLine();
    EXPECT_TRUE(w.frmUserData->isHidden());
    EXPECT_TRUE(w.OfflineFlag);
    EXPECT_FALSE(portOpen());
    EXPECT_EQ(stored(w, QStringLiteral("TabSistema"))[0].description, QStringLiteral("Saved by the switch"));
}

TEST_F(RowEditor, APortReportWhileReadingIsShownOnceAndTheEditorStaysOpen)
{
    FormLeggiDatiPLC& w = window(kSystem);
    exec(w, QStringLiteral("UPDATE TabSistema SET Visualizzazione = ?, TabellaAll = '' WHERE IndiceOrdinamento = 1"), {w.DisplayModeNames[2]});
    // The controller was detected on COM9, whose adapter has gone since.
    core::settings().ComPortNumber = 9;
    detected();
    qputenv("LADRIX_COM9", QByteArray("/nonexistent/ttyRowEditor"));
    openRow(w, 1);
    qunsetenv("LADRIX_COM9");
    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList{text(401)});
    EXPECT_FALSE(w.frmUserData->isHidden());
    EXPECT_TRUE(w.OfflineFlag);
    EXPECT_TRUE(w.cmdQuitUserDataForm->isEnabled());
    // A write meets the same port: one report, and no word about an unacknowledged write.
    w.cmbVisual->setCurrentIndex(2);
    w.txtbox1->setText(QStringLiteral("65536"));
    w.cmdWriteDato_Click();
    EXPECT_EQ(scripted->msgBoxPrompts(), (QStringList{text(401), text(401)}));
    EXPECT_FALSE(w.frmUserData->isHidden());
}

// --- Value editor -------------------------------------------------------------------------------

struct ValueWriteCase {
    const char* name;
    int mode;
    const char* typed;
    std::vector<std::pair<int, int>> written; // in order
    int16_t message;                          // 0: none
};

void PrintTo(const ValueWriteCase& c, std::ostream* os)
{
    *os << c.name;
}

class ValueWrites : public RowEditor, public ::testing::WithParamInterface<ValueWriteCase> {};

TEST_P(ValueWrites, TextsAreCheckedThenWrittenWordByWord)
{
    const ValueWriteCase& c = GetParam();
    FormLeggiDatiPLC& w = window(kSystem);
    sim->setReg(4000, 0x5A3C);
    sim->setReg(4001, 0x1111);
    sim->clearLog();
    EXPECT_EQ(w.ReadWriteDato(w.DisplayModeNames[size_t(c.mode)], 4000, 0, QString::fromUtf8(c.typed)), QString());
    EXPECT_EQ(writes(), c.written);
    if (c.written.empty()) {
        EXPECT_TRUE(requests().empty()) << "a refused text reaches the controller";
    }
    const QStringList expected = c.message ? QStringList{Variabili_A::LangText(c.message)} : QStringList{};
    if (c.message == 666) {
        ASSERT_EQ(scripted->msgBoxPrompts().size(), 1);
        EXPECT_TRUE(scripted->msgBoxPrompts()[0].startsWith(text(666)));
    } else {
        EXPECT_EQ(scripted->msgBoxPrompts(), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ValueWrites,
    ::testing::Values(
        ValueWriteCase{"m0_70000", 0, "70000", {}, 408}, ValueWriteCase{"m0_minus1", 0, "-1", {}, 408},
        ValueWriteCase{"m0_12_6_rounds", 0, "12.6", {{4000, 13}}, 0}, ValueWriteCase{"m0_abc", 0, "abc", {}, 408},
        ValueWriteCase{"m0_huge", 0, "99999999999", {}, 408},
        ValueWriteCase{"m1_min", 1, "-32768", {{4000, 0x8000}}, 0}, ValueWriteCase{"m1_40000", 1, "40000", {}, 409},
        ValueWriteCase{"m2_65536", 2, "65536", {{4000, 1}, {4001, 0}}, 0},
        ValueWriteCase{"m2_minus1", 2, "-1", {{4000, 0xFFFF}, {4001, 0xFFFF}}, 0},
        ValueWriteCase{"m2_minus65536", 2, "-65536", {{4000, 0xFFFF}, {4001, 0}}, 0},
        ValueWriteCase{"m2_abc", 2, "abc", {}, 412}, ValueWriteCase{"m2_3e9", 2, "3000000000", {}, 412},
        ValueWriteCase{"m3_101b", 3, "101b", {{4000, 5}}, 0}, ValueWriteCase{"m13_101B", 13, "101B", {{4000, 5}}, 0},
        ValueWriteCase{"m14_101b", 14, "101b", {{4000, 5}}, 0}, ValueWriteCase{"m3_102b", 3, "102b", {}, 410},
        ValueWriteCase{"m3_lone_b", 3, "b", {}, 410}, ValueWriteCase{"m13_empty", 13, "", {}, 410},
        ValueWriteCase{"m3_65536", 3, "10000000000000000b", {}, 410},
        ValueWriteCase{"m4_7FFF", 4, "0x7FFF", {{4000, 0x7FFF}}, 0}, ValueWriteCase{"m4_FFFF", 4, "0xFFFF", {{4000, 0xFFFF}}, 0},
        ValueWriteCase{"m4_10000", 4, "0x10000", {}, 411}, ValueWriteCase{"m4_no_prefix", 4, "7F", {}, 411},
        ValueWriteCase{"m4_capital_X", 4, "0X7F", {}, 411}, ValueWriteCase{"m4_prefix_only", 4, "0x", {}, 411},
        ValueWriteCase{"m5_10000", 5, "0x10000", {{4001, 0}, {4000, 1}}, 0},
        ValueWriteCase{"m5_1A", 5, "0x1A", {{4001, 0x1A}, {4000, 0}}, 0},
        ValueWriteCase{"m5_11_chars", 5, "0x123456789", {}, 413},
        ValueWriteCase{"m6_AB", 6, "AB", {{4000, 0x4142}}, 0}, ValueWriteCase{"m6_A", 6, "A", {}, 407},
        ValueWriteCase{"m7_A", 7, "A", {{4000, 0x5A41}}, 0}, ValueWriteCase{"m7_AB", 7, "AB", {}, 406},
        ValueWriteCase{"m10_A", 10, "A", {{4000, 0x5A41}}, 0}, ValueWriteCase{"m8_A", 8, "A", {{4000, 0x413C}}, 0},
        ValueWriteCase{"m9_anything", 9, "123", {}, 0},
        ValueWriteCase{"m12_1A", 12, "0x1A", {{4000, 0x1A}}, 0}, ValueWriteCase{"m12_no_prefix", 12, "1A", {}, 411},
        ValueWriteCase{"m12_10000", 12, "0x10000", {}, 411},
        ValueWriteCase{"m15_8_point", 15, "8.", {{4000, 255}}, 0}, ValueWriteCase{"m15_8", 15, "8", {{4000, 127}}, 0},
        ValueWriteCase{"m15_point", 15, ".", {{4000, 128}}, 0}, ValueWriteCase{"m15_K_unknown", 15, "K", {}, 666},
        ValueWriteCase{"m16_leading", 16, "100 rpm", {{4000, 100}}, 0}, ValueWriteCase{"m16_abc", 16, "abc", {}, 2250},
        ValueWriteCase{"m16_empty", 16, "", {}, 2250}, ValueWriteCase{"m16_70000", 16, "70000", {}, 2250},
        // A value is written as typed or not at all. Val reads "&H"/"&O" only at the start (a
        // sign before them made 0) and keeps the low 32 bits of longer digits.
        ValueWriteCase{"m0_hex", 0, "&H10", {{4000, 16}}, 0}, ValueWriteCase{"m0_minus_hex", 0, "-&H10", {}, 408},
        ValueWriteCase{"m0_plus_hex", 0, "+&H10", {}, 408}, ValueWriteCase{"m0_octal_2pow32", 0, "&O40000000000", {}, 408},
        ValueWriteCase{"m1_octal", 1, "&O17", {{4000, 15}}, 0}, ValueWriteCase{"m1_minus_octal", 1, "-&O17", {}, 409},
        ValueWriteCase{"m2_minus_hex", 2, "-&H10", {}, 412}, ValueWriteCase{"m2_octal_2pow32", 2, "&O40000000000", {}, 412},
        ValueWriteCase{"m2_octal_32_bits", 2, "&O37777777777", {{4000, 0xFFFF}, {4001, 0xFFFF}}, 0},
        ValueWriteCase{"m16_minus_hex", 16, "-&H10", {}, 2250}, ValueWriteCase{"m16_octal_2pow32", 16, "&O40000000000", {}, 2250},
        ValueWriteCase{"m16_hex_past_32_bits", 16, "&H100000005 rpm", {}, 2250},
        // Two separators make two readings in any locale: the other modes refuse them too.
        ValueWriteCase{"m16_grouped_thousands", 16, "1.234,5 bar", {}, 2250}, ValueWriteCase{"m16_two_commas", 16, "1,5,0", {}, 2250},
        ValueWriteCase{"m16_two_points", 16, "1.5.0", {}, 2250},
        // The 16-bit modes hold 16 bits: a 32-bit text is not cut to its low word.
        ValueWriteCase{"m4_FFFF8000", 4, "0xFFFF8000", {}, 411}, ValueWriteCase{"m4_FFFFFFFF", 4, "0xFFFFFFFF", {}, 411},
        ValueWriteCase{"m4_0FFFF", 4, "0x0FFFF", {}, 411}, ValueWriteCase{"m4_leading_zeros", 4, "0x00007FFF", {{4000, 0x7FFF}}, 0},
        ValueWriteCase{"m12_FFFF8000", 12, "0xFFFF8000", {}, 411}, ValueWriteCase{"m12_0000FFFF", 12, "0x0000FFFF", {{4000, 0xFFFF}}, 0},
        // Hexadecimal digits are ASCII ones: others are no digits, not zeros.
        ValueWriteCase{"m4_fullwidth", 4, "0x\uFF11\uFF12", {}, 411}, ValueWriteCase{"m4_arabic_indic", 4, "0x\u0663", {}, 411},
        ValueWriteCase{"m5_fullwidth", 5, "0x\uFF11\uFF12", {}, 413}, ValueWriteCase{"m5_arabic_indic", 5, "0x\u0663", {}, 413},
        ValueWriteCase{"m12_fullwidth", 12, "0x\uFF11\uFF12", {}, 411}, ValueWriteCase{"m12_arabic_indic", 12, "0x\u0663", {}, 411},
        ValueWriteCase{"m16_fullwidth_hex", 16, "&H1\uFF12", {}, 2250}, ValueWriteCase{"m16_fullwidth", 16, "1\uFF12 rpm", {}, 2250},
        // A 32-bit mode reads "&H"/"&O" digits as the 32-bit number they spell; a 16-bit mode
        // keeps their 16-bit word.
        ValueWriteCase{"m2_hex_FFFF", 2, "&HFFFF", {{4000, 0}, {4001, 0xFFFF}}, 0},
        ValueWriteCase{"m2_hex_8000", 2, "&H8000", {{4000, 0}, {4001, 0x8000}}, 0},
        ValueWriteCase{"m2_hex_0FFFF", 2, "&H0FFFF", {{4000, 0}, {4001, 0xFFFF}}, 0},
        ValueWriteCase{"m2_octal_177777", 2, "&O177777", {{4000, 0}, {4001, 0xFFFF}}, 0},
        ValueWriteCase{"m1_hex_FFFF", 1, "&HFFFF", {{4000, 0xFFFF}}, 0},
        // The binary modes take the bits they show.
        ValueWriteCase{"m3_16_bits", 3, "1111111111111111b", {{4000, 0xFFFF}}, 0},
        ValueWriteCase{"m13_9_bits", 13, "111111111b", {}, 410}, ValueWriteCase{"m14_9_bits", 14, "100000000b", {}, 410},
        ValueWriteCase{"m13_8_bits", 13, "11111111b", {{4000, 255}}, 0},
        ValueWriteCase{"m13_leading_zero", 13, "000000001b", {{4000, 1}}, 0},
        // Characters of the code page travel as their byte; others are refused, never sent as '?'.
        ValueWriteCase{"m6_omega", 6, "\u03A91", {}, 407}, ValueWriteCase{"m6_code_page", 6, "\u00E9\u20AC", {{4000, 0xE980}}, 0},
        ValueWriteCase{"m7_omega", 7, "\u03A9", {}, 406}, ValueWriteCase{"m8_omega", 8, "\u03A9", {}, 406},
        // One 7-segment digit and its point.
        ValueWriteCase{"m15_two_digits", 15, "88", {}, 666}, ValueWriteCase{"m15_blank_first", 15, " 8", {}, 666}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RowEditor, ReadingShowsTheRegisterInTheRowsMode)
{
    struct Case {
        int mode;
        uint16_t high, low;
        const char* shown;
        size_t reads; // the identifier's first, where a register is read
    };
    const Case cases[] = {
        {2, 1, 0, "65536", 3}, {2, 0xFFFF, 0xFFFF, "-1", 3}, {5, 1, 0, "0x00010000", 3},
        {15, 255, 0, "8.", 2}, {15, 128, 0, ".", 2}, {15, 63, 0, "0", 2}, {15, 0, 0, "", 2},
        {12, 0x5A3C, 0, "3C", 2}, {0, 0xFFFF, 0, "65535", 2}, {1, 0xFFFF, 0, "-1", 2},
        {6, 0x4142, 0, "AB", 2}, {3, 5, 0, "0000000000000101b", 2}, {4, 0x1A, 0, "0x001A", 2},
        {9, 7, 0, "", 0},
    };
    FormLeggiDatiPLC& w = window(kSystem);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        sim->setReg(4000, c.high);
        sim->setReg(4001, c.low);
        sim->clearLog();
        EXPECT_EQ(w.ReadWriteDato(w.DisplayModeNames[size_t(c.mode)], 4000, -1, QString()), QString::fromLatin1(c.shown));
        EXPECT_EQ(requests().size(), c.reads);
    }
    // Mode 17 is no mode of the editor: nothing is read.
    sim->clearLog();
    EXPECT_EQ(w.ReadWriteDato(w.DisplayModeNames[17], 4000, -1, QString()), QString());
    EXPECT_EQ(w.ReadWriteDato(w.DisplayModeNames[17], 4000, 0, QStringLiteral("1")), QString());
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(scripted->calls().empty());
}

TEST_F(RowEditor, AnUnacknowledgedWriteIsReported)
{
    FormLeggiDatiPLC& w = window(kSystem);
    int before = 0;
    for (const ctlsim::LogEntry& e : sim->log())
        before += e.kind == ctlsim::LogEntry::Kind::Modbus && e.answer != ctlsim::LogEntry::Answer::BadFrame;
    // The identifier read before the write is answered; the write is carried out, its answer lost.
    sim->changeFaults([&](ctlsim::Faults& f) { f.silentAfterRequest = before + 1; });
    w.ReadWriteDato(w.DisplayModeNames[0], 4000, 0, QStringLiteral("5"));
    // The write went out: the controller may have carried it out.
    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList{text(plclink::kTextWriteUnanswered)});

    // A read-modify-write whose read goes unanswered writes nothing, and says so.
    sim->changeFaults([](ctlsim::Faults& f) {
        f = ctlsim::Faults{};
        f.silence = 1;
    });
    sim->clearLog();
    w.ReadWriteDato(w.DisplayModeNames[7], 4000, 0, QStringLiteral("A"));
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(scripted->msgBoxPrompts(), (QStringList{text(plclink::kTextWriteUnanswered),
                                                      text(plclink::kTextReadBeforeWriteFailed) + QLatin1Char(' ')
                                                          + text(plclink::kTextNoAnswer)}));
}

TEST_F(RowEditor, WriteButtonWritesTheBoxInTheChosenModeAndEnterPressesIt)
{
    FormLeggiDatiPLC& w = window(kSystem);
    exec(w, QStringLiteral("UPDATE TabSistema SET AbilitaModifica = 63, TabellaAll = '', IDWord = 4000, Visualizzazione = ? WHERE IndiceOrdinamento = 1"),
         {w.DisplayModeNames[0]});
    openRow(w, 1);
    ASSERT_FALSE(w.frmUserData->isHidden());
    w.cmbVisual->setCurrentIndex(4);
    w.txtbox1->setText(QStringLiteral("0x00FF"));
    sim->clearLog();
    QTest::keyClick(w.txtbox1, Qt::Key_Return);
    EXPECT_EQ(writes(), (std::vector<std::pair<int, int>>{{4000, 0xFF}}));
    EXPECT_EQ(w.txtbox1->text(), QStringLiteral("0x00FF"));
    EXPECT_TRUE(w.cmdQuitUserDataForm->isEnabled());
    EXPECT_TRUE(scripted->calls().empty());
}

// What the write button does with a register and a value typed in a mode, and what closing the
// editor then stores.
struct WriteCase {
    const char* name;
    int mode;
    const char* reg;
    const char* typed;
    std::vector<std::pair<int, int>> written; // in order
    int16_t message;                          // 0: none
    std::optional<int> saved = 4000;          // none: closing says 376 and keeps 4000
};

// The register box decides where a value goes: a register the controller has not, or a 32-bit
// value whose second word would lie past 65535, is refused before anything is sent, and only a
// write the controller left unanswered is blamed on it. Closing then stores the register the
// write took, or keeps the stored one for a text that is no register.
TEST_F(RowEditor, TheWriteButtonSendsEveryWordOfTheValueOrNone)
{
    using Case = WriteCase;
    const Case cases[] = {
        {"32-bit at the last register", 2, "65535", "70000", {}, 2270, 65535},
        {"32-bit hex at the last register", 5, "65535", "0x00011170", {}, 2270, 65535},
        {"32-bit at the last but one", 2, "65534", "70000", {{65534, 1}, {65535, 0x1170}}, 0, 65534},
        {"32-bit hex at the last but one", 5, "65534", "0x00011170", {{65535, 0x1170}, {65534, 1}}, 0, 65534},
        {"16-bit at the last register", 0, "65535", "5", {{65535, 5}}, 0, 65535},
        {"past the registers", 0, "70000", "5", {}, 2270, std::nullopt},
        {"below the registers", 0, "-1", "5", {}, 2270, std::nullopt},
        {"no number", 0, "abc", "5", {}, 2270, std::nullopt},
        {"read-modify-write past the registers", 7, "70000", "A", {}, 2270, std::nullopt},
        {"a mode that writes nothing", 9, "4000", "5", {}, 2271, 4000},
        // The register is the whole text, never a number it begins with.
        {"a text beginning with a number", 0, "12abc", "5", {}, 2270, std::nullopt},
        {"a C hexadecimal register", 0, "0x10", "5", {}, 2270, std::nullopt},
        {"a VB hexadecimal register", 0, "&H10", "5", {{16, 5}}, 0, 16},
        {"an exponent", 0, "1e3", "5", {{1000, 5}}, 0, 1000},
        {"blanks around", 0, " 12 ", "5", {{12, 5}}, 0, 12},
    };
    FormLeggiDatiPLC& w = window(kUser);
    userRows(w, {QStringLiteral("A")});
    w.SetOffLine();
    sim->setReg(65534, 0x1234);
    sim->setReg(65535, 0x5678);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openRow(w, 1);
        ASSERT_FALSE(w.frmUserData->isHidden());
        w.cmbVisual->setCurrentIndex(c.mode);
        w.txtIdWord->setText(QString::fromLatin1(c.reg));
        w.txtbox1->setText(QString::fromLatin1(c.typed));
        const qsizetype seen = scripted->msgBoxPrompts().size();
        sim->clearLog();
        clickThroughWindow(*w.cmdWriteDato);
        EXPECT_EQ(writes(), c.written);
        if (c.written.empty()) {
            EXPECT_TRUE(requests().empty()) << "a refused write reaches the controller";
        }
        EXPECT_EQ(scripted->msgBoxPrompts().mid(seen), c.message ? QStringList{text(c.message)} : QStringList{});
        for (const auto& [reg, value] : c.written)
            EXPECT_EQ(sim->reg(reg), value) << reg;
        EXPECT_TRUE(w.cmdQuitUserDataForm->isEnabled());

        closeExpectingRegister(w, c.saved);
        sim->setReg(65534, 0x1234);
        sim->setReg(65535, 0x5678);
    }
    // Opening a 32-bit row at the last register reads nothing rather than half a value.
    exec(w, QStringLiteral("UPDATE TabUTENTE SET IDWord = 65535, Visualizzazione = ?"), {w.DisplayModeNames[2]});
    w.SetOffLine();
    sim->clearLog();
    openRow(w, 1);
    EXPECT_EQ(w.txtbox1->text(), QString());
    EXPECT_TRUE(requests().empty());
}

// A row whose mode the list lacks ("Scaled value", mode 16) opens with an empty mode box; closing
// without a change keeps every stored value, on a row locked against changes or not, and so
// does the copy into the user's table for its source row.
TEST_F(RowEditor, OpeningAndClosingWithoutAChangeLeavesTheRowAsStored)
{
    struct Case {
        const char* name;
        const char* setup; // SQL on the analog row 2 ("Analog input 2", a scaled value)
    };
    const Case cases[] = {
        {"locked as installed", ""},
        {"all changes allowed", "UPDATE TabAnalogici SET AbilitaModifica = 63 WHERE IndiceOrdinamento = 2"},
        {"description longer than the box",
         "UPDATE TabAnalogici SET AbilitaModifica = 63, Descrizione = 'An analog input described in forty-six letters' "
         "WHERE IndiceOrdinamento = 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormLeggiDatiPLC& w = window(kAnalog);
        ASSERT_EQ(w.TableNames[kAnalog], QStringLiteral("TabAnalogici"));
        if (*c.setup)
            exec(w, QString::fromLatin1(c.setup));
        w.SetOffLine();
        const QStringList before = tableBytes(w, QStringLiteral("TabAnalogici"));
        ASSERT_TRUE(before[1].contains(QLatin1Char('\'') + w.DisplayModeNames[16] + QLatin1Char('\''))) << before[1].toStdString();
        openRow(w, 2);
        ASSERT_FALSE(w.frmUserData->isHidden());
        EXPECT_EQ(w.cmbVisual->currentText(), QString());
        clickThroughWindow(*w.cmdQuitUserDataForm);
        EXPECT_TRUE(w.frmUserData->isHidden());
        EXPECT_EQ(tableBytes(w, QStringLiteral("TabAnalogici")), before);
        FormLeggiDatiPLC::Unload();
    }
    EXPECT_TRUE(scripted->calls().empty());
}

TEST_F(RowEditor, ACopiedScaledRowKeepsItsSourceAndSaysItsModeWritesNothing)
{
    FormLeggiDatiPLC& w = window(kAnalog);
    const QStringList source = tableBytes(w, QStringLiteral("TabAnalogici"));
    openRow(w, 2);
    ASSERT_TRUE(w.cmdCopia->isEnabled());
    clickThroughWindow(*w.cmdCopia);
    EXPECT_EQ(tableBytes(w, QStringLiteral("TabAnalogici")), source);

    // The copy may be written: with no mode chosen the press says so and sends nothing.
    w.SSTabPrinc->setTab(kUser);
    const QStringList user = tableBytes(w, QStringLiteral("TabUTENTE"));
    ASSERT_EQ(user.size(), 1);
    EXPECT_TRUE(user[0].contains(QLatin1Char('\'') + w.DisplayModeNames[16] + QLatin1Char('\''))) << user[0].toStdString();
    sim->setReg(2301, 250);
    openRow(w, 1);
    ASSERT_FALSE(w.frmUserData->isHidden());
    EXPECT_EQ(w.txtbox1->text(), QStringLiteral("250"));
    ASSERT_TRUE(w.cmdWriteDato->isEnabled());
    w.txtbox1->setText(QStringLiteral("25.0"));
    sim->clearLog();
    clickThroughWindow(*w.cmdWriteDato);
    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList{text(2271)});
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(sim->reg(2301), 250);
    clickThroughWindow(*w.cmdQuitUserDataForm);
    EXPECT_EQ(tableBytes(w, QStringLiteral("TabUTENTE")), user);
}

// The value and register boxes take a number as the table writes it, with the decimal
// separator of the user's locale, and with the point as well; a text that is still no number
// is refused and nothing is sent. Where the comma is the decimal mark, a point before three
// digits could be either: such a text is refused rather than sent a thousand times too small,
// as is one whose digits are grouped with any other mark. Closing the editor reads the register
// box again, the same way.

const WriteCase kCommaLocaleNumbers[] = {
    {"comma", 1, "4000", "1,5", {{4000, 2}}, 0},
    {"comma rounding up", 1, "4000", "12,6", {{4000, 13}}, 0},
    {"point", 1, "4000", "1.5", {{4000, 2}}, 0},
    {"point and two decimals", 1, "4000", "12.75", {{4000, 13}}, 0},
    {"point and four decimals", 1, "4000", "1.2345", {{4000, 1}}, 0},
    {"negative comma", 1, "4000", "-2,5", {{4000, 0xFFFE}}, 0},
    {"two commas", 1, "4000", "1,5,0", {}, 409},
    {"grouped thousands", 1, "4000", "1.234,5", {}, 409},
    {"comma and point", 1, "4000", "1,5.0", {}, 409},
    {"thousands point", 1, "4000", "1.234", {}, 409},
    {"thousands point, round", 1, "4000", "1.500", {}, 409},
    {"thousands point, negative", 1, "4000", "-1.500", {}, 409},
    {"thousands point with an exponent", 1, "4000", "1.234e1", {}, 409},
    {"two thousands points", 2, "4000", "1.234.567", {}, 412},
    {"unsigned", 0, "4000", "12,6", {{4000, 13}}, 0},
    {"unsigned, two commas", 0, "4000", "1,5,0", {}, 408},
    {"unsigned, thousands point", 0, "4000", "65.536", {}, 408},
    {"unsigned, thousands point within range", 0, "4000", "1.500", {}, 408},
    {"32-bit", 2, "4000", "65536,4", {{4000, 1}, {4001, 0}}, 0},
    {"32-bit, point", 2, "4000", "1.5", {{4000, 0}, {4001, 2}}, 0},
    {"32-bit grouped thousands", 2, "4000", "65.536,4", {}, 412},
    {"32-bit thousands point", 2, "4000", "65.536", {}, 412},
    {"register with a fraction", 0, "4000,4", "7", {}, 2270, std::nullopt},
    {"register with a half", 0, "3999,5", "7", {}, 2270, std::nullopt},
    {"register with a zero fraction", 0, "4000,0", "7", {{4000, 7}}, 0},
    {"register with two commas", 0, "4,0,0", "7", {}, 2270, std::nullopt},
    {"register with a thousands point", 0, "1.320", "7", {}, 2270, std::nullopt},
    {"32-bit, register with a thousands point", 2, "1.320", "5", {}, 2270, std::nullopt},
    {"register with a point and a fraction", 0, "1320.4", "7", {}, 2270, std::nullopt},
};

// The point is the decimal separator and the comma none: as the program has always read them.
const WriteCase kPointLocaleNumbers[] = {
    {"comma", 1, "4000", "1,5", {}, 409},
    {"point", 1, "4000", "1.5", {{4000, 2}}, 0},
    {"point before three digits", 1, "4000", "1.234", {{4000, 1}}, 0},
    {"point before three digits, unsigned", 0, "4000", "65.536", {{4000, 66}}, 0},
    {"two separators", 1, "4000", "1.234,5", {}, 409},
    // A register number is whole: 1.32 is no register, and rounded it would be another.
    {"register with a point before three digits", 0, "1.320", "7", {}, 2270, std::nullopt},
    {"32-bit, register with a point before three digits", 2, "1.320", "5", {}, 2270, std::nullopt},
    {"32-bit hex, register with a point before three digits", 5, "1.320", "0x00010002", {}, 2270, std::nullopt},
    {"register with a zero fraction", 0, "4000.0", "7", {{4000, 7}}, 0},
    {"register with a comma", 0, "4000,4", "7", {}, 2270, std::nullopt},
};

struct ScaledCase {
    const char* typed;
    std::vector<std::pair<int, int>> written;
    int16_t message; // 0: none
};

// Digits grouped with an apostrophe (Swiss), a narrow no-break space (French) or a comma
// (English) would give their first group alone.
const ScaledCase kCommaLocaleScaled[] = {{"12,6 bar", {{4000, 13}}, 0},
                                         {"12.6 bar", {{4000, 13}}, 0},
                                         {"1.234 bar", {}, 2250},
                                         {"1.234,5 bar", {}, 2250},
                                         {"1,5,0", {}, 2250},
                                         {"1\u202F234 bar", {}, 2250},
                                         {"1 234", {}, 2250},
                                         {"1'234", {}, 2250}};
const ScaledCase kPointLocaleScaled[] = {{"12.6 bar", {{4000, 13}}, 0},
                                         {"1.234 bar", {{4000, 1}}, 0},
                                         {"1.234,5 bar", {}, 2250},
                                         {"1,5,0", {}, 2250},
                                         {"1,234", {}, 2250},
                                         {"1\u2019234", {}, 2250},
                                         {"1'234 bar", {}, 2250}};

struct LocaleNumbers {
    const char* locale;
    std::vector<WriteCase> cases;
    std::vector<ScaledCase> scaled;
};

void PrintTo(const LocaleNumbers& c, std::ostream* os)
{
    *os << c.locale;
}

class NumbersInTheUsersLocale : public RowEditor, public ::testing::WithParamInterface<LocaleNumbers> {};

TEST_P(NumbersInTheUsersLocale, AreReadOneWayOrRefusedWithNothingSent)
{
    const testsupport::DefaultLocale users(QLocale(QString::fromLatin1(GetParam().locale)));
    FormLeggiDatiPLC& w = window(kUser);
    userRows(w, {QStringLiteral("A")});
    w.SetOffLine();
    for (const WriteCase& c : GetParam().cases) {
        SCOPED_TRACE(c.name);
        openRow(w, 1);
        ASSERT_FALSE(w.frmUserData->isHidden());
        w.cmbVisual->setCurrentIndex(c.mode);
        w.txtIdWord->setText(QString::fromLatin1(c.reg));
        w.txtbox1->setText(QString::fromLatin1(c.typed));
        const qsizetype seen = scripted->msgBoxPrompts().size();
        for (const auto& [reg, value] : c.written)
            sim->setReg(reg, 0x1234);
        sim->setReg(4000, 0x1234);
        sim->setReg(4001, 0x5678);
        sim->clearLog();
        clickThroughWindow(*w.cmdWriteDato);
        EXPECT_EQ(writes(), c.written);
        if (c.written.empty()) {
            EXPECT_TRUE(requests().empty()) << "a refused text reaches the controller";
        }
        EXPECT_EQ(scripted->msgBoxPrompts().mid(seen), c.message ? QStringList{text(c.message)} : QStringList{});
        for (const auto& [reg, value] : c.written)
            EXPECT_EQ(sim->reg(reg), value) << reg;

        closeExpectingRegister(w, c.saved);
    }
    // The scaled mode, which no row of the window writes, takes the number its text begins with,
    // read the same way.
    for (const ScaledCase& c : GetParam().scaled) {
        SCOPED_TRACE(c.typed);
        const qsizetype seen = scripted->msgBoxPrompts().size();
        sim->clearLog();
        EXPECT_EQ(w.ReadWriteDato(w.DisplayModeNames[16], 4000, 0, QString::fromUtf8(c.typed)), QString());
        EXPECT_EQ(writes(), c.written);
        EXPECT_EQ(scripted->msgBoxPrompts().mid(seen), c.message ? QStringList{text(c.message)} : QStringList{});
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, NumbersInTheUsersLocale,
                         ::testing::Values(LocaleNumbers{"it_IT",
                                                         {std::begin(kCommaLocaleNumbers), std::end(kCommaLocaleNumbers)},
                                                         {std::begin(kCommaLocaleScaled), std::end(kCommaLocaleScaled)}},
                                           LocaleNumbers{"de_DE",
                                                         {std::begin(kCommaLocaleNumbers), std::end(kCommaLocaleNumbers)},
                                                         {std::begin(kCommaLocaleScaled), std::end(kCommaLocaleScaled)}},
                                           // The comma is the decimal mark and a space groups thousands.
                                           LocaleNumbers{"fr_FR",
                                                         {std::begin(kCommaLocaleNumbers), std::end(kCommaLocaleNumbers)},
                                                         {std::begin(kCommaLocaleScaled), std::end(kCommaLocaleScaled)}},
                                           LocaleNumbers{"de_AT",
                                                         {std::begin(kCommaLocaleNumbers), std::end(kCommaLocaleNumbers)},
                                                         {std::begin(kCommaLocaleScaled), std::end(kCommaLocaleScaled)}},
                                           LocaleNumbers{"C",
                                                         {std::begin(kPointLocaleNumbers), std::end(kPointLocaleNumbers)},
                                                         {std::begin(kPointLocaleScaled), std::end(kPointLocaleScaled)}},
                                           // The point is the decimal mark and an apostrophe groups thousands.
                                           LocaleNumbers{"de_CH",
                                                         {std::begin(kPointLocaleNumbers), std::end(kPointLocaleNumbers)},
                                                         {std::begin(kPointLocaleScaled), std::end(kPointLocaleScaled)}}),
                         [](const auto& info) { return std::string(info.param.locale); });

TEST(ValueEditorTexts, HexAndBinaryForms)
{
    EXPECT_EQ(plclink::HexText32(QStringLiteral("0x1A")), QStringLiteral("&H0000001A"));
    EXPECT_EQ(plclink::HighWordHex(QStringLiteral("&H8000FFFF")), int16_t(-32768));
    EXPECT_EQ(plclink::LowWordHex(QStringLiteral("&H8000FFFF")), int16_t(-1));
    EXPECT_EQ(plclink::HexTextValue(QStringLiteral("0x8000")), -32768);
    EXPECT_EQ(plclink::HexTextValue(QStringLiteral("0x10000")), 65536);
    EXPECT_FALSE(plclink::IsHexText(QStringLiteral("0x123456789")));
    EXPECT_TRUE(plclink::IsBinaryText(QStringLiteral("0B")));
    EXPECT_FALSE(plclink::IsBinaryText(QStringLiteral("b")));
}

TEST_F(RowEditor, Screenshot)
{
    const QString folder = QStringLiteral(LADRIX_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    FormLeggiDatiPLC& w = window(kSystem);
    sim->setReg(2000, 1);
    w.show();
    openRow(w, 1);
    QCoreApplication::processEvents();
    ASSERT_FALSE(w.frmUserData->isHidden());
    ASSERT_FALSE(w.txtbox1->text().isEmpty());
    ASSERT_TRUE(w.grab().toImage().save(QDir(folder).filePath(QStringLiteral("rowedit_system_row.png"))));
}

// The value box holds the longest value of its formats, a 16-bit binary value, whole, and the
// frame's title stands clear of the box, in each language.
TEST_F(RowEditor, A16BitBinaryValueShowsWholeInEachLanguage)
{
    for (int16_t language = 0; language < 4; ++language) {
        SCOPED_TRACE(language);
        core::settings().LanguageIndex = language;
        FormLeggiDatiPLC& w = window(kSystem);
        exec(w, QStringLiteral("UPDATE TabSistema SET AbilitaModifica = 63, TabellaAll = '', IDWord = 4000, Visualizzazione = ? WHERE IndiceOrdinamento = 1"),
             {w.DisplayModeNames[3]});
        sim->setReg(4000, 5);
        openRow(w, 1);
        QCoreApplication::processEvents();
        ASSERT_EQ(w.txtbox1->text(), QStringLiteral("0000000000000101b"));
        const int textWidth = w.txtbox1->fontMetrics().horizontalAdvance(w.txtbox1->text());
        EXPECT_LE(textWidth + 8, w.txtbox1->width());
        EXPECT_EQ(testsupport::clipped(w), "");
        const QString file = QStringLiteral(LADRIX_SCREENSHOT_DIR "/rowedit-binary16-%1.png").arg(language);
        EXPECT_TRUE(QDir().mkpath(QStringLiteral(LADRIX_SCREENSHOT_DIR)) && w.grab().toImage().save(file));
        w.cmdQuitUserDataForm_Click();
        FormLeggiDatiPLC::Unload();
    }
}

// A row of a signed 32-bit value holding 70000 (1 and 4464), opened by its row button as the
// user presses it, with the controller silent on the second read, refusing it, or silent on both:
// no number is shown (neither the low word alone nor a 0 for the word not read), and a box says
// the value was not read and why, in Italian and in English.
TEST_F(RowEditor, ALongValueNotReadWholeShowsNoNumberAndSaysWhy)
{
    struct Case {
        const char* name;
        std::function<void(ctlsim::Faults&, int)> fault; // given the requests the controller took
        int16_t cause;
    };
    const Case cases[] = {
        {"second_read_silent", [](ctlsim::Faults& f, int before) { f.silentAfterRequest = before + 1; }, plclink::kTextNoAnswer},
        {"second_read_refused", [](ctlsim::Faults& f, int) { f.registerExceptions[4000] = 2; }, plclink::kTextAnswerRefused},
        {"both_reads_silent", [](ctlsim::Faults& f, int) { f.silence = -1; }, plclink::kTextNoAnswer},
    };
    std::unique_ptr<dialogs::Dialogs> kept = dialogs::exchange(std::make_unique<dialogs::QtDialogs>());
    for (const int16_t language : {int16_t(0), int16_t(1)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (language == 0 ? " (Italian)" : " (English)"));
            core::settings().LanguageIndex = language;
            FormLeggiDatiPLC& w = window(kSystem);
            exec(w, QStringLiteral("UPDATE TabSistema SET AbilitaModifica = 63, TabellaAll = '', IDWord = 4000, "
                                   "Visualizzazione = ? WHERE IndiceOrdinamento = 1"),
                 {w.DisplayModeNames[size_t(plclink::DisplayMode::Signed32)]});
            sim->changeFaults([](ctlsim::Faults& f) { f = ctlsim::Faults{}; });
            sim->setReg(4000, 1);
            sim->setReg(4001, 4464);
            int before = 0;
            for (const ctlsim::LogEntry& e : sim->log())
                before += e.kind == ctlsim::LogEntry::Kind::Modbus && e.answer != ctlsim::LogEntry::Answer::BadFrame;
            sim->changeFaults([&](ctlsim::Faults& f) { c.fault(f, before); });
            forms::GraphicButton* button = w.cmdEditDatabase[size_t(1 - w.FirstVisibleRow)];
            const testsupport::ShownBox shown = testsupport::answerMessageBoxOf(
                [button] {
                    QTest::mousePress(button, Qt::LeftButton);
                    QTest::mouseRelease(button, Qt::LeftButton);
                },
                QStringLiteral(LADRIX_SCREENSHOT_DIR "/rowedit-long-value-not-read-%1-%2.png")
                    .arg(QLatin1String(c.name), language == 0 ? QStringLiteral("it") : QStringLiteral("en")));
            EXPECT_EQ(shown.text, text(plclink::kTextValueNotRead) + QLatin1Char(' ') + text(c.cause));
            EXPECT_EQ(shown.clipped, "");
            QCoreApplication::processEvents();
            EXPECT_FALSE(w.frmUserData->isHidden());
            EXPECT_EQ(w.txtbox1->text(), QString());
            w.cmdQuitUserDataForm_Click();
            FormLeggiDatiPLC::Unload();
        }
    }
    dialogs::exchange(std::move(kept));
}

} // namespace
} // namespace linktest
