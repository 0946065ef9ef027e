// A project saved and opened again is the same project, and saving it again gives the same bytes.
#include "fixture.h"

#include <map>

#include <QCryptographicHash>

using namespace projecttest;

namespace {

// The stored fields of one cell as this test compares them; the defaulted == compares every
// member, so two sheetState() results are equal only cell for cell and field for field.
struct CellState {
    int16_t kind, type, number;
    QString code, params, comment;
    std::array<int32_t, 4> values;
    std::array<int16_t, 4> ids, subRanges;
    bool operator==(const CellState&) const = default;
};

// Walks rows 0 to SheetRows - 1 and every column, row by row, one entry per cell; a vector compare
// also compares sizes, so a load that left a different row count fails even when the shared cells
// match.
std::vector<CellState> sheetState()
{
    const core::Sheet& s = core::sheet();
    std::vector<CellState> out;
    for (int r = 0; r < s.SheetRows; ++r)
        for (int c = 0; c < core::SheetColumns; ++c) {
            CellState cell{s.IndiceBitMapCella_RC(r, c), s.IndiceTipoFunzioneLogicaCella_RC(r, c),
                           s.NumeroFunzioneLogicaCella_RC(r, c), s.TestoFunzioneLogicaEnumero_RC(r, c),
                           s.TestoParametriFunzioneLogica_RC(r, c), s.TestoDescrizioneCella_RC(r, c), {}, {}, {}};
            // A blank cell carries only its comment (and the comment's end in its code field).
            if (cell.kind == core::BLANK) {
                // Blank cells get type 0, number 0, empty params and the all-zero slot arrays from
                // the {} at construction, so leftovers in those fields never count as a
                // difference; code and comment are still compared.
                cell.type = cell.number = 0;
                cell.params.clear();
                out.push_back(cell);
                continue;
            }
            for (int k = 0; k < 4; ++k) {
                cell.values[size_t(k)] = s.ValoreParametro_NRC0(k, r, c);
                cell.ids[size_t(k)] = s.AuxALParametro_NRC0(k, r, c);
                cell.subRanges[size_t(k)] = s.TipoParametro_NRC0(k, r, c);
            }
            out.push_back(cell);
        }
    return out;
}

// Sets kind, code, type and number of one cell only; params, comment and the four slots keep what
// the sheet held. The defaults are type -1 and number 0.
void place(int r, int c, int16_t kind, const QString& code = QString(), int16_t type = -1, int16_t number = 0)
{
    core::Sheet& s = core::sheet();
    s.IndiceBitMapCella_RC(r, c) = kind;
    s.TestoFunzioneLogicaEnumero_RC(r, c) = code;
    s.IndiceTipoFunzioneLogicaCella_RC(r, c) = type;
    s.NumeroFunzioneLogicaCella_RC(r, c) = number;
}

// One sheet touching each kind of content: several cell kinds, a non-ASCII comment, slot values at
// both ends of 32 bits, a blank cell with a comment end and a far row; with the variable table,
// the user rows, the two user source files and the ports, all saved, replaced, loaded and saved
// again.
TEST_F(ProjectFolder, SavedProjectOpensEqualAndSavesToTheSameBytes)
{
    core::Sheet& s = core::sheet();
    place(0, 0, core::VCC);
    place(0, 1, core::NA, QStringLiteral("I1"), 0, 0);
    s.TestoDescrizioneCella_RC(0, 1) = QStringLiteral("start, caf\u00e9");
    place(0, 3, core::NC, QStringLiteral("I2"), 0, 1);
    place(0, 5, core::IFF, QStringLiteral("MOVE"), 12, 3);
    s.TestoParametriFunzioneLogica_RC(0, 5) = QStringLiteral("D1 D2 D3 D4");
    // -1, 0, INT32_MAX and INT32_MIN, so a value cut to fewer bits or a sign lost on the save
    // shows here.
    const int32_t values[] = {-1, 0, 2147483647, -2147483647 - 1};
    for (int k = 0; k < 4; ++k) {
        s.ValoreParametro_NRC0(k, 0, 5) = values[k];
        // Slot identifiers 10, 11, 12 and, for slot 3, 10 + 3 + 100 = 113; sub-ranges 0 to 3.
        s.AuxALParametro_NRC0(k, 0, 5) = int16_t(10 + k + (k == 3 ? 100 : 0));
        s.TipoParametro_NRC0(k, 0, 5) = int16_t(k);
    }
    place(0, 17, core::BOB, QStringLiteral("Q1"), 1, 0);
    place(1, 2, core::NODOV);
    // Row 2, column 0 keeps its blank kind: a full 64-character comment with text in its code
    // field, the case the blank rule of sheetState() still compares.
    s.TestoDescrizioneCella_RC(2, 0) = QString(64, QLatin1Char('c'));
    s.TestoFunzioneLogicaEnumero_RC(2, 0) = QStringLiteral("comment's end");
    place(3, 0, core::SEPA);
    place(775, 9, core::WIRE);

    auto& table = Modulo_SchedaVar::VarTable();
    table.push_back(Modulo_SchedaVar::NewVarEntry(QStringLiteral("Start"), QStringLiteral("I1"), QStringLiteral("green button"), 0, -17));
    table.push_back(Modulo_SchedaVar::NewVarEntry(QString(), QStringLiteral("Q1"), QString(), 0, -1));
    // Entry 0 is already in the table, so the three pushes land at 1, 2 and 3 and table[2] is the
    // unnamed Q1 entry, here given a second position.
    table[2].Posizioni.push_back(400);
    table.push_back(Modulo_SchedaVar::NewVarEntry(QStringLiteral("Count"), QStringLiteral("D1"), QStringLiteral("pieces"), 0, -13));

    addUserRow(userDb(), 1, QStringLiteral("speed"), 40100);
    addUserRow(userDb(), 2, QStringLiteral("length"), 40102);
    dir.write(QStringLiteral("Vostek/KR470A/Utente.c"), "int counter;\n");
    dir.write(QStringLiteral("Vostek/KR470A/DefVar.h"), "#define SPEED 40100\n");
    core::model().ProtocolSer = {QStringLiteral("MODBUS-MASTER"), QStringLiteral("MODBUS-SLAVE"), QString()};

    const auto cells = sheetState();
    const auto variables = table;
    const QStringList userTable = userRows(userDb());

    core::project().ProjectFile = dir.file(QStringLiteral("plant.lxp"));
    ModuloFS::SaveFileLxp();
    const QByteArray first = dir.read(QStringLiteral("plant.lxp"));

    // Another project in between: everything the file carries is replaced.
    core::InizializzaFoglioVariabili();
    // A cell the saved file does not hold: the load has to clear it, not merge into it.
    place(10, 10, core::WIRE);
    Modulo_SchedaVar::ResetVarTable();
    // The user table is emptied and given a different row, so the compare below passes only if the
    // load writes the saved rows back.
    open(userDb())->Execute(QStringLiteral("DELETE FROM TabUTENTE"));
    addUserRow(userDb(), 1, QStringLiteral("other"), 40999);
    dir.write(QStringLiteral("Vostek/KR470A/Utente.c"), "other code\n");
    dir.write(QStringLiteral("Vostek/KR470A/DefVar.h"), "other defs\n");
    core::model().ProtocolSer = {QString(), QString(), QString()};

    load(core::project().ProjectFile);
    EXPECT_TRUE(sheetState() == cells);
    EXPECT_EQ(Modulo_SchedaVar::VarTable(), variables);
    EXPECT_EQ(userRows(userDb()), userTable);
    // The loaded user rows have to show up in DBswap.mdb as well as in the user database.
    EXPECT_EQ(userRows(QStringLiteral("DBswap.mdb")), userTable);
    EXPECT_EQ(dir.read(QStringLiteral("Vostek/KR470A/Utente.c")), QByteArray("int counter;\n"));
    EXPECT_EQ(dir.read(QStringLiteral("Vostek/KR470A/DefVar.h")), QByteArray("#define SPEED 40100\n"));
    EXPECT_EQ(core::model().ProtocolSer, (std::array<QString, 3>{QStringLiteral("MODBUS-MASTER"), QStringLiteral("MODBUS-SLAVE"), QString()}));
    EXPECT_EQ(core::settings().PlcType, QStringLiteral("KR470A"));

    ModuloFS::SaveFileLxp();
    // Hex compare so a failure prints readable bytes; equal bytes show the load neither lost nor
    // added anything the save writes.
    EXPECT_EQ(dir.read(QStringLiteral("plant.lxp")).toHex(), first.toHex());
}

// The installed templates are the empty project of the catalogue's first model, with the
// program areas Init, Interrupt1 and Interrupt2 in rows 0 to 10 and Main from row 11 on.
TEST_F(ProjectFolder, InstalledTemplatesHoldTheEmptyProjectOfTheFirstModel)
{
    // The four language templates must be byte-identical.
    const QByteArray ita = dir.read(QStringLiteral("FileInc/Nuovo_ita"));
    for (const char* suffix : {"_eng", "_frn", "_ted"})
        EXPECT_EQ(dir.read(QStringLiteral("FileInc/Nuovo") + QLatin1String(suffix)), ita) << suffix;

    // Another model and stray content in the sheet, the variable table and the model's user
    // database, so the template load has to reset each of them.
    selectModel(QStringLiteral("MT560"));
    core::sheet().IndiceBitMapCella_RC(4, 4) = core::WIRE;
    Modulo_SchedaVar::VarTable().push_back(Modulo_SchedaVar::NewVarEntry({}, QStringLiteral("I1"), {}, 0, 1));
    addUserRow(QStringLiteral("DatiKR470A_ita.mdb"), 1, QStringLiteral("old"), 40001);
    load(fileInc(QStringLiteral("Nuovo_ita")));
    EXPECT_EQ(core::settings().PlcType, QStringLiteral("KR470A"));
    EXPECT_EQ(core::model().ProtocolSer, (std::array<QString, 3>{QStringLiteral("MODBUS-SLAVE"), QStringLiteral("MODBUS-SLAVE"), QString()}));
    // Size 1: only entry 0 is left.
    EXPECT_EQ(Modulo_SchedaVar::VarTable().size(), 1u);
    // A separator fills its whole row and carries its title in column 0; the rows between, the
    // compile-mode cell of row 1 among them, and the main program's rows are empty.
    const core::Sheet& s = core::sheet();
    const std::map<int, QString> titles = {{0, QStringLiteral("(Init)")}, {4, QStringLiteral("(Interrupt1)")},
                                           {8, QStringLiteral("(Interrupt2)")}, {11, QStringLiteral("(Main)")}};
    for (int r = 0; r < s.SheetRows; ++r) {
        const auto title = titles.find(r);
        for (int c = 0; c < core::SheetColumns; ++c)
            ASSERT_EQ(s.IndiceBitMapCella_RC(r, c), title == titles.end() ? core::BLANK : core::SEPA) << r << "," << c;
        EXPECT_EQ(s.TestoDescrizioneCella_RC(r, 0).str().trimmed(), title == titles.end() ? QString() : title->second) << r;
    }
    EXPECT_EQ(userRows(QStringLiteral("DatiKR470A_ita.mdb")), QStringList());
    // The template's first record is number 7 and holds FileVersion() as le16 writes it.
    EXPECT_EQ(splitRecords(ita).front(), (std::pair<int, QByteArray>{7, le16(ModuloFS::FileVersion())}));
}

} // namespace
