// The memory-area map from the model's user-data database and the bases of the bit areas.
#include "tests/monitor/monitortest.h"

#include "tests/support/tempdir.h"

using namespace monitortest;

namespace {

// The fields fill the ParamArea, MBstart, IndPrimaWord and NumWordRead columns; Area and NumWordMB
// get fixed values.
struct Row {
    int area;
    int start;
    int first;
    int words;
};

// A database holding TabContattiBit with these rows, in this order.
std::unique_ptr<dao::Database> areaTable(const QString& path, const std::vector<Row>& rows, bool withTable = true)
{
    auto db = dao::Database::Create(path);
    // Passing false leaves the new database without TabContattiBit, for the "no table" case.
    if (withTable) {
        db->Execute(QStringLiteral("CREATE TABLE TabContattiBit (ParamArea INTEGER, Area TEXT, MBstart INTEGER, "
                                   "IndPrimaWord INTEGER, NumWordRead INTEGER, NumWordMB INTEGER)"));
        for (const Row& r : rows)
            db->Execute(QStringLiteral("INSERT INTO TabContattiBit VALUES (?, 'X', ?, ?, ?, 10)"),
                        {r.area, r.start, r.first, r.words});
    }
    return db;
}

using AreaMapTest = MonitorTest;

// Both lists hold the same rows in a different order, and the map comes out the same: one slot per
// area from 0 to the highest, 5, with zeros where no row exists.
TEST_F(AreaMapTest, RowsInAnyOrderFillTheMapUpToTheHighestArea)
{
    for (const auto& rows : {std::vector<Row>{{1, 3000, 0, 1}, {2, 1000, 0, 1}, {5, 7000, 1, 2}},
                             std::vector<Row>{{5, 7000, 1, 2}, {1, 3000, 0, 1}, {2, 1000, 0, 1}}}) {
        testsupport::TempDir tmp;
        auto db = areaTable(tmp.file(QStringLiteral("u.mdb")), rows);
        const monitor::AreaMapping map = monitor::readAreaMap(*db);
        EXPECT_EQ(map.MBstart, (std::vector<int32_t>{0, 3000, 1000, 0, 0, 7000}));
        EXPECT_EQ(map.IndPrimaWord, (std::vector<int32_t>{0, 0, 0, 0, 0, 1}));
        EXPECT_EQ(map.NumWordRead, (std::vector<int32_t>{0, 1, 1, 0, 0, 2}));
        // Areas without a row give no register, rather than registers n and n + 1.
        EXPECT_EQ(map.registerOf(5, 3), 7002);
        EXPECT_EQ(map.registerOf(1, 17), 3017);
        // Area 3 has no row and area 6 lies past the map; both give no register.
        EXPECT_FALSE(map.registerOf(3, 4));
        EXPECT_FALSE(map.registerOf(6, 4));
        EXPECT_FALSE(map.registerOf(1, 70000)); // beyond register 65535
        // 7000 - 7000 - 1 = -1, below register 0, so there is no register.
        EXPECT_FALSE(map.registerOf(5, -7000));
    }
}

TEST_F(AreaMapTest, UnusableTablesAreRefused)
{
    struct Case {
        const char* name;
        std::vector<Row> rows;
        bool withTable;
    };
    const Case cases[] = {
        {"no table", {}, false},
        {"no rows", {}, true},
        {"area above 100", {{1, 3000, 0, 1}, {101, 10, 0, 1}}, true},
        {"negative area", {{-1, 10, 0, 1}}, true},
    };
    for (const Case& c : cases) {
        // Labels each failure with the case name.
        SCOPED_TRACE(c.name);
        testsupport::TempDir tmp;
        auto db = areaTable(tmp.file(QStringLiteral("u.mdb")), c.rows, c.withTable);
        EXPECT_THROW(monitor::readAreaMap(*db), vb::Error);
    }
}

TEST_F(AreaMapTest, SetPlcReadsTheModelsDatabase)
{
    // The fixture's model database gives 13 slots, and no dialog is shown on success.
    ASSERT_TRUE(form->SetPLC());
    EXPECT_EQ(form->AreaMap.size(), 13);
    EXPECT_EQ(form->AreaMap.registerOf(10, 1), 1800); // CVW counts from 1
    EXPECT_EQ(form->AreaMap.registerOf(12, 4), 7004);
    EXPECT_TRUE(form->AreaMap.twoWords(12));
    EXPECT_FALSE(form->AreaMap.twoWords(1));
    // Area 0 has no row yet counts as using two words.
    EXPECT_TRUE(form->AreaMap.twoWords(0)); // constants: no row for area 0
    // The model's bases are filled in as well; QBase 150 matches the KR470A entries of
    // BasesByModel.
    EXPECT_EQ(form->ModelAreaBases.QBase, 150);
    EXPECT_TRUE(scripted->calls().empty());
}

TEST_F(AreaMapTest, SetPlcWithoutAUsableTableSaysSoAndRefuses)
{
    // Emptying TabContattiBit in the model database leaves readAreaMap nothing to build from.
    Modulo_DB::EmptyTable(fileInc(ModuloFS::GetPlcDatabaseName()), QStringLiteral("TabContattiBit"));
    // Queues the OK answer for the message box SetPLC is expected to show.
    scripted->answerMsgBox(dialogs::vbOK);
    EXPECT_FALSE(form->SetPLC());
    ASSERT_EQ(scripted->msgBoxPrompts().size(), 1);
    EXPECT_TRUE(scripted->msgBoxPrompts()[0].startsWith(Variabili_A::LangText(2302)));
    // After the refusal the map holds a single slot.
    EXPECT_EQ(form->AreaMap.size(), 1);
}

// Models that share a family get the same bases, and a name that is not listed, or differs only in
// case, gets all bases empty.
TEST_F(AreaMapTest, BasesByModel)
{
    using B = monitor::AreaBases;
    struct Case {
        const char* model;
        B bases;
    };
    const std::optional<int32_t> none;
    const Case cases[] = {
        {"KR470A", B{100, 110, 120, 130, 140, 170, none, 150, 160, 500}},
        {"KR470AUC", B{100, 110, 120, 130, 140, 170, none, 150, 160, 500}},
        {"RCQ900", B{100, 110, 120, 130, 140, 170, 165, 150, 160, 500}},
        {"JB700", B{100, 110, 120, 130, 140, 170, none, none, none, 500}},
        {"KR480x1", B{100, 150, 200, 300, 350, 250, none, 90, 95, 500}},
        {"KR310", B{100, 150, 200, 300, 350, 250, none, 90, 95, 500}},
        {"MT560", B{100, 150, 200, 300, 350, 250, none, none, none, 500}},
        {"ZELTON", B{}},
        {"kr480x1", B{}}, // names compare exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        const B b = monitor::basesOf(QString::fromLatin1(c.model));
        // Gathers all ten bases so that one comparison checks each value and whether it is
        // present.
        const auto all = [](const B& x) {
            return std::vector<std::optional<int32_t>>{x.IBase, x.QBase, x.BBase, x.TBase, x.CBase,
                                                       x.MBase, x.ALBase, x.POSBase, x.TunePOSBase, x.NodeBase};
        };
        EXPECT_EQ(all(b), all(c.bases));
    }
}

} // namespace
