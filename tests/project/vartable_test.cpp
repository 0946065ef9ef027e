// The variable table: its rebuild from the sheet (entries, positions, names kept by address,
// the symbolic texts written back), the parameter definitions of the model, failures that leave
// everything as it was, and the filter keys and display order the variable window and the
// print job share.
#include "fixture.h"

#include "platform/vb/err.h"
#include "tests/support/qstringprint.h"
#include "tests/support/sheetgrid.h"

#include <functional>
#include <map>

namespace projecttest {
namespace {

using Modulo_SchedaVar::VarTable;
using testsupport::putCell;
using testsupport::putParam;

// An entry as "address|name|number|positions".
QString entryText(const VarTableEntry& e)
{
    // Gives "address|name|number|positions", positions comma-separated in table order, the form
    // the expected lists are written in; an unnamed I1 with number 0 and positions 1 and 38 gives
    // "I1||0|1,38".
    QStringList positions;
    for (const int32_t p : e.Posizioni)
        positions << QString::number(p);
    return QStringLiteral("%1|%2|%3|%4").arg(e.Indirizzo, e.Nome).arg(e.Numero).arg(positions.join(QLatin1Char(',')));
}

// Starts at index 1: entry 0 is the table's reserved first entry (VarTableNames checks it stays a
// default entry), so only addresses in use appear.
QStringList entries()
{
    QStringList out;
    const auto& table = VarTable();
    for (size_t i = 1; i < table.size(); ++i)
        out << entryText(table[i]);
    return out;
}

// Returns a reference into the sheet, so the tests both preset the text and read what the rebuild
// left.
QString& nameText(int row, int col)
{
    return core::sheet().TestoNomeFunzione_RC(row, col);
}

QString& slotText(int slot, int row, int col)
{
    return core::sheet().TestoNomeParametro_NRC(slot, row, col);
}

// Every symbolic text of the sheet, to see that nothing moved.
QStringList displayTexts()
{
    // Lists, row by row, each cell's name text followed by its ParamSlots slot texts; two lists
    // compare equal only if no text changed or moved.
    const core::Sheet& s = core::sheet();
    QStringList out;
    for (int r = 0; r < s.SheetRows; ++r)
        for (int c = 0; c < core::SheetColumns; ++c) {
            out << s.TestoNomeFunzione_RC(r, c);
            for (int k = 0; k < core::ParamSlots; ++k)
                out << s.TestoNomeParametro_NRC(k, r, c);
        }
    return out;
}

// Appends an entry as a name typed earlier would be, with number 0 and the single position 0; the
// rebuild takes names from it by address, not by index.
void name(const QString& address, const QString& text, const QString& description = QString())
{
    VarTable().push_back(Modulo_SchedaVar::NewVarEntry(text, address, description, 0, 0));
}

// Adds definitions to KR470's parameter table on top of the installed ones; SetUp returns early
// when the base fixture failed fatally, so the INSERT never runs against a database that is not
// there.
class VarTableRebuild : public ProjectFolder {
protected:
    void SetUp() override
    {
        ProjectFolder::SetUp();
        if (HasFatalFailure())
            return;
        // Definitions the installed models lack: sub-ranges whose right separator is "[" (with
        // and without value), and an address framed by separators.
        open(QStringLiteral("var.mdb"))
            ->Execute(QStringLiteral("INSERT INTO Parametri_KR470 VALUES (50, 0, 'IDX', 0, -1, 0, 99, 1301, '<', 'M', '['),"
                                     " (50, 1, 'OFF', 0, 0, NULL, NULL, 1301, '', 'M', ' [ '),"
                                     " (51, 0, 'VW', 0, -1, 0, 99, 1301, '(', 'VW', ')')"));
    }
};

// Each case: cells, names the table held before, symbolic texts the sheet held before; then the
// entries and texts the rebuild leaves.
struct RebuildCase {
    const char* what;
    // Fills the sheet and the table before the rebuild; the loop has cleared both first.
    std::function<void()> arrange;
    // Expected entries in entryText() form, entry 1 first.
    QStringList entries;
    // "N r c" for a cell's name, "P k r c" for a slot's text.
    std::map<QString, QString> texts;
};

// Splits the key at blanks: "N 3 2" is the name text of row 3, column 2, and "P 1 2 1" the text of
// slot 1 in row 2, column 1.
QString& textAt(const QString& key)
{
    const QStringList p = key.split(QLatin1Char(' '));
    if (p[0] == QLatin1String("N"))
        return nameText(p[1].toInt(), p[2].toInt());
    return slotText(p[1].toInt(), p[2].toInt(), p[3].toInt());
}

TEST_F(VarTableRebuild, Cases)
{
    const RebuildCase cases[] = {
        {"an address in two cells: one entry, one position per cell",
         [] {
             // Positions are (row - 1) × 18 + column: (1, 1) gives 1 and (3, 2) gives 2 × 18 + 2 =
             // 38, listed in the order the rebuild reaches the cells.
             putCell(1, 1, QStringLiteral("NA:I1"));
             putCell(3, 2, QStringLiteral("NC:I1"));
         },
         {QStringLiteral("I1||0|1,38")},
         {{QStringLiteral("N 1 1"), QStringLiteral("I1")}, {QStringLiteral("N 3 2"), QStringLiteral("I1")}}},
        {"two slots of one cell with one address: one position, both slots named",
         [] {
             putCell(2, 1, QStringLiteral("NA:I2"));
             // Slots 0 and 1 both address VW5; the cell at (2, 1), position 19, is added to VW5
             // once.
             putParam(2, 1, 0, 1, 1, 5);
             putParam(2, 1, 1, 1, 1, 5);
             name(QStringLiteral("VW5"), QStringLiteral("Speed"));
         },
         {QStringLiteral("VW5|Speed|5|19"), QStringLiteral("I2||1|19")},
         {{QStringLiteral("P 0 2 1"), QStringLiteral("Speed")}, {QStringLiteral("P 1 2 1"), QStringLiteral("Speed")},
          {QStringLiteral("N 2 1"), QStringLiteral("I2")}}},
        {"slot and operand with the same text: the operand is named, the slot keeps the address",
         [] {
             // The operand and slot 0 both hold VW7: one entry with the one position 21.
             putCell(2, 3, QStringLiteral("BOB:VW7"));
             putParam(2, 3, 0, 1, 1, 7);
             name(QStringLiteral("VW7"), QStringLiteral("Level"));
         },
         {QStringLiteral("VW7|Level|7|21")},
         {{QStringLiteral("N 2 3"), QStringLiteral("Level")}, {QStringLiteral("P 0 2 3"), QStringLiteral("VW7")}}},
        {"an address no longer used is dropped with its name",
         [] {
             putCell(1, 4, QStringLiteral("NA:I3"));
             // No cell uses Q9, so its entry, name and description go; I3's entry keeps "Stop".
             name(QStringLiteral("Q9"), QStringLiteral("Lamp"), QStringLiteral("red lamp"));
             name(QStringLiteral("I3"), QStringLiteral("Stop"), QStringLiteral("stop button"));
         },
         {QStringLiteral("I3|Stop|2|4")},
         {{QStringLiteral("N 1 4"), QStringLiteral("Stop")}}},
        {"a named variable shows its name in every cell that uses it",
         [] {
             putCell(1, 1, QStringLiteral("NA:I5"));
             putCell(4, 1, QStringLiteral("NC:I5"));
             // The name keeps its blanks in the table while the sheet shows it trimmed.
             name(QStringLiteral("I5"), QStringLiteral("  Start  "), QStringLiteral("green"));
         },
         {QStringLiteral("I5|  Start  |4|1,55")},
         {{QStringLiteral("N 1 1"), QStringLiteral("Start")}, {QStringLiteral("N 4 1"), QStringLiteral("Start")}}},
        {"a slot of -1 empties itself and the later slots",
         [] {
             putCell(2, 1, QStringLiteral("NA:I1"));
             putParam(2, 1, 0, 1, 1, 4);
             // Slot 1 is never set, so slots 2 and 3 make no entries for VW9 and VW10, and the
             // stale texts of slots 1 to 3 are emptied.
             putParam(2, 1, 2, 1, 1, 9);
             putParam(2, 1, 3, 1, 1, 10);
             for (int k = 1; k < 4; ++k)
                 slotText(k, 2, 1) = QStringLiteral("stale");
         },
         {QStringLiteral("VW4||4|19"), QStringLiteral("I1||0|19")},
         {{QStringLiteral("P 0 2 1"), QStringLiteral("VW4")}, {QStringLiteral("P 1 2 1"), QString()},
          {QStringLiteral("P 2 2 1"), QString()}, {QStringLiteral("P 3 2 1"), QString()}}},
        {"a right separator \"[\" makes no entry; the slot shows its text, with the value when it has one",
         [] {
             putCell(2, 1, QStringLiteral("NA:I1"));
             // Identifier 50 with sub-range 0 is the "IDX" row added in SetUp, shown with its
             // value 7 as "IDX7"; 150 with sub-range 1 reaches the "OFF" row, shown without one.
             putParam(2, 1, 0, 50, 0, 7);
             putParam(2, 1, 1, 150, 1, 3);
         },
         {QStringLiteral("I1||0|19")},
         {{QStringLiteral("P 0 2 1"), QStringLiteral("IDX7")}, {QStringLiteral("P 1 2 1"), QStringLiteral("OFF")}}},
        {"row 0 has positions -18 to -1 and is named like any row",
         [] {
             // Row 0 gives negative positions: column 0 is (0 - 1) × 18 + 0 = -18, column 17 is
             // -1.
             putCell(0, 0, QStringLiteral("NA:I1"));
             putCell(0, 17, QStringLiteral("BOB:Q1"));
             name(QStringLiteral("Q1"), QStringLiteral("Motor"));
         },
         {QStringLiteral("I1||0|-18"), QStringLiteral("Q1|Motor|0|-1")},
         {{QStringLiteral("N 0 0"), QStringLiteral("I1")}, {QStringLiteral("N 0 17"), QStringLiteral("Motor")}}},
        {"separators frame the name, or the address when there is none",
         [] {
             putCell(1, 2, QStringLiteral("BOB:Q2"));
             // Identifier 51 frames with "(" and ")": VW2 has a name and shows "(Speed)", VW3 has
             // none and shows "(VW3)".
             putParam(1, 2, 0, 51, 0, 2);
             putParam(1, 2, 1, 51, 0, 3);
             name(QStringLiteral("VW2"), QStringLiteral("Speed"));
         },
         {QStringLiteral("VW2|Speed|2|2"), QStringLiteral("VW3||3|2"), QStringLiteral("Q2||1|2")},
         {{QStringLiteral("P 0 1 2"), QStringLiteral("(Speed)")}, {QStringLiteral("P 1 1 2"), QStringLiteral("(VW3)")}}},
        {"slots outside the definitions are passed over and keep their texts; the operand still counts",
         [] {
             putCell(1, 1, QStringLiteral("NA:I1"));
             putParam(1, 1, 0, 1, 1, 3);
             putParam(1, 1, 1, 70, 0, 4);   // identifier 70
             putParam(1, 1, 2, 1, 1, 8);
             putCell(1, 3, QStringLiteral("NA:I2"));
             putParam(1, 3, 0, 1, 150, 4);  // sub-range 150
             putCell(1, 5, QStringLiteral("NA:I3"));
             putParam(1, 5, 0, 165, 1, 4);  // looked up as identifier 65
             putCell(1, 7, QStringLiteral("NA:I4"));
             putParam(1, 7, 0, 1, -1, 4);   // sub-range -1
             // Presets every slot text of the four cells, so a slot the rebuild passes over still
             // shows "kept" and one it handles is overwritten.
             for (int col : {1, 3, 5, 7})
                 for (int k = 0; k < 4; ++k)
                     slotText(k, 1, col) = QStringLiteral("kept");
         },
         {QStringLiteral("VW3||3|1"), QStringLiteral("I1||0|1"), QStringLiteral("I2||1|3"), QStringLiteral("I3||2|5"),
          QStringLiteral("I4||3|7")},
         {{QStringLiteral("P 0 1 1"), QStringLiteral("VW3")}, {QStringLiteral("P 1 1 1"), QStringLiteral("kept")},
          {QStringLiteral("P 2 1 1"), QStringLiteral("kept")}, {QStringLiteral("P 0 1 3"), QStringLiteral("kept")},
          {QStringLiteral("P 0 1 5"), QStringLiteral("kept")}, {QStringLiteral("P 0 1 7"), QStringLiteral("kept")},
          {QStringLiteral("N 1 5"), QStringLiteral("I3")}}},
        {"a cell without operand loses its old name; an empty code keeps it",
         [] {
             // A cell with no operand: its stale name text is emptied.
             putCell(1, 1, QStringLiteral("NA"));
             nameText(1, 1) = QStringLiteral("stale");
             putCell(1, 3, QStringLiteral("NA:I1"));
             // The code text is emptied after the cell is set: the cell makes no entry and its
             // name text stays "kept".
             core::sheet().TestoFunzioneLogicaEnumero_RC(1, 3) = QString();
             nameText(1, 3) = QStringLiteral("kept");
             // (2, 2) holds no cell at all; its name text is emptied too.
             nameText(2, 2) = QStringLiteral("blank cell");
         },
         {},
         {{QStringLiteral("N 1 1"), QString()}, {QStringLiteral("N 1 3"), QStringLiteral("kept")},
          {QStringLiteral("N 2 2"), QString()}}},
    };
    for (const RebuildCase& c : cases) {
        SCOPED_TRACE(c.what);
        core::InizializzaFoglioVariabili();
        Modulo_SchedaVar::ResetVarTable();
        // Rows 0 to 5 cover every cell the cases use; their name and slot texts are cleared so
        // nothing set by an earlier case shows in a later one.
        for (int r = 0; r < 6; ++r)
            for (int col = 0; col < core::SheetColumns; ++col) {
                nameText(r, col).clear();
                for (int k = 0; k < 4; ++k)
                    slotText(k, r, col).clear();
            }
        c.arrange();
        Modulo_SchedaVar::RebuildVarTable();
        EXPECT_EQ(entries(), c.entries);
        for (const auto& [key, text] : c.texts)
            EXPECT_EQ(textAt(key), text) << key.toStdString();
    }
}

// Names are matched by address: an entry keeps them across edits of the sheet around it, and
// an address that comes back after it was dropped starts without a name.
TEST_F(VarTableRebuild, NamesFollowTheAddressAcrossEdits)
{
    putCell(1, 1, QStringLiteral("NA:I1"));
    putCell(2, 1, QStringLiteral("NA:I2"));
    Modulo_SchedaVar::RebuildVarTable();
    // After the first rebuild entry 1 is I1 and entry 2 is I2, in the order their cells are met.
    VarTable()[2].Nome = QStringLiteral("Guard");

    // "_" leaves no operand at (1, 1) and (2, 1); I1 moves to (5, 4), position 76, and I2 to (3,
    // 7), position 43.
    putCell(1, 1, QStringLiteral("_"));
    putCell(5, 4, QStringLiteral("NA:I1"));
    putCell(2, 1, QStringLiteral("_"));
    putCell(3, 7, QStringLiteral("NC:I2"));
    Modulo_SchedaVar::RebuildVarTable();
    // I2 now comes first, as row 3 is reached before row 5, and it keeps "Guard" though its only
    // cell moved.
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("I2|Guard|1|43"), QStringLiteral("I1||0|76")}));
    EXPECT_EQ(nameText(3, 7), QStringLiteral("Guard"));

    putCell(3, 7, QStringLiteral("_"));
    Modulo_SchedaVar::RebuildVarTable();
    // The rebuild in between dropped I2 with its name, so the entry made here starts unnamed.
    putCell(3, 7, QStringLiteral("NC:I2"));
    Modulo_SchedaVar::RebuildVarTable();
    EXPECT_EQ(VarTable()[2].Nome, QString()) << "dropped once, the name is gone";
}

// The definitions are read again when the controller type changes; positions the new model's
// table does not define keep the previous model's definitions.
TEST_F(VarTableRebuild, ModelChangeReloadsTheDefinitionsAndKeepsUndefinedOnes)
{
    putCell(1, 1, QStringLiteral("BOB:Q1"));
    putParam(1, 1, 0, 1, 13, 4); // display words: only the panels' table defines them
    // KR470A's definitions lack identifier 1 with sub-range 13, so this rebuild leaves the slot
    // text empty.
    Modulo_SchedaVar::RebuildVarTable();
    EXPECT_EQ(Modulo_SchedaVar::ParamDefModel(), QStringLiteral("KR470A"));
    EXPECT_EQ(slotText(0, 1, 1), QString());

    selectModel(QStringLiteral("MT560"));
    core::variableWindow().VariabileModificata = true;
    Modulo_SchedaVar::RebuildVarTable();
    EXPECT_EQ(Modulo_SchedaVar::ParamDefModel(), QStringLiteral("MT560"));
    EXPECT_EQ(slotText(0, 1, 1), QStringLiteral("DISPW4"));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("DISPW4||4|1"), QStringLiteral("Q1||0|1")}));

    selectModel(QStringLiteral("KR470A"));
    Modulo_SchedaVar::RebuildVarTable();
    EXPECT_EQ(Modulo_SchedaVar::ParamDefModel(), QStringLiteral("KR470A"));
    EXPECT_EQ(slotText(0, 1, 1), QStringLiteral("DISPW4")) << "KR470A does not define it: MT560's stays";
    // The MT560 definition for (1, 13) is still held after KR470A's definitions were loaded again.
    EXPECT_EQ(Modulo_SchedaVar::ParamDefAt(1, 13).SiglaAreaMemoria, QStringLiteral("DISPW"));
}

// Numbers are not kept in project files: after a load every entry has number 0, names and
// positions stay, and the next rebuild gives the numbers back.
TEST_F(VarTableRebuild, NumbersAreZeroAfterAProjectLoad)
{
    putCell(1, 1, QStringLiteral("NA:I4"));
    putParam(1, 1, 0, 1, 1, 12);
    Modulo_SchedaVar::RebuildVarTable();
    // The slot's address VW12 is entry 1 and the operand I4 entry 2, as the assert below shows.
    VarTable()[1].Nome = QStringLiteral("Setpoint");
    ASSERT_EQ(entries(), (QStringList{QStringLiteral("VW12|Setpoint|12|1"), QStringLiteral("I4||3|1")}));

    core::project().ProjectFile = dir.file(QStringLiteral("plant.lxp"));
    ModuloFS::SaveFileLxp();
    load(core::project().ProjectFile);
    // Numbers come back 0 while names and positions stay.
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("VW12|Setpoint|0|1"), QStringLiteral("I4||0|1")}));

    Modulo_SchedaVar::RebuildVarTable();
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("VW12|Setpoint|12|1"), QStringLiteral("I4||3|1")}));
    EXPECT_EQ(slotText(0, 1, 1), QStringLiteral("Setpoint"));
}

// Whatever makes the rebuild fail, the table, its names and the symbolic texts stay as they
// were, and so do the definitions and the model they are for.
TEST_F(VarTableRebuild, FailuresChangeNothing)
{
    // What breaks, how, and a word of the reason the error gives.
    const std::tuple<const char*, std::function<void()>, const char*> failures[] = {
        {"the model database cannot be read",
         [this] {
             // Overwrites the model database with plain text.
             dir.write(QStringLiteral("FileInc/var.mdb"), "not a database");
             core::settings().PlcType = QStringLiteral("MT560");
         },
         "not a database"},
        {"the controller type is not in the catalogue",
         [] { core::settings().PlcType = QStringLiteral("NOSUCH"); }, "NOSUCH"},
        {"the parameter table is empty",
         [this] {
             open(QStringLiteral("var.mdb"))->Execute(QStringLiteral("DELETE FROM Parametri_MT"));
             core::settings().PlcType = QStringLiteral("MT560");
         },
         "no rows"},
        {"the parameter table is missing",
         [this] {
             open(QStringLiteral("var.mdb"))->Execute(QStringLiteral("DROP TABLE Parametri_MT"));
             core::settings().PlcType = QStringLiteral("MT560");
         },
         "Parametri_MT"},
        {"the table is full",
         [] {
             // One more address than the table holds, five to a cell.
             int n = 0;
             // Each cell adds five addresses, M<n> and VW<n+1> to VW<n+4>, so n counts the
             // addresses placed; the check runs once per cell, so the last cell can take n up to
             // four past MaxVarEntries.
             for (int r = 10; n <= Modulo_SchedaVar::MaxVarEntries; ++r)
                 for (int c = 0; c < core::SheetColumns && n <= Modulo_SchedaVar::MaxVarEntries; ++c) {
                     putCell(r, c, QStringLiteral("NA:M%1").arg(n++));
                     for (int k = 0; k < 4; ++k)
                         putParam(r, c, k, 1, 1, n++);
                 }
         },
         "full"},
    };
    for (const auto& [what, fail, reason] : failures) {
        SCOPED_TRACE(what);
        // A fresh copy of var.mdb for each case, so a case that broke or changed it does not carry
        // into the next; copyInstalledFileInc returns an empty string on success.
        QFile::remove(fileInc(QStringLiteral("var.mdb")));
        ASSERT_EQ(testsupport::copyInstalledFileInc(fileInc(), {QStringLiteral("var.mdb")}), QString());
        selectModel(QStringLiteral("KR470A"));
        core::InizializzaFoglioVariabili();
        Modulo_SchedaVar::ResetVarTable();
        putCell(1, 1, QStringLiteral("NA:I1"));
        putParam(1, 1, 0, 1, 1, 5);
        name(QStringLiteral("I1"), QStringLiteral("Start"), QStringLiteral("green button"));
        // This rebuild must succeed: it sets up the state the failing one has to keep.
        Modulo_SchedaVar::RebuildVarTable();
        VarTable()[1].Nome = QStringLiteral("Speed"); // typed since the last rebuild
        const std::vector<VarTableEntry> table = VarTable();
        const QStringList texts = displayTexts();
        const QString model = Modulo_SchedaVar::ParamDefModel();
        // Held by value, so definitions replaced by a reload would show in the compare below.
        const ParamDef def = Modulo_SchedaVar::ParamDefAt(1, 1);

        // Breaks one thing, then the rebuild must throw; without a throw ADD_FAILURE records it
        // and the state checks still run.
        fail();
        try {
            Modulo_SchedaVar::RebuildVarTable();
            ADD_FAILURE() << "the rebuild went through";
        } catch (const vb::Error& e) {
            EXPECT_TRUE(e.description().contains(QLatin1String(reason))) << e.description().toStdString();
        }
        EXPECT_EQ(VarTable(), table);
        EXPECT_TRUE(displayTexts() == texts);
        EXPECT_EQ(Modulo_SchedaVar::ParamDefModel(), model);
        EXPECT_EQ(Modulo_SchedaVar::ParamDefAt(1, 1).SiglaAreaMemoria, def.SiglaAreaMemoria);
    }
}

// Rows of the parameter table outside identifiers 0 to 60 and sub-ranges 0 to 100 are skipped
// and logged; the others load.
TEST_F(VarTableRebuild, DefinitionsOutsideTheTableAreSkippedAndLogged)
{
    // Each row is out of range in one index only: 61, then 101, then -1.
    open(QStringLiteral("var.mdb"))
        ->Execute(QStringLiteral("INSERT INTO Parametri_KR470 VALUES (61, 0, 'X', 0, 0, NULL, NULL, 1301, '', 'X', ''),"
                                 " (5, 101, 'Y', 0, 0, NULL, NULL, 1301, '', 'Y', ''),"
                                 " (7, -1, 'Z', 0, 0, NULL, NULL, 1301, '', 'Z', '')"));
    // Loaded directly, without a rebuild; the model still becomes KR470A.
    Modulo_SchedaVar::LoadParamDefTable();
    EXPECT_EQ(Modulo_SchedaVar::ParamDefModel(), QStringLiteral("KR470A"));
    // The installed rows still load around the skipped ones.
    EXPECT_EQ(Modulo_SchedaVar::ParamDefAt(1, 7).SiglaAreaMemoria, QStringLiteral("PTW"));
    EXPECT_TRUE(Modulo_SchedaVar::ParamDefAt(43, 0).MinMaxOn);
    EXPECT_FALSE(Modulo_SchedaVar::ParamDefAt(2, 3).MinMaxOn);
    EXPECT_EQ(Modulo_SchedaVar::ParamDefAt(2, 3).Sigla, QStringLiteral(".3"));
    const QString lines = log();
    EXPECT_TRUE(lines.contains(QStringLiteral("identifier 61 and sub-range 0"))) << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("identifier 5 and sub-range 101")));
    EXPECT_TRUE(lines.contains(QStringLiteral("identifier 7 and sub-range -1")));
}

// The index finds the first entry of an address as a search from entry 1 would, also in a
// table read from a file that holds an address twice, and records a position once.
TEST(VarTableIndex, AddsToTheFirstEntryOfAnAddressOnce)
{
    // Entry 0 comes first, as in VarTable(); entries 1 and 2 both hold M1, and entry 1's positions
    // 30, 10 are not sorted.
    std::vector<VarTableEntry> table(1);
    table.push_back(Modulo_SchedaVar::NewVarEntry(QStringLiteral("a"), QStringLiteral("M1"), {}, 1, 30));
    table.push_back(Modulo_SchedaVar::NewVarEntry(QStringLiteral("b"), QStringLiteral("M1"), {}, 1, 5));
    table[1].Posizioni.push_back(10); // 30, 10: not rising
    Modulo_SchedaVar::IndexedVarTable indexed(table);

    // An address already held returns 0. Position 10 is already in entry 1, so it is not added
    // again; 20 goes to the end of entry 1, never to entry 2.
    EXPECT_EQ(Modulo_SchedaVar::AddVarUse(indexed, QStringLiteral("M1"), 9, 10), 0);
    EXPECT_EQ(Modulo_SchedaVar::AddVarUse(indexed, QStringLiteral("M1"), 9, 20), 0);
    // An address not in the table is appended and the call returns its index, 3; later calls for
    // M2 return 0, leave its number at 2 though they pass 3, add 8 once and put 2 at the end.
    EXPECT_EQ(Modulo_SchedaVar::AddVarUse(indexed, QStringLiteral("M2"), 2, 7), 3);
    EXPECT_EQ(Modulo_SchedaVar::AddVarUse(indexed, QStringLiteral("M2"), 3, 7), 0);
    EXPECT_EQ(Modulo_SchedaVar::AddVarUse(indexed, QStringLiteral("M2"), 3, 8), 0);
    EXPECT_EQ(Modulo_SchedaVar::AddVarUse(indexed, QStringLiteral("M2"), 3, 2), 0);
    EXPECT_EQ(Modulo_SchedaVar::AddVarUse(indexed, QStringLiteral("M2"), 3, 8), 0);
    EXPECT_EQ(entryText(table[1]), QStringLiteral("M1|a|1|30,10,20"));
    EXPECT_EQ(entryText(table[2]), QStringLiteral("M1|b|1|5"));
    EXPECT_EQ(entryText(table[3]), QStringLiteral("M2||2|7,8,2"));
}

// Rows typed in the grid reach every entry of their address, trimmed; entry 0 keeps nothing.
TEST(VarTableNames, RowsNameEveryEntryOfTheirAddress)
{
    std::vector<VarTableEntry> table(1);
    table.push_back(Modulo_SchedaVar::NewVarEntry({}, QStringLiteral("M1"), {}, 0, 1));
    table.push_back(Modulo_SchedaVar::NewVarEntry({}, QStringLiteral("I1"), {}, 0, 2));
    table.push_back(Modulo_SchedaVar::NewVarEntry({}, QStringLiteral("M1"), {}, 0, 3));
    // Each row gives name, address and description; the first row's trimmed values reach entries 1
    // and 3, while the row with no address and the row for Q1, which no entry holds, change
    // nothing.
    Modulo_SchedaVar::ApplyRowNames(table, {{QStringLiteral(" Pump "), QStringLiteral(" M1 "), QStringLiteral(" main pump "), {}},
                                            {QStringLiteral("Nothing"), QString(), QStringLiteral("x"), {}},
                                            {QStringLiteral("Other"), QStringLiteral("Q1"), {}, {}}});
    EXPECT_EQ(table[1].Nome, QStringLiteral("Pump"));
    EXPECT_EQ(table[1].Descrizione, QStringLiteral("main pump"));
    EXPECT_EQ(table[3].Nome, QStringLiteral("Pump"));
    EXPECT_EQ(table[2].Nome, QString());
    EXPECT_EQ(table[0], VarTableEntry{});
}

// Which of the thirteen keys shows an address.
TEST(VarTableFilter, KeysShowTheirAddresses)
{
    const QStringList keys = Modulo_SchedaVar::FilterKeys();
    ASSERT_EQ(keys, (QStringList{"ALL", "I", "Q", "M", "B", "T", "C", "V", "SM", "COM", "PID", "EEPROM", "SPEC"}));
    // Address, then the keys other than "ALL" that show it.
    const std::pair<const char*, QStringList> cases[] = {
        {"I3", {"I"}},          {"AIW2", {"I"}},         {"IQ4", {"I"}},        {"Q1", {"Q"}},
        {"AQW1", {"Q"}},        {"AIAQ1", {"Q"}},         {"M10", {"M"}},        {"B7", {"B"}},
        {"BLINK1", {}},         {"T5", {"T"}},           {"TVW3", {"T"}},       {"PTW2", {"T"}},
        {"TR4", {"SPEC"}},      {"C2", {"C"}},           {"CVW9", {"C"}},       {"PVW6", {"C"}},
        {"COMW3", {"COM"}},     {"COM1", {"COM"}},       {"VW12", {"V"}},       {"SMW2", {"SM"}},
        {"SM5", {"SM"}},        {"PIDW1", {"PID"}},      {"EEPROM4", {"EEPROM"}}, {"DISPW1", {"SPEC"}},
        {"PMV3", {}},           {"K5", {}},              {"m4", {}},            {"XPID1", {"PID"}},
        {"XEEPROM2", {"EEPROM"}}, {"TRAQ1", {"Q"}},
    };
    for (const auto& [address, shownUnder] : cases) {
        for (const QString& key : keys) {
            // Under "ALL" every address shows, including those no other key takes, such as BLINK1,
            // PMV3, K5 and m4.
            const bool expected = key == QLatin1String("ALL") || shownUnder.contains(key);
            EXPECT_EQ(Modulo_SchedaVar::ShownUnderKey(QString::fromLatin1(address), key), expected)
                << address << " under " << key.toStdString();
        }
    }
}

// The display order: generic by address, then by number within a run of one area.
TEST(VarTableFilter, DisplayOrderKeepsAreasTogetherInNumberOrder)
{
    std::vector<VarTableEntry> table(1);
    // VW3 has number -3, so within the VW run the number, not the text, puts VW3 before VW1.
    const std::pair<const char*, int> rows[] = {{"M10", 10}, {"MW5", 5}, {"M2", 2}, {"I1", 0}, {"M5", 5},
                                                 {"MW10", 10}, {"Q1", 0}, {"M10B", 10}, {"VW3", -3}, {"VW1", 1}};
    for (const auto& [address, number] : rows)
        table.push_back(Modulo_SchedaVar::NewVarEntry({}, QString::fromLatin1(address), {}, number, 0));
    QStringList order;
    for (const Modulo_SchedaVar::VarRow& r : Modulo_SchedaVar::RowsForKey(table, QStringLiteral("ALL")))
        order << r.Indirizzo;
    // MW5 and MW10 follow the M run as an area of their own; M10 and M10B share number 10 and come
    // in address order.
    EXPECT_EQ(order, (QStringList{"I1", "M2", "M5", "M10", "M10B", "MW5", "MW10", "Q1", "VW3", "VW1"}));

    order.clear();
    for (const Modulo_SchedaVar::VarRow& r : Modulo_SchedaVar::RowsForKey(table, QStringLiteral("M")))
        order << r.Indirizzo;
    // Key "M" takes both the M and the MW entries.
    EXPECT_EQ(order, (QStringList{"M2", "M5", "M10", "M10B", "MW5", "MW10"}));

    const std::tuple<const char*, const char*, bool> areas[] = {
        {"M5", "M10", true}, {"M5", "MW5", false}, {"M", "M", true}, {"MW", "MX", false},
        {"5", "5", true}, {"", "", true}, {"AIW1", "AQW1", false}, {"I1.2", "I3", true},
    };
    // "I1.2" and "I3" count as one area; "AIW1" with "AQW1" and "M5" with "MW5" do not.
    for (const auto& [a, b, same] : areas)
        EXPECT_EQ(Modulo_SchedaVar::SameArea(QString::fromLatin1(a), QString::fromLatin1(b)), same) << a << " " << b;
}

} // namespace
} // namespace projecttest
