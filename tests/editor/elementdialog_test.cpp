// The contact and coil dialogs on the installed model catalogues and on generated ones: what OK
// writes into the cell, the value checks, the modify-mode round trip, the protocol-enabled coil
// kinds, large catalogues, the loads that fail, and how the sheet opens them.
#include "tests/editor/editortest.h"

#include "core/c_file.h"
#include "core/model_state.h"
#include "editor/formdescrizione.h"
#include "editor/formsheet.h"
#include "editor/forminseriscibobine.h"
#include "editor/forminseriscicontatti.h"
#include "platform/shell/paths.h"
#include "tests/support/clipping.h"
#include "tests/support/pageshots.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/sheetgrid.h"
#include "tests/support/typing.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <set>

namespace editortest {
namespace {

// This is cell 93 of the page (5 × 18 + 3); the failed-load log lines name it as row 5 column 3.
constexpr int kDialogRow = 5; // on the visible page, which the undo snapshot takes
constexpr int kDialogCol = 3;

// The whole record of one cell as the dialogs write it.
std::string record(int r = kDialogRow, int c = kDialogCol)
{
    // Builds one comparable line: bitmap index, type index, number, code text, parameter text and
    // comment, then one field per slot. The three text fields keep their padding, so trailing
    // blanks count.
    const core::Sheet& s = core::sheet();
    std::string out = std::to_string(s.IndiceBitMapCella_RC(r, c)) + "|" + std::to_string(s.IndiceTipoFunzioneLogicaCella_RC(r, c))
                      + "|" + std::to_string(s.NumeroFunzioneLogicaCella_RC(r, c)) + "|" + str(s.TestoFunzioneLogicaEnumero_RC(r, c).str())
                      + "|" + str(s.TestoParametriFunzioneLogica_RC(r, c).str()) + "|" + str(s.TestoDescrizioneCella_RC(r, c).str());
    // An unused slot's sub-range and value are left as they were: they are not the cell's.
    for (int n = 0; n < 4; ++n) {
        // An identifier of -1 marks an unused slot and is written alone; a used slot adds its
        // sub-range and value, as in 1,1,5.
        out += "|" + std::to_string(s.AuxALParametro_NRC0(n, r, c));
        if (s.AuxALParametro_NRC0(n, r, c) != -1)
            out += "," + std::to_string(s.TipoParametro_NRC0(n, r, c)) + "," + std::to_string(s.ValoreParametro_NRC0(n, r, c));
    }
    return out;
}

// A catalogue of its own: contacts, coils and parameters in one database, with the installed
// texts' numbers (1001 a description, 1201 a slot, 1301 a sub-range).
void makeCatalogue(const QString& path, int contacts, int coils, int paramId)
{
    // Each contact row's type codes are 2r + 100 for NA and 2r + 101 for NC, and each coil's logic
    // code is r + 300. Only the last row of each table carries paramId in its first slot; the
    // others hold -1. Every row has Minimo 1 and Massimo 10.
    std::unique_ptr<dao::Database> db = dao::Database::Create(path);
    db->Execute(QStringLiteral(
        "CREATE TABLE Contatti_G (ID INTEGER PRIMARY KEY, \"Sigla contatto\" TEXT, \"Norm Chiuso\" BOOLEAN, BMna INTEGER,"
        " BMnc INTEGER, CLna INTEGER, CLnc INTEGER, MinMaxOn BOOLEAN, Minimo INTEGER, Massimo INTEGER, IDP1 INTEGER,"
        " IDP2 INTEGER, IDP3 INTEGER, IDP4 INTEGER, DescP1 INTEGER, DescP2 INTEGER, DescP3 INTEGER, DescP4 INTEGER,"
        " Cod_descrizione INTEGER, Abilitato BOOLEAN)"));
    db->Execute(QStringLiteral(
        "CREATE TABLE Bobine_G (ID INTEGER PRIMARY KEY, \"Sigla bobina\" TEXT, Cod_logico INTEGER, MinMaxOn BOOLEAN,"
        " Minimo INTEGER, Massimo INTEGER, IDP1 INTEGER, IDP2 INTEGER, IDP3 INTEGER, IDP4 INTEGER, DP1 INTEGER, DP2 INTEGER,"
        " DP3 INTEGER, DP4 INTEGER, Cod_descrizione INTEGER, Abilitato BOOLEAN)"));
    db->Execute(QStringLiteral(
        "CREATE TABLE Parametri_G (ID INTEGER, \"ID sottorange\" INTEGER, Sigla TEXT, Combo BOOLEAN, MinMaxOn BOOLEAN,"
        " Minimo INTEGER, Massimo INTEGER, Cod_stringa INTEGER)"));
    // One statement per table: each statement is a transaction of its own.
    QStringList tuples;
    QVariantList values;
    // Placeholders and values are appended in the same order: five values for each contact tuple
    // and four for each coil tuple.
    for (int r = 0; r < contacts; ++r) {
        tuples << QStringLiteral("(?, ?, -1, 3, 4, ?, ?, -1, 1, 10, ?, -1, -1, -1, 1201, 1200, 1200, 1200, 1001, -1)");
        values << r + 1 << QStringLiteral("X%1_").arg(r) << 2 * r + 100 << 2 * r + 101 << (r == contacts - 1 ? paramId : -1);
    }
    // An INSERT with no tuples is not a valid statement, so an empty table gets no INSERT at all.
    if (contacts > 0)
        db->Execute(QStringLiteral("INSERT INTO Contatti_G VALUES ") + tuples.join(QLatin1Char(',')), values);
    tuples.clear();
    values.clear();
    for (int r = 0; r < coils; ++r) {
        tuples << QStringLiteral("(?, ?, ?, -1, 1, 10, ?, -1, -1, -1, 1201, 1200, 1200, 1200, 1101, -1)");
        values << r + 1 << QStringLiteral("Y%1_").arg(r) << r + 300 << (r == coils - 1 ? paramId : -1);
    }
    if (coils > 0)
        db->Execute(QStringLiteral("INSERT INTO Bobine_G VALUES ") + tuples.join(QLatin1Char(',')), values);
    // Sub-range 0 typed (-5..50), 1 from a list (1..10), 2 without value.
    db->Execute(QStringLiteral("INSERT INTO Parametri_G VALUES (?, 0, 'K', 0, -1, -5, 50, 1301), (?, 1, 'L', -1, -1, 1, 10, 1302),"
                               " (?, 2, '>', 0, 0, NULL, NULL, 1342)"),
                {paramId, paramId, paramId});
}

class ElementDialogs : public SheetUnits {
protected:
    // Builds on the sheet fixture, points the program folder and AppPath at the test's own folder,
    // selects the installed catalogue, loads the sheet window, and selects row 5, column 3, the
    // cell the dialogs read and write.
    void SetUp() override
    {
        SheetUnits::SetUp();
        shell::setExeDirForTests(dir.path());
        core::app().AppPath = dir.path();
        useInstalled();
        sheetWindow = &FormSheet::Load();
        core::sheetView().SelRow = kDialogRow;
        core::sheetView().SelCol = kDialogCol;
    }

    void useDatabase(const QString& path)
    {
        // The texts stay those the sheet's fixture opened.
        core::ModelState& m = core::model();
        // The parameter recordset from the earlier database is dropped first, so nothing opened
        // from the old database is kept after it is replaced.
        m.ParamRecordset.reset();
        m.VarDatabase = dao::Database::Open(path, true);
    }
    void useTables(const QString& contacts, const QString& coils, const QString& params)
    {
        // Only the parameter table is opened here; the contact and coil tables are only named, so
        // a bad name shows only when a dialog loads.
        core::ModelState& m = core::model();
        m.ContactsTableName = contacts;
        m.CoilsTableName = coils;
        m.ParamRecordset = m.VarDatabase->OpenTable(params);
    }
    // A generated catalogue in place of the installed one, changed by a statement when given.
    void useGenerated(int contacts, int coils, int paramId, const QString& change = QString())
    {
        // A counter gives each call its own file (gen1.mdb, gen2.mdb and so on), so catalogues
        // within one test never mix.
        const QString path = dir.file(QStringLiteral("gen%1.mdb").arg(++generatedFiles));
        makeCatalogue(path, contacts, coils, paramId);
        // The change runs on a temporary handle that is closed at the end of its statement, before
        // useDatabase opens the file again.
        if (!change.isEmpty())
            dao::Database::Open(path)->Execute(change);
        useDatabase(path);
        useTables(QStringLiteral("Contatti_G"), QStringLiteral("Bobine_G"), QStringLiteral("Parametri_G"));
    }

    // A new contact or coil cell as the toolbar places it.
    void newCell(const char* kind)
    {
        // Places the kind, then stores -1 as type and number: a cell with no type, which the
        // dialogs open in insert mode.
        testsupport::putCell(kDialogRow, kDialogCol, QString::fromLatin1(kind));
        core::sheet().IndiceTipoFunzioneLogicaCella_RC(kDialogRow, kDialogCol) = -1;
        core::sheet().NumeroFunzioneLogicaCella_RC(kDialogRow, kDialogCol) = -1;
    }
    template <class D>
    D& open()
    {
        // Set before Load, as the sheet sets it; the tests then check that OK, Cancel or a failed
        // load clears it.
        core::sheetView().CellDialogOpen = true;
        return D::Load();
    }
    static void choose(editor::ElementDialog& d, int row)
    {
        // An ASSERT here returns from this helper only; the test goes on without anything being
        // clicked.
        ASSERT_LT(size_t(row), d.OptionTipo.size());
        d.OptionTipo[size_t(row)]->click();
    }
    static void subRange(editor::ElementDialog& d, int n, int position)
    {
        d.Slots[size_t(n)].ComboTipoParametro->setCurrentIndex(position);
    }
    static void typeValue(editor::ElementDialog& d, int n, const QString& text)
    {
        // setText moves no focus, so the lost-focus check is called directly.
        d.Slots[size_t(n)].TextValoreParametro->setText(text);
        d.TextValoreParametro_LostFocus(int16_t(n));
    }
    // Zero for an empty ring; otherwise the write index the sheet window reports.
    int undoEntries() const { return sheetWindow->EmptyBuffer() ? 0 : sheetWindow->WriteIndex(); }
    void useInstalled()
    {
        useDatabase(QDir(testsupport::installedFileInc()).filePath(QStringLiteral("var.mdb")));
        useTables(QStringLiteral("Contatti_KR470"), QStringLiteral("Bobine_KR470"), QStringLiteral("Parametri_KR470"));
    }

    testsupport::TempDir dir;
    dialogs::ScopedScriptedDialogs scripted;
    FormSheet* sheetWindow = nullptr;
    int generatedFiles = 0;
};

// Texts 429, 430 and 826 as the dialogs show them under language index 1.
const QString k429 = QStringLiteral("The value is not valid or out of range.");
const QString k430 = QStringLiteral("Choose a type for every parameter.");
const QString k826 = QStringLiteral("Cannot read the cell: its type or parameters are not in the PLC catalogue.");

TEST_F(ElementDialogs, ContactOkWritesTheCellFromTheCatalogue)
{
    struct Slot {
        int subRange;
        const char* value; // typed, "" for none
    };
    struct Case {
        const char* name;
        const char* kind;
        int row;
        bool nc; // chosen after the type
        const char* number;
        std::vector<Slot> params;
        const char* comment;
        // kind|type|number|code|parameters|comment, then each slot's identifier,sub-range,value
        std::string expected;
    };
    const std::string blanks64(64, ' ');
    const std::string comment70 = std::string(70, 'c');
    // Fills a string with blanks to n characters: the code field is 16 characters, and the
    // parameter and comment fields 64.
    const auto pad = [](std::string s, size_t n) { return s + std::string(n - s.size(), ' '); };
    // Marker M12 is stored as number 11 and M7 as 6: the stored number is one less than the typed
    // one, with leading zeros dropped. NC gives kind 4 and type 5 where NA gives 3 and 4, a typed
    // 4.0 counts as 4, and a 70-character comment keeps only its first 64.
    const Case cases[] = {
        {"marker NA", "NA", 2, false, "12", {}, "start", "3|4|11|" + pad("M12", 16) + "|" + blanks64 + "|" + pad("start", 64) + "|-1|-1|-1|-1"},
        {"marker NC, leading zeros", "NA", 2, true, "007", {}, "", "4|5|6|" + pad("M7", 16) + "|" + blanks64 + "|" + blanks64 + "|-1|-1|-1|-1"},
        {"comparison with three slots", "NA", 8, false, "", {{1, "5"}, {2, ""}, {0, "100"}}, "cmp",
         "20|14|-1|" + pad("IF", 16) + "|" + pad(" ( VW5>K100 )", 64) + "|" + pad("cmp", 64) + "|1,1,5|103,2,0|1,0,100|-1"},
        {"bit of a word", "NC", 7, false, "", {{1, "2"}, {3, ""}}, "",
         "4|13|-1|" + pad("BIT", 16) + "|" + pad(" ( VW2.3 )", 64) + "|" + blanks64 + "|1,1,2|102,3,0|-1|-1"},
        {"bit of a word, a zero fraction is whole", "NA", 7, false, "", {{1, "4.0"}, {3, ""}}, "",
         "3|12|-1|" + pad("BIT", 16) + "|" + pad(" ( VW4.3 )", 64) + "|" + blanks64 + "|1,1,4|102,3,0|-1|-1"},
        {"negation without slots, long comment", "NA", 9, false, "", {}, comment70.c_str(),
         "21|15|-1|" + pad("NOT", 16) + "|" + pad(" (  )", 64) + "|" + std::string(64, 'c') + "|-1|-1|-1|-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh new cell at the same place, so no case inherits another's
        // record.
        newCell(c.kind);
        FormInserisciContatti& d = open<FormInserisciContatti>();
        ASSERT_FALSE(d.LoadFailed);
        // OK is disabled before any kind is chosen.
        EXPECT_FALSE(d.TastoOk->isEnabled());
        choose(d, c.row);
        if (c.nc)
            d.OptionNa[1]->click();
        if (*c.number)
            d.ComboNumeroContatto->setEditText(QString::fromLatin1(c.number));
        for (size_t n = 0; n < c.params.size(); ++n) {
            subRange(d, int(n), c.params[n].subRange);
            if (*c.params[n].value)
                typeValue(d, int(n), QString::fromLatin1(c.params[n].value));
        }
        d.TextDescrizione->setText(QString::fromStdString(c.comment));
        d.TastoOk_Click();
        EXPECT_FALSE(FormInserisciContatti::IsLoaded());
        EXPECT_FALSE(core::sheetView().CellDialogOpen);
        EXPECT_EQ(record(), c.expected);
        EXPECT_TRUE(core::project().SheetModified);
    }
    // No message box appeared in any of the cases.
    EXPECT_TRUE(scripted->calls().empty());
}

TEST_F(ElementDialogs, CoilOkWritesTheKindsCodeNumberAndFunctionParameters)
{
    newCell("BOB");
    FormInserisciBobine& d = open<FormInserisciBobine>();
    EXPECT_FALSE(d.ComboNumeroBobina->isHidden());
    EXPECT_EQ(d.ComboNumeroBobina->count(), 0);
    choose(d, 3); // T (1..64), time base and preset
    EXPECT_EQ(d.SiglaBobina->text(), QStringLiteral("T"));
    // Choosing a kind fills the number list and shows its first entry.
    EXPECT_EQ(d.ComboNumeroBobina->currentText(), QStringLiteral("1"));
    // Position 4 is number 5, which is stored as 4.
    d.ComboNumeroBobina->setCurrentIndex(4);
    subRange(d, 0, 1);
    subRange(d, 1, 0);
    // Slot 1 at sub-range 0 shows the full 32-bit span; Max carries two blanks so its digits line
    // up with Min's.
    EXPECT_EQ(d.Slots[1].LabelMinMax[0]->text(), QStringLiteral("Min -2147483648"));
    EXPECT_EQ(d.Slots[1].LabelMinMax[1]->text(), QStringLiteral("Max  2147483647"));
    typeValue(d, 1, QStringLiteral("10"));
    d.TextDescrizione->setText(QStringLiteral("  spaced"));
    d.TastoOk_Click();
    const std::string pad16 = "T5" + std::string(14, ' ');
    // The 15-character parameter text is padded to 64 with 49 blanks, and the 8-character comment
    // with 56.
    EXPECT_EQ(record(), "6|43|4|" + pad16 + "|" + " ( 100ms ,K10 )" + std::string(64 - 15, ' ') + "|  spaced" + std::string(56, ' ')
                            + "|104,1,0|1,0,10|-1|-1");

    // Reopened, the comment keeps its leading blanks; the number is shown, not the position.
    FormInserisciBobine& again = open<FormInserisciBobine>();
    // Reopening the written cell opens modify mode, with every choice restored and OK enabled.
    EXPECT_EQ(again.TextDescrizione->text(), QStringLiteral("  spaced"));
    EXPECT_EQ(again.ComboNumeroBobina->currentText(), QStringLiteral("5"));
    EXPECT_TRUE(again.TastoOk->isEnabled());
    EXPECT_TRUE(again.OptionTipoBobina(3)->isChecked());
    FormInserisciBobine::Unload();
}

// A value list takes a whole number between its first and last entries, on leaving it and again
// at OK: a fraction is refused rather than rounded, and a list a refusal emptied lets no earlier
// value through OK.
TEST_F(ElementDialogs, ValueListChecksOnLeavingItAndAtOk)
{
    // Three rows, with parameter 5 on the last: row 2 is the only row with a slot, and that slot's
    // sub-range 1 is the list 1 to 10.
    useGenerated(3, 3, 5);
    struct Case {
        const char* text;
        std::optional<int> taken;
    };
    // Only whole values in 1..10 are taken, and "10.0" counts as 10; fractions, 0.6, 11, text, an
    // empty box and 99999 are refused.
    const Case cases[] = {{"0.6", std::nullopt}, {"11", std::nullopt},     {"10.4", std::nullopt}, {"9.5", std::nullopt},
                          {"10.0", 10},          {"10", 10},               {"x", std::nullopt},    {"", std::nullopt},
                          {"99999", std::nullopt}};
    for (const bool coil : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(coil ? "coil " : "contact ") + c.text);
            newCell(coil ? "BOB" : "NA");
            const std::string empty = record();
            // OK unloads the dialog: a test that finds it gone stops there.
            const QPointer<editor::ElementDialog> d = coil ? static_cast<editor::ElementDialog*>(&open<FormInserisciBobine>())
                                                           : static_cast<editor::ElementDialog*>(&open<FormInserisciContatti>());
            choose(*d, 2);
            subRange(*d, 0, 1);
            QComboBox* list = d->Slots[0].ComboValoreParametro;
            ASSERT_FALSE(list->isHidden());
            ASSERT_EQ(list->count(), 10);
            EXPECT_EQ(list->currentText(), QStringLiteral("1"));
            // Position 6 is value 7, the earlier value that a refusal must not let through.
            list->setCurrentIndex(6);
            d->ComboValoreParametro_LostFocus(0);
            EXPECT_EQ(d->ValorePar[0].value_or(-1), 7);
            list->setEditText(QString::fromLatin1(c.text));
            // Counts the prompts so far, so each case checks only its own messages.
            const qsizetype before = scripted->msgBoxPrompts().size();
            d->ComboValoreParametro_LostFocus(0);
            EXPECT_EQ(d->ValorePar[0].value_or(-1), c.taken.value_or(7));
            if (c.taken) {
                EXPECT_EQ(scripted->msgBoxPrompts().mid(before), QStringList());
                d->TastoOk_Click();
                EXPECT_EQ(core::sheet().ValoreParametro_NRC0(0, kDialogRow, kDialogCol), *c.taken);
                continue;
            }
            EXPECT_EQ(scripted->msgBoxPrompts().mid(before), QStringList{k429});
            EXPECT_EQ(list->currentText(), QString());
            // The emptied list shows no value: OK writes none, the earlier 7 included.
            d->TastoOk_Click();
            ASSERT_TRUE(d) << "OK wrote a value the list does not show";
            EXPECT_EQ(scripted->msgBoxPrompts().mid(before), (QStringList{k429, k429}));
            EXPECT_EQ(record(), empty);
            // Cancel closes the dialog that the refused OK left open.
            d->TastoAnnulla_Click();
        }
    }
}

TEST_F(ElementDialogs, TypedValueOutsideItsRangeIsRefusedAndKept)
{
    newCell("NA");
    FormInserisciContatti& d = open<FormInserisciContatti>();
    choose(d, 8); // IF: VW 0..1999 in slot 0
    subRange(d, 0, 1);
    typeValue(d, 0, QStringLiteral("12"));
    // Out of range, negative, empty, text, two numbers and fractions: each is refused with text
    // 429, the box keeps what was typed, and the stored value stays 12.
    for (const char* bad : {"2000", "-1", "", "abc", "1 2", "12.5", "0.5"}) {
        SCOPED_TRACE(bad);
        typeValue(d, 0, QString::fromLatin1(bad));
        EXPECT_EQ(scripted->msgBoxPrompts().back(), k429);
        EXPECT_EQ(d.Slots[0].TextValoreParametro->text(), QString::fromLatin1(bad));
        EXPECT_EQ(d.ValorePar[0].value_or(-1), 12);
    }
    // Blanks around a number are ignored: " 1999 " is the top of the range and is taken.
    typeValue(d, 0, QStringLiteral(" 1999 "));
    EXPECT_EQ(d.ValorePar[0].value_or(-1), 1999);
    d.TastoAnnulla_Click();
}

// A refused OK leaves cell, undo ring and modified flag as they were and the dialog open.
TEST_F(ElementDialogs, RefusedOkChangesNothing)
{
    struct Case {
        const char* name;
        bool coil;
        std::function<void(editor::ElementDialog&)> act;
        QString message;
    };
    // Each action leaves OK to refuse. A used slot without a sub-range gives 430, a bad number
    // gives 429, and changing kind after setting sub-ranges leaves the new kind's slots without
    // one.
    const Case cases[] = {
        {"a used slot without sub-range", false, [](editor::ElementDialog& d) { choose(d, 8); subRange(d, 0, 1); }, k430},
        {"a number outside the list", false, [](editor::ElementDialog& d) { choose(d, 0); d.ComboNumero->setEditText(QStringLiteral("21")); }, k429},
        {"a number that is no number", true, [](editor::ElementDialog& d) { choose(d, 0); d.ComboNumero->setEditText(QStringLiteral("q")); }, k429},
        {"no type chosen, Enter in the comment", true, [](editor::ElementDialog&) {}, k429},
        {"another type leaves the slots without sub-range", true,
         [](editor::ElementDialog& d) { choose(d, 3); subRange(d, 0, 0); subRange(d, 1, 0); choose(d, 4); }, k430},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newCell(c.coil ? "BOB" : "NA");
        const std::string before = record();
        // Cleared so the check below shows whether the refused OK set it.
        core::project().SheetModified = false;
        editor::ElementDialog& d = c.coil ? static_cast<editor::ElementDialog&>(open<FormInserisciBobine>())
                                          : static_cast<editor::ElementDialog&>(open<FormInserisciContatti>());
        c.act(d);
        // Enter in the comment box runs the OK check; with no kind chosen, it refuses with 429.
        QTest::keyClick(d.TextDescrizione, Qt::Key_Return);
        EXPECT_EQ(scripted->msgBoxPrompts().back(), c.message);
        EXPECT_EQ(record(), before);
        EXPECT_FALSE(core::project().SheetModified);
        // A refused OK takes no undo snapshot.
        EXPECT_EQ(undoEntries(), 0);
        EXPECT_TRUE(c.coil ? FormInserisciBobine::IsLoaded() : FormInserisciContatti::IsLoaded());
        d.TastoAnnulla_Click();
        EXPECT_EQ(record(), before);
        EXPECT_FALSE(core::sheetView().CellDialogOpen);
    }
}

TEST_F(ElementDialogs, OkTakesOneUndoSnapshotOfTheVisiblePage)
{
    newCell("NA");
    FormInserisciContatti& d = open<FormInserisciContatti>();
    choose(d, 0);
    d.TastoOk_Click();
    EXPECT_EQ(undoEntries(), 1);
    // Undoing the single snapshot brings back the cell's -1 type.
    sheetWindow->UnFa();
    EXPECT_EQ(core::sheet().IndiceTipoFunzioneLogicaCella_RC(kDialogRow, kDialogCol), -1);
}

// A row remembered from a larger catalogue is no chosen type in a smaller one.
TEST_F(ElementDialogs, RememberedRowBeyondTheCatalogueIsNoChoice)
{
    // A remembered row of 30, beyond the installed coil catalogue, whose dialog shows 11 kinds.
    FormInserisciBobine::N_optionSelezionato() = 30;
    newCell("BOB");
    const std::string before = record();
    FormInserisciBobine& d = open<FormInserisciBobine>();
    d.ComboNumeroBobina->setEditText(QStringLiteral("1"));
    d.TastoOk_Click();
    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList{k429});
    EXPECT_EQ(record(), before);
    FormInserisciBobine::Unload();
}

// Every row of every installed family: written, reopened with the same choices, written again
// unchanged.
TEST_F(ElementDialogs, ModifyModeRoundTripOverEveryInstalledRow)
{
    // Each distinct family of contact, coil and parameter tables in the installed database.
    std::unique_ptr<dao::Recordset> families = core::model().VarDatabase->OpenQuery(QStringLiteral(
        "SELECT DISTINCT \"Nome Tabella Contatti\", \"Nome Tabella Bobine\", \"Nome Tabella Parametri\" FROM PLC_Supportati"));
    int rowsSeen = 0;
    std::set<std::pair<QString, QString>> seen; // a catalogue with its parameter table
    for (; !families->EOF(); families->MoveNext()) {
        useTables(families->Field(0).toString(), families->Field(1).toString(), families->Field(2).toString());
        for (const bool coil : {false, true}) {
            // A catalogue already tried with the same parameter table is skipped; emplace returns
            // false as its second value for a repeat.
            if (!seen.emplace(families->Field(coil ? 1 : 0).toString(), families->Field(2).toString()).second)
                continue;
            // Runs until the row passes the dialog's last kind; each pass writes a cell from that
            // row and reads it back.
            for (int row = 0;; ++row) {
                SCOPED_TRACE(str(coil ? core::model().CoilsTableName : core::model().ContactsTableName) + " row " + std::to_string(row));
                newCell(coil ? "BOB" : "NC");
                editor::ElementDialog* d = coil ? static_cast<editor::ElementDialog*>(&open<FormInserisciBobine>())
                                                : static_cast<editor::ElementDialog*>(&open<FormInserisciContatti>());
                // Past the last kind, the dialog is cancelled and the next catalogue is taken.
                if (size_t(row) >= d->OptionTipo.size()) {
                    d->TastoAnnulla_Click();
                    break;
                }
                d->OptionTipo_Click(int16_t(row));
                // Picks the last number, the last sub-range of each shown slot, 1 in a typed box
                // and the second entry of a list.
                if (!d->ComboNumero->isHidden())
                    d->ComboNumero->setCurrentIndex(d->ComboNumero->count() - 1);
                for (int n = 0; n < 4; ++n) {
                    QComboBox* sub = d->Slots[size_t(n)].ComboTipoParametro;
                    if (sub->isHidden())
                        continue;
                    subRange(*d, n, sub->count() - 1);
                    if (!d->Slots[size_t(n)].TextValoreParametro->isHidden())
                        typeValue(*d, n, QStringLiteral("1"));
                    if (!d->Slots[size_t(n)].ComboValoreParametro->isHidden()) {
                        d->Slots[size_t(n)].ComboValoreParametro->setCurrentIndex(1);
                        d->ComboValoreParametro_LostFocus(int16_t(n));
                    }
                }
                d->TextDescrizione->setText(QStringLiteral("round %1").arg(row));
                d->TastoOk_Click();
                // OK must have unloaded whichever dialog was open before the written record is
                // read.
                ASSERT_FALSE(FormInserisciContatti::IsLoaded() || FormInserisciBobine::IsLoaded());
                const std::string written = record();

                d = coil ? static_cast<editor::ElementDialog*>(&open<FormInserisciBobine>())
                         : static_cast<editor::ElementDialog*>(&open<FormInserisciContatti>());
                // The reopened dialog must restore the row and each slot's sub-range, and OK on it
                // must write the same record unchanged.
                ASSERT_FALSE(d->LoadFailed);
                EXPECT_TRUE(d->OptionTipo[size_t(row)]->isChecked());
                for (int n = 0; n < 4; ++n) {
                    QComboBox* sub = d->Slots[size_t(n)].ComboTipoParametro;
                    if (!sub->isHidden()) {
                        EXPECT_EQ(sub->currentIndex(), sub->count() - 1) << "slot " << n;
                    }
                }
                d->TastoOk_Click();
                EXPECT_EQ(record(), written);
                ++rowsSeen;
                // The unloaded dialogs go, as the event loop would let them.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
    }
    // More than 40 rows across all installed catalogues were written and read back.
    EXPECT_GT(rowsSeen, 40);
    EXPECT_TRUE(scripted->calls().empty());
}

TEST_F(ElementDialogs, ProtocolsEnableTheirCoilKinds)
{
    // Each port's protocol, paired with the coil kind at the same position in EnabledCoilSer.
    core::model().ProtocolSer = {QStringLiteral("FREE-PORT"), QStringLiteral("MODBUS-SLAVE"), QString()};
    core::model().EnabledCoilSer = {8, 0, 0};
    newCell("BOB");
    FormInserisciBobine& d = open<FormInserisciBobine>();
    ASSERT_EQ(d.OptionTipo.size(), 11u);
    // Kinds are spaced 250 apart, starting at 250; only kind 9 is disabled in this setup.
    for (size_t p = 0; p < d.OptionTipo.size(); ++p) {
        EXPECT_EQ(d.OptionTipoBobina(int(p))->Top(), int32_t(250 * (p + 1)));
        EXPECT_EQ(d.OptionTipoBobina(int(p))->isEnabled(), p != 9) << p;
    }
    EXPECT_EQ(d.OptionTipoBobina(8)->text(), QStringLiteral("TX (..)  Send comment on the free port"));
    EXPECT_EQ(d.OptionTipoBobina(0)->text(), QStringLiteral("Q (1..16)  Digital output"));
    FormInserisciBobine::Unload();

    core::model().ProtocolSer = {QStringLiteral("MODBUS-SLAVE"), QStringLiteral("MODBUS-SLAVE"), QStringLiteral("MODBUS-MASTER")};
    core::model().EnabledCoilSer = {0, 0, 9};
    // Now port 2 enables kind 9, and nothing enables kind 8 any more.
    FormInserisciBobine& again = open<FormInserisciBobine>();
    EXPECT_FALSE(again.OptionTipoBobina(8)->isEnabled());
    EXPECT_TRUE(again.OptionTipoBobina(9)->isEnabled());
    FormInserisciBobine::Unload();

    // A port whose protocol was cleared keeps its old coil position, which enables nothing.
    core::model().ProtocolSer = {QString(), QStringLiteral("MODBUS-SLAVE"), QString()};
    core::model().EnabledCoilSer = {8, 0, 9};
    FormInserisciBobine& cleared = open<FormInserisciBobine>();
    EXPECT_FALSE(cleared.OptionTipoBobina(8)->isEnabled());
    EXPECT_FALSE(cleared.OptionTipoBobina(9)->isEnabled());
    FormInserisciBobine::Unload();
}

TEST_F(ElementDialogs, LargeCataloguesOpenAndWriteTheirLastRow)
{
    // 40 rows of each kind, with parameter 70 on row 39.
    useGenerated(40, 40, 70);
    for (const bool coil : {false, true}) {
        SCOPED_TRACE(coil ? "coil" : "contact");
        newCell(coil ? "BOB" : "NA");
        editor::ElementDialog& d = coil ? static_cast<editor::ElementDialog&>(open<FormInserisciBobine>())
                                        : static_cast<editor::ElementDialog&>(open<FormInserisciContatti>());
        ASSERT_FALSE(d.LoadFailed);
        ASSERT_EQ(d.OptionTipo.size(), 40u);
        // Row 39 sits at 250 × 40 = 10000.
        EXPECT_EQ(d.OptionTipo[39]->Top(), 10000);
        // Shown and given the event loop so the frame lays out and its scroll range is known.
        d.show();
        QCoreApplication::processEvents();
        // The kinds' frame scrolls to its last row.
        EXPECT_GT(d.KindsArea->verticalScrollBar()->maximum(), 0);
        choose(d, 39);
        // Sub-range 2 takes no value, which gives the parameter text "( > )".
        subRange(d, 0, 2);
        d.TastoOk_Click();
        const core::Sheet& s = core::sheet();
        // Row 39's codes: 2 × 39 + 100 = 178 for the NA contact, and 39 + 300 = 339 for the coil.
        EXPECT_EQ(s.IndiceTipoFunzioneLogicaCella_RC(kDialogRow, kDialogCol), coil ? 339 : 178);
        EXPECT_EQ(s.AuxALParametro_NRC0(0, kDialogRow, kDialogCol), 170);
        EXPECT_EQ(s.TestoFunzioneLogicaEnumero_RC(kDialogRow, kDialogCol).trimmed(), coil ? QStringLiteral("Y39_1") : QStringLiteral("X39_1"));
        EXPECT_EQ(s.TestoParametriFunzioneLogica_RC(kDialogRow, kDialogCol).trimmed(), QStringLiteral("( > )"));
    }
}

// A load that cannot show the cell: text 826, the reason logged, nothing written, the dialog
// gone and the sheet taking keys again.
TEST_F(ElementDialogs, FailedLoadsShow826AndWriteNothing)
{
    struct Case {
        const char* name;
        bool coil;
        std::function<void()> prepare;
    };
    // Each case breaks one thing the load needs. Since -1 is what newCell stores for no number, -2
    // lies below it.
    const Case cases[] = {
        {"contact type code no row carries", false, [] { core::sheet().IndiceTipoFunzioneLogicaCella_RC(kDialogRow, kDialogCol) = 99; }},
        {"coil type code no kind carries", true, [] { core::sheet().IndiceTipoFunzioneLogicaCella_RC(kDialogRow, kDialogCol) = 3; }},
        {"stored number above the range", true, [] {
             core::sheet().IndiceTipoFunzioneLogicaCella_RC(kDialogRow, kDialogCol) = 40;
             core::sheet().NumeroFunzioneLogicaCella_RC(kDialogRow, kDialogCol) = 16;
         }},
        {"stored number two below the range", false, [] {
             core::sheet().IndiceTipoFunzioneLogicaCella_RC(kDialogRow, kDialogCol) = 4;
             core::sheet().NumeroFunzioneLogicaCella_RC(kDialogRow, kDialogCol) = -2;
         }},
        {"stored sub-range the list lacks", false, [] {
             core::sheet().IndiceTipoFunzioneLogicaCella_RC(kDialogRow, kDialogCol) = 14;
             testsupport::putParam(kDialogRow, kDialogCol, 0, 1, 40, 0);
         }},
        {"missing table", false, [] { core::model().ContactsTableName = QStringLiteral("Contatti_NONE"); }},
        {"a table name that is no plain name", true,
         [] { core::model().CoilsTableName = QStringLiteral("Bobine_KR470; DELETE FROM Lingue"); }},
        {"empty catalogue", true, [this] {
             useGenerated(1, 0, 5);
         }},
        {"parameter identifier 100", false, [this] { useGenerated(2, 2, 100); }},
        {"no model database", true, [] { core::model().VarDatabase.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newCell(c.coil ? "BOB" : "NA");
        c.prepare();
        const std::string before = record();
        // The log file is removed so the check below reads only this load's report.
        const QString log = C_File::LogFilePath();
        QFile::remove(log);
        // Exactly one message box must follow the load.
        const size_t shown = scripted->calls().size();
        editor::ElementDialog& d = c.coil ? static_cast<editor::ElementDialog&>(open<FormInserisciBobine>())
                                          : static_cast<editor::ElementDialog&>(open<FormInserisciContatti>());
        EXPECT_TRUE(d.LoadFailed);
        // A failed load unloads the dialog at once, so neither dialog is left loaded.
        EXPECT_FALSE(FormInserisciBobine::IsLoaded() || FormInserisciContatti::IsLoaded());
        ASSERT_EQ(scripted->calls().size(), shown + 1);
        EXPECT_EQ(scripted->calls().back().prompt, k826);
        EXPECT_EQ(scripted->calls().back().title, QStringLiteral("Warning"));
        EXPECT_FALSE(core::sheetView().CellDialogOpen);
        EXPECT_EQ(record(), before);
        EXPECT_EQ(undoEntries(), 0);
        QFile f(log);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << "nothing logged";
        EXPECT_TRUE(f.readAll().contains(c.coil ? "FormInserisciBobine row 5 column 3: " : "FormInserisciContatti row 5 column 3: "));
        // Several cases swap the catalogue or drop the database, so the installed catalogue is
        // restored for the next case.
        useInstalled();
    }
}

// A row whose Minimo exceeds its Massimo has an empty list and OK refuses; a description text
// missing from the texts gives an empty caption.
TEST_F(ElementDialogs, RowsTheDialogCannotFillAreRefusedOnOk)
{
    // Coil row 1 gets a range from 9 to 2 and a description number that the texts lack.
    useGenerated(2, 2, 5, QStringLiteral("UPDATE Bobine_G SET Minimo = 9, Massimo = 2, Cod_descrizione = 31999 WHERE ID = 1"));
    newCell("BOB");
    FormInserisciBobine& d = open<FormInserisciBobine>();
    ASSERT_FALSE(d.LoadFailed);
    // The range is shown as stored, and the missing description leaves the caption ending in two
    // blanks.
    EXPECT_EQ(d.OptionTipoBobina(0)->text(), QStringLiteral("Y0_ (9..2)  "));
    choose(d, 0);
    EXPECT_EQ(d.ComboNumeroBobina->count(), 0);
    d.TastoOk_Click();
    EXPECT_EQ(scripted->msgBoxPrompts(), QStringList{k429});
    FormInserisciBobine::Unload();
}

TEST_F(ElementDialogs, ChoicesSurviveFromOneOpeningToTheNext)
{
    newCell("NA");
    FormInserisciContatti& d = open<FormInserisciContatti>();
    choose(d, 8); // IF: the NA/NC frame is hidden
    EXPECT_TRUE(d.FrameNaNc->isHidden());
    // The toolbar's nc button sets the contact to NC while the NA/NC frame is hidden.
    d.ToolbarContatti_ButtonClick(QStringLiteral("nc"));
    d.TastoAnnulla_Click();
    // Cancel still keeps the chosen row and NC for the next opening.
    EXPECT_EQ(FormInserisciContatti::N_optionSelezionato(), 8);
    EXPECT_FALSE(FormInserisciContatti::ContattoNA());

    // A new NA contact takes NA from its kind; the type left from before decides nothing.
    newCell("NA");
    FormInserisciContatti& again = open<FormInserisciContatti>();
    EXPECT_TRUE(FormInserisciContatti::ContattoNA());
    EXPECT_TRUE(again.OptionNa[0]->isChecked());
    EXPECT_FALSE(again.TastoOk->isEnabled());
    for (const auto* o : again.OptionTipo)
        EXPECT_FALSE(o->isChecked());
    FormInserisciContatti::Unload();
}

TEST_F(ElementDialogs, TheSheetOpensEachDialogModallyAndEscCancels)
{
    std::vector<std::string> opened;
    // The hook runs where the sheet shows a dialog modally: it records the dialog's class and
    // presses Esc.
    forms::setModalHookForTests([&](QWidget& w) {
        opened.push_back(w.metaObject()->className());
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    newCell("NA");
    const std::string before = record();
    // Set before each opening; Esc must clear it.
    core::sheetView().CellDialogOpen = true;
    sheetWindow->showContactDialog();
    EXPECT_FALSE(core::sheetView().CellDialogOpen);
    core::sheetView().CellDialogOpen = true;
    sheetWindow->showCoilDialog();
    EXPECT_FALSE(core::sheetView().CellDialogOpen);
    // Both dialogs were opened through the modal hook, the contact dialog first.
    EXPECT_EQ(opened, (std::vector<std::string>{"FormInserisciContatti", "FormInserisciBobine"}));
    EXPECT_FALSE(FormInserisciContatti::IsLoaded() || FormInserisciBobine::IsLoaded());
    EXPECT_EQ(record(), before);
    forms::setModalHookForTests({});
}

// Keys to the control that has the keyboard, each followed by where the keyboard went: a kind,
// the number, NA, NC, the comment, a parameter slot, OK, Cancel or "closed".
struct KeyStep {
    QString keys; // Down, Up, Tab, Enter, Esc, or text typed
    QString focus;
};

// Names the control that has keyboard focus in the words used by KeyStep.focus; a hidden dialog
// counts as closed.
QString focusName(editor::ElementDialog& d)
{
    if (!d.isVisible())
        return QStringLiteral("closed");
    QWidget* f = QApplication::focusWidget();
    for (size_t i = 0; i < d.OptionTipo.size(); ++i)
        if (f == d.OptionTipo[i])
            return QStringLiteral("kind %1").arg(i);
    // The focus of an editable combo can sit on one of its children, so a focused descendant
    // counts as the combo.
    if (f && (f == d.ComboNumero || d.ComboNumero->isAncestorOf(f)))
        return QStringLiteral("number");
    if (f == d.TextDescrizione)
        return QStringLiteral("comment");
    if (auto* contact = qobject_cast<FormInserisciContatti*>(&d)) {
        if (f == contact->OptionNa[0])
            return QStringLiteral("NA");
        if (f == contact->OptionNa[1])
            return QStringLiteral("NC");
    }
    for (int n = 0; n < 4; ++n)
        if (f && (f == d.Slots[size_t(n)].ComboTipoParametro || d.Slots[size_t(n)].ComboTipoParametro->isAncestorOf(f)))
            return QStringLiteral("slot %1").arg(n);
    if (f == d.TastoOk)
        return QStringLiteral("OK");
    if (f == d.TastoAnnulla)
        return QStringLiteral("Cancel");
    // Any other control is named by its class, and no control at all by "nothing".
    return f ? QString::fromLatin1(f->metaObject()->className()) : QStringLiteral("nothing");
}

void press(const QString& keys)
{
    static const QMap<QString, Qt::Key> named{{"Down", Qt::Key_Down}, {"Up", Qt::Key_Up},         {"Tab", Qt::Key_Tab},
                                              {"Enter", Qt::Key_Return}, {"Esc", Qt::Key_Escape}};
    // Keys go to whatever control has the focus.
    QWidget* target = QApplication::focusWidget();
    // An ASSERT here returns from press only.
    ASSERT_NE(target, nullptr);
    if (named.contains(keys))
        QTest::keyClick(target, named[keys]);
    else
        testsupport::typeCharacters(target, keys);
}

TEST_F(ElementDialogs, TheKeyboardAloneFillsANewCell)
{
    struct Case {
        const char* cell;
        std::vector<KeyStep> steps;
        const char* number; // the number box before the comment
        const char* written; // the row as words, then the comment; empty: the cell as it was
    };
    // Insert mode starts on kind 0 without choosing it; the arrows move and choose, Tab goes on to
    // the number, NA/NC and the comment, and Enter writes the cell. The character typed after
    // "Pompa " does not appear in the written comment.
    const Case cases[] = {
        // Insert mode starts on the first kind without choosing it; the arrows choose.
        {"NA",
         {{"", "kind 0"}, {"Down", "kind 1"}, {"Down", "kind 2"}, {"Up", "kind 1"}, {"Tab", "number"}, {"12", "number"},
          {"Tab", "NA"}, {"Down", "NC"}, {"Tab", "comment"}, {QStringLiteral("Pompa ") + QChar(0x03A9) + "1", "comment"},
          {"Enter", "closed"}},
         "12", "_ _ _ NC:Q12 | Pompa 1"},
        {"BOB",
         {{"", "kind 0"}, {"Down", "kind 1"}, {"Tab", "number"}, {"5", "number"}, {"Tab", "comment"}, {"Luce", "comment"},
          {"Enter", "closed"}},
         "5", "_ _ _ BOB:M5 | Luce"},
        // Esc leaves the cell as it was, wherever the keyboard is.
        // The next opening starts on the kind chosen last (Q).
        {"NA", {{"", "kind 1"}, {"Down", "kind 2"}, {"Tab", "number"}, {"Esc", "closed"}}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cell) + " " + c.written);
        newCell(c.cell);
        const std::string before = record();
        QStringList trail, expected;
        QString number;
        // Runs in place of the modal loop: it shows and activates the dialog so a focus exists,
        // plays the steps while recording where the focus went, and closes the dialog if the steps
        // left it open.
        forms::setModalHookForTests([&](QWidget& w) {
            auto& d = static_cast<editor::ElementDialog&>(w);
            d.show();
            d.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            // Only the first case saves a picture of the dialog.
            if (&c == &cases[0]) {
                EXPECT_TRUE(testsupport::saveScreenshot(d.grab().toImage(), "contact-after-enter.png"));
            }
            for (const KeyStep& step : c.steps) {
                if (!step.keys.isEmpty())
                    press(step.keys);
                // The number box is read when Tab moves on to the comment, before Enter closes the
                // dialog.
                if (step.keys == QLatin1String("Tab") && focusName(d) == QLatin1String("comment"))
                    number = d.ComboNumero->currentText();
                trail << focusName(d);
                expected << step.focus;
            }
            if (d.isVisible())
                d.close();
        });
        core::sheetView().CellDialogOpen = true;
        if (std::string(c.cell) == "BOB")
            sheetWindow->showCoilDialog();
        else
            sheetWindow->showContactDialog();
        forms::setModalHookForTests({});
        EXPECT_EQ(trail, expected);
        EXPECT_FALSE(core::sheetView().CellDialogOpen);
        // An empty written text means the cell must be as it was before.
        if (*c.written == 0) {
            EXPECT_EQ(record(), before);
            continue;
        }
        EXPECT_EQ(number, QString::fromLatin1(c.number));
        const core::Sheet& s = core::sheet();
        // The row's words, then the trimmed comment, joined as in the case table.
        const std::string written = str(testsupport::rowWords(kDialogRow)) + " | " + str(s.TestoDescrizioneCella_RC(kDialogRow, kDialogCol).str().trimmed());
        EXPECT_EQ(written, c.written);
    }
}

TEST_F(ElementDialogs, ADoubleClickOnTheCursorCellOpensTheDialogOfItsKind)
{
    struct Case {
        const char* cell;
        const char* dialog; // "" when none opens
    };
    // A blank cell opens the comment dialog, each contact kind the contact dialog, a coil the coil
    // dialog, and VCC nothing.
    const Case cases[] = {
        {"_", "FormDescrizione"},   {"NA", "FormInserisciContatti"},   {"NC", "FormInserisciContatti"},
        {"IFF", "FormInserisciContatti"}, {"NOTT", "FormInserisciContatti"}, {"NAP", "FormInserisciContatti"},
        {"NAN", "FormInserisciContatti"}, {"BOB", "FormInserisciBobine"}, {"VCC", ""},
    };
    std::string opened;
    forms::setModalHookForTests([&](QWidget& w) {
        opened = w.metaObject()->className();
        // The comment dialog answers no Esc: it is left by its Cancel button.
        if (auto* comment = qobject_cast<FormDescrizione*>(&w))
            comment->CancelButton->click();
        else
            QTest::keyClick(&w, Qt::Key_Escape);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        opened.clear();
        testsupport::putCell(kDialogRow, kDialogCol, QString::fromLatin1(c.cell));
        // The click makes this cell the cursor cell that the double click acts on.
        sheetWindow->SelezionaCasella_Click(int16_t(kDialogRow * 18 + kDialogCol));
        const std::string before = record();
        sheetWindow->Casella_DblClick(int16_t(kDialogRow * 18 + kDialogCol));
        EXPECT_EQ(opened, c.dialog);
        EXPECT_EQ(core::sheetView().SelCol, kDialogCol);
        EXPECT_FALSE(core::sheetView().CellDialogOpen);
        EXPECT_EQ(record(), before) << "a cancelled dialog writes nothing";
    }
    forms::setModalHookForTests({});
}

TEST_F(ElementDialogs, CloseBoxAndCancelWriteNothing)
{
    newCell("BOB");
    const std::string before = record();
    FormInserisciBobine& d = open<FormInserisciBobine>();
    choose(d, 0);
    d.TextDescrizione->setText(QStringLiteral("changed"));
    // The close box works as Cancel.
    d.close();
    EXPECT_FALSE(FormInserisciBobine::IsLoaded());
    EXPECT_FALSE(core::sheetView().CellDialogOpen);

    FormInserisciContatti& c = open<FormInserisciContatti>();
    choose(c, 0);
    QTest::mouseClick(c.TastoAnnulla, Qt::LeftButton);
    EXPECT_FALSE(FormInserisciContatti::IsLoaded());
    EXPECT_FALSE(core::sheetView().CellDialogOpen);
    EXPECT_EQ(record(), before);
    EXPECT_FALSE(core::project().SheetModified);
}

// A used slot without a stored sub-range: the coil dialog shows no value control from it on,
// the contact dialog none for that slot alone.
TEST_F(ElementDialogs, ModifyModeSlotWithoutSubRange)
{
    struct Case {
        bool coil;
        int16_t type;
        std::vector<bool> valueShown;
    };
    // Coil type 46 and contact type 14, each with slot 1 stored without a sub-range. The coil
    // hides every value box from slot 1 on; the contact, whose type 14 uses three slots, hides
    // slot 1's box and still shows slot 2's.
    const Case cases[] = {{true, 46, {true, false, false, false}}, {false, 14, {true, false, true, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coil ? "coil FM" : "contact IF");
        newCell(c.coil ? "BOB" : "IFF");
        core::sheet().IndiceTipoFunzioneLogicaCella_RC(kDialogRow, kDialogCol) = c.type;
        testsupport::putParam(kDialogRow, kDialogCol, 0, 1, 1, 7);   // VW7
        testsupport::putParam(kDialogRow, kDialogCol, 1, 1, -1, 0);  // no sub-range
        testsupport::putParam(kDialogRow, kDialogCol, 2, 1, 0, 3);   // K3 (the coil's operator slot has no value)
        testsupport::putParam(kDialogRow, kDialogCol, 3, 1, 0, 4);   // K4
        editor::ElementDialog& d = c.coil ? static_cast<editor::ElementDialog&>(open<FormInserisciBobine>())
                                          : static_cast<editor::ElementDialog&>(open<FormInserisciContatti>());
        ASSERT_FALSE(d.LoadFailed);
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(!d.Slots[size_t(n)].TextValoreParametro->isHidden(), c.valueShown[size_t(n)]) << "slot " << n;
        EXPECT_EQ(d.Slots[0].TextValoreParametro->text(), QStringLiteral("7"));
        // A missing sub-range shows as no combo entry, and OK then refuses with 430.
        EXPECT_EQ(d.Slots[1].ComboTipoParametro->currentIndex(), -1);
        d.TastoOk_Click();
        EXPECT_EQ(scripted->msgBoxPrompts().back(), k430);
        d.TastoAnnulla_Click();
    }
}

// Leaving a value box for another control of the dialog checks it; a message box taking the
// focus does not check it again.
TEST_F(ElementDialogs, LeavingAValueBoxForAnotherControlChecksIt)
{
    newCell("NA");
    FormInserisciContatti& d = open<FormInserisciContatti>();
    d.show();
    // Made active so that setFocus really moves the focus and fires the lost-focus check.
    QApplication::setActiveWindow(&d);
    choose(d, 8);
    subRange(d, 0, 1);
    QLineEdit* box = d.Slots[0].TextValoreParametro;
    box->setFocus();
    box->setText(QStringLiteral("5000"));
    d.TextDescrizione->setFocus();
    ASSERT_EQ(scripted->msgBoxPrompts(), QStringList{k429});
    // The refusal sends the focus back to the box.
    EXPECT_EQ(QApplication::focusWidget(), box);
    box->setText(QStringLiteral("12"));
    d.TextDescrizione->setFocus();
    // The message box took the focus without a second check, so the count stays at 1.
    EXPECT_EQ(scripted->msgBoxPrompts().size(), 1);
    EXPECT_EQ(d.ValorePar[0].value_or(-1), 12);
    FormInserisciContatti::Unload();
}

TEST_F(ElementDialogs, VariableWindowIsRefreshedAfterOk)
{
    // With the variable window loaded, the changed flag leads to a rebuild.
    link.variablesLoaded = true;
    newCell("BOB");
    FormInserisciBobine& d = open<FormInserisciBobine>();
    choose(d, 0);
    // Cleared so that only OK's calls are logged.
    log.clear();
    d.TastoOk_Click();
    // The snapshot comes before the write, the refresh after it.
    EXPECT_EQ(log, (Log{"undo on", "variables changed", "update variables"}));
}

TEST_F(ElementDialogs, Screenshots)
{
    // The folder comes from a build macro and is created when it does not exist.
    const QString folder = QStringLiteral(LADRIX_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    newCell("NA");
    FormInserisciContatti& d = open<FormInserisciContatti>();
    d.show();
    ASSERT_TRUE(d.grab().save(QDir(folder).filePath(QStringLiteral("contact_new.png"))));
    choose(d, 8);
    subRange(d, 0, 1);
    typeValue(d, 0, QStringLiteral("5"));
    subRange(d, 1, 4);
    subRange(d, 2, 0);
    ASSERT_TRUE(d.grab().save(QDir(folder).filePath(QStringLiteral("contact_if.png"))));
    FormInserisciContatti::Unload();

    // Port 0 enables kind 9, which is chosen below.
    core::model().ProtocolSer = {QStringLiteral("MODBUS-MASTER"), QStringLiteral("MODBUS-SLAVE"), QString()};
    core::model().EnabledCoilSer = {9, 0, 0};
    newCell("BOB");
    FormInserisciBobine& c = open<FormInserisciBobine>();
    c.show();
    choose(c, 9);
    subRange(c, 0, 0);
    subRange(c, 1, 0);
    ASSERT_TRUE(c.grab().save(QDir(folder).filePath(QStringLiteral("coil_protocol.png"))));
    FormInserisciBobine::Unload();
}

// Every caption of both dialogs fits in each language, with the longest kinds of the installed
// catalogues and a contact whose parameters are all shown.
TEST_F(ElementDialogs, EveryTextFitsInEachLanguage)
{
    // Languages 0 to 3, each with both dialogs, checked before and after a contact with three
    // slots shown.
    for (int16_t language = 0; language < 4; ++language) {
        SCOPED_TRACE(language);
        core::settings().LanguageIndex = language;
        newCell("NA");
        FormInserisciContatti& d = open<FormInserisciContatti>();
        d.show();
        // An empty string means no caption is cut off.
        EXPECT_EQ(testsupport::clipped(d), "");
        // The kinds frame must not need horizontal scrolling.
        EXPECT_FALSE(d.KindsArea->horizontalScrollBar()->isVisible());
        choose(d, 8);
        subRange(d, 0, 1);
        typeValue(d, 0, QStringLiteral("5"));
        subRange(d, 1, 4);
        subRange(d, 2, 0);
        EXPECT_EQ(testsupport::clipped(d), "");
        const std::string contact = "contact-" + std::to_string(language) + ".png";
        EXPECT_TRUE(testsupport::saveScreenshot(d.grab().toImage(), contact.c_str()));
        FormInserisciContatti::Unload();

        newCell("BOB");
        FormInserisciBobine& c = open<FormInserisciBobine>();
        c.show();
        choose(c, 3);
        EXPECT_EQ(testsupport::clipped(c), "");
        const std::string coil = "coil-" + std::to_string(language) + ".png";
        EXPECT_TRUE(testsupport::saveScreenshot(c.grab().toImage(), coil.c_str()));
        FormInserisciBobine::Unload();
    }
}

// Every kind of every installed catalogue shows its whole caption, in each language.
TEST_F(ElementDialogs, EveryInstalledKindShowsItsWholeCaptionInEachLanguage)
{
    // The families to check, by table suffix.
    const QStringList suffixes = {QStringLiteral("KR470"), QStringLiteral("KR480"), QStringLiteral("MT"),
                                  QStringLiteral("RCQ900"), QStringLiteral("JB700")};
    const QStringList tables = core::model().VarDatabase->TableNames();
    for (int16_t language = 0; language < 4; ++language) {
        core::settings().LanguageIndex = language;
        for (const QString& suffix : suffixes) {
            SCOPED_TRACE(suffix.toStdString() + " language " + std::to_string(language));
            // A family without its own parameter or coil table uses the ones useInstalled picks;
            // its contact table is always its own.
            const QString params = tables.contains(QStringLiteral("Parametri_") + suffix) ? suffix : QStringLiteral("KR470");
            const QString coils = tables.contains(QStringLiteral("Bobine_") + suffix) ? suffix : QStringLiteral("KR470");
            useTables(QStringLiteral("Contatti_") + suffix, QStringLiteral("Bobine_") + coils, QStringLiteral("Parametri_") + params);
            newCell("NA");
            FormInserisciContatti& d = open<FormInserisciContatti>();
            d.show();
            EXPECT_EQ(testsupport::clipped(d), "");
            FormInserisciContatti::Unload();
            newCell("BOB");
            FormInserisciBobine& c = open<FormInserisciBobine>();
            c.show();
            EXPECT_EQ(testsupport::clipped(c), "");
            FormInserisciBobine::Unload();
        }
    }
}

} // namespace
} // namespace editortest
