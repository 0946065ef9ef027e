// Node numbering and the connection check on small sheets.
#include "tests/compiler/compiler_fixture.h"

#include "compiler/comp_opt.h"

#include <QDir>
#include <map>

using namespace compilertest;
using core::sheet;

namespace {

class NumberingTest : public CompilerTest {
protected:
    int16_t node(int r, int c) const { return sheet().NumeroNodo(r, c); }
    std::vector<int16_t> rowNodes(int r, int count) const
    {
        std::vector<int16_t> out;
        for (int c = 0; c < count; ++c)
            out.push_back(node(r, c));
        return out;
    }
    QStringList prompts()
    {
        QStringList out;
        for (const auto& call : dialogs->calls())
            out << call.prompt;
        return out;
    }
};

TEST_F(NumberingTest, ParallelPairAndSeriesContactShareTheJunctionNode)
{
    putSeparator(0, QStringLiteral("(Main)"));
    putRow(1, QStringLiteral("VCC NA:I1 NODO NA:I2 WIRE BOB:Q1"));
    putRow(2, QStringLiteral("VCC NA:I3 CURVA1"));
    B_Compiler::NumberNodes();
    EXPECT_EQ(rowNodes(0, 18), std::vector<int16_t>(18, 1));
    EXPECT_EQ(rowNodes(1, 6), (std::vector<int16_t>{0, 0, 1, 0, 2, 0}));
    EXPECT_EQ(rowNodes(2, 3), (std::vector<int16_t>{0, 0, 1}));
    EXPECT_EQ(B_Compiler::state().NodesUsed, 3);
}

TEST_F(NumberingTest, SmallSheets)
{
    struct Case {
        const char* name;
        std::vector<QString> rows;
        int row;                       // the row whose numbers are checked
        std::vector<int16_t> expected; // from column 0
        int16_t nodesUsed;
    };
    const Case cases[] = {
        {"no elements", {QStringLiteral("VCC WIRE WIRE NODO")}, 0, {0, 0, 0, 0}, 1},
        {"contact and coil without separators", {QStringLiteral("VCC NA:I1 WIRE BOB:Q1")}, 0, {0, 0, 1, 0}, 2},
        {"wire from the rail", {QStringLiteral("VCC WIRE WIRE NA:I1 WIRE BOB:Q1")}, 0, {0, 0, 0, 0, 1, 0}, 2},
        {"wires after a contact up to the edge",
         {QStringLiteral("VCC NA:I1 WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE")},
         0, std::vector<int16_t>(18, 0), 1},
        {"lower branch rejoining through a vertical junction",
         {QStringLiteral("VCC NA:I1 WIRE NODO NA:I2 WIRE BOB:Q1"), QStringLiteral("VCC NA:I3 WIRE NODOV")},
         1, {0, 0, 1, 1}, 3},
        {"vertical junction in the first row", {QStringLiteral("VCC NA:I1 WIRE NODOV")}, 0, {0, 0, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        core::InizializzaFoglioVariabili();
        for (size_t r = 0; r < c.rows.size(); ++r)
            putRow(int(r), c.rows[r]);
        B_Compiler::NumberNodes();
        EXPECT_EQ(rowNodes(c.row, int(c.expected.size())), c.expected) << c.name;
        EXPECT_EQ(B_Compiler::state().NodesUsed, c.nodesUsed) << c.name;
    }
}

TEST_F(NumberingTest, AreasStartOnAFreshNodeWord)
{
    const QString eight = QStringLiteral(
        "VCC NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE BOB:Q1");
    const QString seven = QStringLiteral(
        "VCC NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE BOB:Q1");
    // Area one spends nodes 1 to 16 (counter 17): the next separator raises it to 32.
    putSeparator(0, QStringLiteral("(Main)"));
    putRow(1, eight);
    putRow(2, eight);
    putSeparator(3, QStringLiteral("(Two)"));
    putRow(4, QStringLiteral("VCC NA:I1 WIRE BOB:Q1"));
    putSeparator(5, QStringLiteral("(Three)"));
    B_Compiler::NumberNodes();
    EXPECT_EQ(node(0, 0), 1);
    EXPECT_EQ(node(1, 2), 1);
    EXPECT_EQ(node(2, 16), 16);
    EXPECT_EQ(rowNodes(3, 18), std::vector<int16_t>(18, 32));
    EXPECT_EQ(node(4, 2), 32);
    EXPECT_EQ(node(5, 0), 48);
    EXPECT_EQ(B_Compiler::state().NodesUsed, 48);

    // A separator met with the counter on a multiple of 16 keeps it.
    core::InizializzaFoglioVariabili();
    putSeparator(0, QStringLiteral("(Main)"));
    putRow(1, eight);
    putRow(2, seven);
    putSeparator(3, QStringLiteral("(Two)"));
    B_Compiler::NumberNodes();
    EXPECT_EQ(node(2, 14), 15);
    EXPECT_EQ(node(3, 0), 16);
}

TEST_F(NumberingTest, RunsAgainWithTheSameResult)
{
    putRow(0, QStringLiteral("VCC NA:I1 NODO NA:I2 BOB:Q1"));
    putRow(1, QStringLiteral("VCC NA:I3 CURVA1"));
    B_Compiler::NumberNodes();
    const auto first = rowNodes(0, 18);
    sheet().NumeroNodo(0, 2) = 99;
    B_Compiler::NumberNodes();
    EXPECT_EQ(rowNodes(0, 18), first);
}

TEST_F(NumberingTest, CleanSheetPassesWithoutMessages)
{
    putSeparator(0, QStringLiteral("(Main)"));
    putRow(1, QStringLiteral("VCC NA:I1 NODO NA:I2 WIRE BOB:Q1"));
    putRow(2, QStringLiteral("VCC NA:I3 CURVA1"));
    B_Compiler::NumberNodes();
    EXPECT_TRUE(B_Compiler::CheckConnections());
    EXPECT_TRUE(dialogs->calls().empty());
}

// Each drawing fault with the position it is reported at. Answers Yes go on.
TEST_F(NumberingTest, ConnectionFaultsAreReportedWithTheirPosition)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, QString>> rows;
        QStringList expected;
    };
    const Case cases[] = {
        {"contact leads into an empty cell (one message for two faults of one cell)",
         {{3, QStringLiteral("VCC NA:I1 _ NA:I2 BOB:Q1")}}, {cellPrompt(3, 2, false)}},
        {"corner under an empty cell", {{3, QStringLiteral("VCC NA:I1 WIRE BOB:Q1")}, {4, QStringLiteral("_ _ _ _ _ CURVA1")}},
         {cellPrompt(4, 5, false), cellPrompt(4, 4, false)}},
        {"vertical wire in the last row", {{775, QStringLiteral("_ _ WIREV")}}, {cellPrompt(775, 2, false)}},
        {"vertical wire with a wrong cell below, then nothing above",
         {{4, QStringLiteral("_ _ WIREV")}, {5, QStringLiteral("_ _ _")}},
         {cellPrompt(5, 2, false), cellPrompt(3, 2, false)}},
        {"vertical wire in the first row", {{0, QStringLiteral("_ _ WIREV")}, {1, QStringLiteral("_ _ WIREV")}, {2, QStringLiteral("_ _ CURVA1 _")}},
         {cellPrompt(0, 2, false), cellPrompt(2, 1, false)}},
        {"corner with an element on its left (and under an empty cell, and before one)",
         {{3, QStringLiteral("VCC NA:I1 CURVA2")}},
         {cellPrompt(3, 2, false), cellPrompt(3, 1, false), cellPrompt(3, 3, false)}},
        {"wire into a junction of another net",
         {{3, QStringLiteral("VCC NA:I1 WIRE WIRE WIRE NODO NA:I2 BOB:Q1")}, {4, QStringLiteral("_ _ _ _ WIRE NODOV")}},
         {cellPrompt(4, 3, false), cellPrompt(4, 5, false)}},
    };
    for (const Case& c : cases) {
        core::InizializzaFoglioVariabili();
        dialogs::ScopedScriptedDialogs scripted;
        for (int i = 0; i < 6; ++i)
            scripted->answerMsgBox(dialogs::vbYes);
        for (const auto& [r, words] : c.rows)
            putRow(r, words);
        B_Compiler::NumberNodes();
        EXPECT_TRUE(B_Compiler::CheckConnections()) << c.name;
        QStringList seen;
        for (const auto& call : scripted->calls()) {
            seen << call.prompt;
            EXPECT_EQ(call.buttons, dialogs::vbYesNo) << c.name;
            EXPECT_EQ(call.title, kTitle) << c.name;
        }
        EXPECT_EQ(seen, c.expected) << c.name;
    }
}

TEST_F(NumberingTest, NoStopsAtTheFirstFault)
{
    putRow(3, QStringLiteral("VCC NA:I1 _ NA:I2 BOB:Q1"));
    putRow(5, QStringLiteral("VCC NA:I1 _ NA:I2 BOB:Q1"));
    dialogs->answerMsgBox(dialogs::vbNo);
    B_Compiler::NumberNodes();
    EXPECT_FALSE(B_Compiler::CheckConnections());
    EXPECT_EQ(prompts(), QStringList{cellPrompt(3, 2, false)});
}

TEST_F(NumberingTest, FatalFaultsStopWithOk)
{
    struct Case {
        const char* name;
        std::function<void()> draw;
        QString expected; // empty: passes
    };
    const Case cases[] = {
        {"contact in the last column",
         [] { putRow(2, QStringLiteral("VCC WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE NA:I1")); },
         cellPrompt(2, 17, true)},
        {"contact in column 15 passes",
         [] { putRow(2, QStringLiteral("VCC WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE WIRE NA:I1 WIRE BOB:Q1")); },
         QString()},
        {"element without a chosen type",
         [] {
             putRow(2, QStringLiteral("VCC NA:I1 WIRE BOB:Q1"));
             sheet().IndiceTipoFunzioneLogicaCella_RC(2, 3) = -1;
         },
         cellPrompt(2, 3, true)},
        {"separator rows of a sheet without areas are not titles",
         [] { putSeparator(4, QStringLiteral("no title")); }, QString()},
    };
    for (const Case& c : cases) {
        core::InizializzaFoglioVariabili();
        dialogs::ScopedScriptedDialogs scripted;
        c.draw();
        B_Compiler::NumberNodes();
        const bool ok = B_Compiler::CheckConnections();
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(ok) << c.name;
            EXPECT_TRUE(scripted->calls().empty()) << c.name;
            continue;
        }
        EXPECT_FALSE(ok) << c.name;
        ASSERT_EQ(scripted->calls().size(), 1u) << c.name;
        EXPECT_EQ(scripted->calls()[0].prompt, c.expected) << c.name;
        EXPECT_EQ(scripted->calls()[0].buttons, dialogs::vbOKOnly) << c.name;
    }
}

// A contact drawn between two cells of one net makes that node feed itself. The default modes
// just write a statement that changes nothing; the sequential mode would expand the node
// without end, so the check reports the contact when the sheet is compiled in that mode.
TEST_F(NumberingTest, SequentialLoopIsAConnectionError)
{
    putSeparator(0, QStringLiteral("(Main)"));
    putRow(1, QStringLiteral("VCC NA:I1 NODO WIRE WIRE NODO WIRE WIRE WIRE BOB:Q1"));
    putRow(2, QStringLiteral("_ _ NODOV NA:I2 WIRE CURVA1"));
    B_Compiler::NumberNodes();
    ASSERT_EQ(sheet().NumeroNodo(2, 2), sheet().NumeroNodo(2, 4));
    EXPECT_TRUE(B_Compiler::CheckConnections()) << "default mode";
    EXPECT_TRUE(dialogs->calls().empty());

    putComment(1, 0, QStringLiteral(" O-SEQ "));
    EXPECT_FALSE(B_Compiler::CheckConnections());
    EXPECT_EQ(prompts(), QStringList{kLabel + QStringLiteral(": R2 C3\r\n") + T(2020)});
}

// A coil on a node no element of its area feeds (here from a numbering that no longer matches
// the drawing) has no condition to be written with: reported at the coil.
TEST_F(NumberingTest, SequentialUnfedNodeIsReportedAtItsReader)
{
    putSeparator(0, QStringLiteral("(Main)"));
    putComment(1, 0, QStringLiteral("O-SEQ"));
    putRow(1, QStringLiteral("VCC NA:I1 WIRE WIRE BOB:Q1"));
    putRow(2, QStringLiteral("VCC NA:I2 WIRE BOB:Q2"));
    B_Compiler::NumberNodes();
    int row = -1, col = -1;
    EXPECT_FALSE(Mod_CompOpt::FindGraphFault(0, 3, row, col));
    sheet().NumeroNodo(1, 3) = 2; // the coil of row 1 now hangs on the node row 2 feeds
    EXPECT_FALSE(Mod_CompOpt::FindGraphFault(0, 3, row, col));
    sheet().NumeroNodo(2, 2) = 0; // and nothing feeds it any more
    ASSERT_TRUE(Mod_CompOpt::FindGraphFault(0, 3, row, col));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 4);
}

// More node numbers than the 16-bit counter holds: the counter stops at its largest value and
// the cells past it get the rail's number (the compile stop is among the stops below).
TEST_F(NumberingTest, NodeOverflowStopsTheCounter)
{
    const int rows = 4200; // eight new nodes a row
    core::growSheetRows(int16_t(rows - sheet().SheetRows));
    for (int r = 0; r < rows; ++r)
        putRow(r, QStringLiteral("VCC NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE BOB:Q1"));
    B_Compiler::NumberNodes();
    EXPECT_EQ(B_Compiler::state().NodesUsed, 32767);
    // Node 32766 is the last one: row 4095, column 12 (32766 = 4095 * 8 + 6 -> sixth wire).
    EXPECT_EQ(sheet().NumeroNodo(4095, 12), 32766);
    EXPECT_EQ(sheet().NumeroNodo(4095, 14), 0);
}

// The stops that are no drawing fault each name their own cause, at the cell it lies in: a
// separator title that gives no area name, more nodes, statements or sequential edge bits than
// the 16-bit counters hold. OK only; the compile stops.
TEST_F(NumberingTest, StopsNameTheirOwnCause)
{
    const QString fullRow =
        QStringLiteral("VCC NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE NA:I1 WIRE BOB:Q1");
    auto rowsOf = [](int rows) {
        if (rows > sheet().SheetRows)
            core::growSheetRows(int16_t(rows - sheet().SheetRows));
    };
    auto title = [](const char* text) {
        return [text] {
            putSeparator(0, QStringLiteral("(Main)"));
            putRow(1, QStringLiteral("VCC NA:I1 WIRE BOB:Q1"));
            putSeparator(3, QString::fromUtf8(text));
        };
    };
    struct Case {
        const char* name;
        std::function<void()> draw;
        QString expected;
    };
    const Case cases[] = {
        {"title with a blank in the name", title("(Ma in)"), stopPrompt(3, 0, 2016, QStringLiteral("\"(Ma in)\""))},
        {"title with a quote in the name", title("(Main\"x)"), stopPrompt(3, 0, 2016, QStringLiteral("\"(Main\"x)\""))},
        {"title with an empty name", title("()"), stopPrompt(3, 0, 2016, QStringLiteral("\"()\""))},
        {"title with an accented letter", title("(\u00e8)"), stopPrompt(3, 0, 2016, QStringLiteral("\"(\u00e8)\""))},
        {"title without a closing parenthesis", title("(Second"), stopPrompt(3, 0, 2016, QStringLiteral("\"(Second\""))},
        {"title whose name is followed by more words", title("(My area) tests"),
         stopPrompt(3, 0, 2016, QStringLiteral("\"(My area) tests\""))},
        {"first title of the sheet, with blanks before its parenthesis", [] { putSeparator(0, QStringLiteral("  (Main)")); },
         stopPrompt(0, 0, 2016, QStringLiteral("\"  (Main)\""))},
        // Node 32766 is the last one (row 4095, column 12): the next wire gets none.
        {"more nodes than the counter holds",
         [&] {
             rowsOf(4200); // eight new nodes a row
             for (int r = 0; r < 4200; ++r)
                 putRow(r, fullRow);
         },
         stopPrompt(4095, 14, 2017)},
        // The 32768th element, 3640 full rows after row 1: the eighth element of row 3641.
        {"more statements in one area than the counter holds",
         [&] {
             rowsOf(3700); // nine elements a row
             putSeparator(0, QStringLiteral("(Main)"));
             for (int r = 1; r < 3700; ++r)
                 putRow(r, fullRow);
         },
         stopPrompt(3641, 15, 2018)},
        // Every sequential area takes a word of 16 edge bits: the 2048th area has none left.
        {"more sequential edge bits than the count holds",
         [&] {
             rowsOf(2049);
             putSeparator(0, QStringLiteral("(A0)"));
             putComment(1, 0, QStringLiteral("O-SEQ"));
             for (int a = 1; a < 2048; ++a)
                 putSeparator(a + 1, QStringLiteral("(A%1)").arg(a));
         },
         stopPrompt(2048, 0, 2019)},
    };
    for (const Case& c : cases) {
        core::InizializzaFoglioVariabili();
        dialogs::ScopedScriptedDialogs scripted;
        c.draw();
        B_Compiler::NumberNodes();
        EXPECT_FALSE(B_Compiler::CheckConnections()) << c.name;
        ASSERT_EQ(scripted->calls().size(), 1u) << c.name;
        EXPECT_EQ(scripted->calls()[0].prompt, c.expected) << c.name;
        EXPECT_EQ(scripted->calls()[0].buttons, dialogs::vbOKOnly) << c.name;
        EXPECT_EQ(scripted->calls()[0].title, kTitle) << c.name;
    }
}

// Everything the element dialogs of a model can write passes the check, in every model family of
// the installed catalogue: each type in each of its forms at both ends of its operand range, and
// each parameter slot with every sub-range its list offers at both ends of the sub-range's values,
// each cell with the parameter text the dialogs write for it.
TEST_F(NumberingTest, EverythingTheElementDialogsWritePasses)
{
    struct SubRange {
        bool minMaxOn;
        int32_t minimo, maximo;
        QString sigla;
    };
    struct Slot {
        int16_t id = -1, subRange = 0;
        int32_t value = 0;
    };
    struct Element {
        int16_t kind, type, number;
        QString code;
        std::array<Slot, 4> parameters;
        bool asFunction; // the parameter text of a type with an operand number
    };
    const auto installed =
        dao::Database::Open(QDir(testsupport::installedFileInc()).filePath(QStringLiteral("var.mdb")), true);
    const auto families = installed->OpenQuery(QStringLiteral(
        "SELECT DISTINCT \"Nome Tabella Contatti\", \"Nome Tabella Bobine\", \"Nome Tabella Parametri\" FROM PLC_Supportati"));
    // The ports' protocols that enable the coil kinds the catalogues leave to them: TX and MBM.
    core::model().ProtocolSer = {QStringLiteral("FREE-PORT"), QStringLiteral("MODBUS-MASTER"), QString()};
    core::model().EnabledCoilSer = {8, 9, 0};
    int familiesSeen = 0;
    for (; !families->EOF(); families->MoveNext(), ++familiesSeen) {
        const QString contacts = families->Field(0).toString(), coils = families->Field(1).toString(),
                      params = families->Field(2).toString();
        SCOPED_TRACE((contacts + QLatin1Char(' ') + coils + QLatin1Char(' ') + params).toStdString());
        useInstalledCatalogue(contacts, coils, params);

        // The sub-ranges each parameter's list offers: 0, 1, ... up to the first missing one.
        std::map<int, std::map<int, SubRange>> table;
        for (const auto p = installed->OpenTable(params); !p->EOF(); p->MoveNext())
            table[p->Field(QStringLiteral("ID")).toInt()][p->Field(QStringLiteral("ID sottorange")).toInt()] =
                SubRange{p->Field(QStringLiteral("MinMaxOn")).toInt() != 0, p->Field(QStringLiteral("Minimo")).toInt(),
                         p->Field(QStringLiteral("Massimo")).toInt(), p->Field(QStringLiteral("Sigla")).toString()};
        auto offered = [&](int id) {
            std::vector<SubRange> list;
            for (auto it = table[id].find(0); it != table[id].end() && it->first == int(list.size()); ++it)
                list.push_back(it->second);
            return list;
        };

        core::InizializzaFoglioVariabili();
        dialogs::ScopedScriptedDialogs scripted;
        int row = 0;
        auto place = [&](const Element& e) {
            if (row + 1 >= sheet().SheetRows)
                core::growSheetRows(200);
            putRow(row, e.kind == core::BOB ? QStringLiteral("VCC") : QStringLiteral("VCC _ WIRE BOB:c"));
            core::Sheet& s = sheet();
            s.IndiceBitMapCella_RC(row, 1) = e.kind;
            s.IndiceTipoFunzioneLogicaCella_RC(row, 1) = e.type;
            s.NumeroFunzioneLogicaCella_RC(row, 1) = e.number;
            s.TestoFunzioneLogicaEnumero_RC(row, 1) = e.code;
            // The parameter text as the dialogs write it: each used slot's sub-range text and value.
            QStringList shown;
            for (int k = 0; k < 4; ++k) {
                const Slot& slot = e.parameters[size_t(k)];
                s.AuxALParametro_NRC0(k, row, 1) = slot.id;
                s.TipoParametro_NRC0(k, row, 1) = slot.subRange;
                s.ValoreParametro_NRC0(k, row, 1) = slot.value;
                if (slot.id != -1) {
                    const SubRange& sub = table[slot.id % 100][slot.subRange];
                    shown << sub.sigla + (sub.minMaxOn ? QString::number(slot.value) : QString());
                }
            }
            s.TestoParametriFunzioneLogica_RC(row, 1) =
                e.asFunction ? (shown.isEmpty() ? QString() : QStringLiteral(" ( ") + shown.join(QStringLiteral(" ,")) + QStringLiteral(" )"))
                             : QStringLiteral(" ( ") + shown.join(QString()) + QStringLiteral(" )");
            ++row;
        };
        auto slotOf = [](int id, int subRange, const SubRange& r, int32_t value) {
            return Slot{int16_t(r.minMaxOn ? id : id + 100), int16_t(subRange), r.minMaxOn ? value : 0};
        };

        for (const bool coil : {false, true}) {
            const auto rows = installed->OpenQuery(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(coil ? coils : contacts));
            for (; !rows->EOF(); rows->MoveNext()) {
                auto field = [&](const char* name) { return rows->Field(QLatin1String(name)); };
                const QString sigla = field(coil ? "Sigla bobina" : "Sigla contatto").toString();
                const bool minMaxOn = field("MinMaxOn").toInt() != 0;
                std::array<int, 4> idp{};
                Element base{};
                for (int n = 0; n < 4; ++n) {
                    idp[size_t(n)] = field(qPrintable(QStringLiteral("IDP%1").arg(n + 1))).toInt();
                    if (idp[size_t(n)] != -1) {
                        const SubRange first = offered(idp[size_t(n)]).at(0);
                        base.parameters[size_t(n)] = slotOf(idp[size_t(n)], 0, first, first.minimo);
                    }
                }
                // The forms: the cell kind with its type code.
                std::vector<std::pair<int16_t, int16_t>> forms;
                if (coil) {
                    forms.emplace_back(int16_t(core::BOB), int16_t(field("Cod_logico").toInt()));
                } else {
                    forms.emplace_back(int16_t(field("BMna").toInt()), int16_t(field("CLna").toInt()));
                    forms.emplace_back(int16_t(field("BMnc").toInt()), int16_t(field("CLnc").toInt()));
                }
                std::vector<int> numbers;
                if (minMaxOn)
                    numbers = {field("Minimo").toInt(), field("Massimo").toInt()};
                else
                    numbers = {0};
                auto element = [&](const std::pair<int16_t, int16_t>& form, int number, const std::array<Slot, 4>& parameters) {
                    return Element{form.first, form.second, int16_t(minMaxOn ? number - 1 : -1),
                                   minMaxOn ? sigla + QString::number(number) : sigla, parameters, minMaxOn};
                };
                for (const auto& form : forms)
                    for (int number : numbers)
                        place(element(form, number, base.parameters));
                for (int n = 0; n < 4; ++n) {
                    if (idp[size_t(n)] == -1)
                        continue;
                    const std::vector<SubRange> list = offered(idp[size_t(n)]);
                    for (int sub = 0; sub < int(list.size()); ++sub)
                        for (const int32_t value : {list[size_t(sub)].minimo, list[size_t(sub)].maximo}) {
                            std::array<Slot, 4> changed = base.parameters;
                            changed[size_t(n)] = slotOf(idp[size_t(n)], sub, list[size_t(sub)], value);
                            place(element(forms.front(), numbers.front(), changed));
                        }
                }
            }
        }
        B_Compiler::NumberNodes();
        EXPECT_TRUE(B_Compiler::CheckConnections()) << row << " elements";
        EXPECT_EQ(scripted->msgBoxPrompts(), QStringList());
    }
    EXPECT_GE(familiesSeen, 5);
}

} // namespace
