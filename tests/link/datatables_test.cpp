// The data-table window's tables: the table list of the model, the tab strip in rows, one grid
// per table filled from the user-data database, the row buttons and the visible range.
#include "link/formleggidatiplc.h"

#include "core/texts.h"
#include "platform/forms/graphicbutton.h"
#include "platform/grid/flexgrid.h"
#include "platform/sstab/sstab.h"
#include "tests/link/fixture.h"
#include "tests/support/clipping.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace linktest {
namespace {

using Rows = std::vector<std::pair<int, QString>>; // IndiceOrdinamento, Descrizione

// Fixture for the data-table window. Each test adds its own types to var.mdb, with identifiers
// from 900, together with their user-data databases, and then loads the window for one of those
// types. Installed types lie below 900, so the test that walks every model skips these.
class DataTables : public ProgramFolder {
protected:
    // Adds the Tabella5..7 and Titolo5..7 columns in interleaved order so that a type can list
    // seven tables. addType's positional INSERT relies on the table ending in this column order.
    void SetUp() override
    {
        // Runs the base SetUp first, so the program folder and its var.mdb exist before they are
        // altered.
        ProgramFolder::SetUp();
        auto var = open(QStringLiteral("var.mdb"));
        for (int i = 5; i <= 7; ++i) {
            var->Execute(QStringLiteral("ALTER TABLE TabellaGenerale ADD COLUMN Tabella%1 TEXT").arg(i));
            var->Execute(QStringLiteral("ALTER TABLE TabellaGenerale ADD COLUMN Titolo%1 TEXT").arg(i));
        }
    }

    // A TabellaGenerale row of a test type (identifiers from 900) and its tables.
    void addType(int id, const QString& device, const QString& stem, const QStringList& tables)
    {
        // The first three values are the identifier, the Dispositivo text and the database stem.
        QVariantList values{id, device, stem};
        // Each of the seven slots gets a table name and the caption "Tab " plus that name, or two
        // nulls past the end of the list. For example, {"Dati"} fills slot 1 with "Dati" and "Tab
        // Dati" and leaves slots 2 to 7 null.
        for (int i = 0; i < 7; ++i) {
            values << (i < tables.size() ? QVariant(tables[i]) : QVariant());
            values << (i < tables.size() ? QVariant(QStringLiteral("Tab ") + tables[i]) : QVariant());
        }
        // The 17 placeholders are the 3 leading values plus 7 pairs. No column names are given, so
        // the values land in the table's column order.
        open(QStringLiteral("var.mdb"))->Execute(QStringLiteral("INSERT INTO TabellaGenerale VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"), values);
    }

    // A data table of a user-data database, rows in the given stored order.
    void addTable(const QString& file, const QString& table, const Rows& rows)
    {
        // An existing file is reopened rather than created again, so several tables can share one
        // database, as addTypeWithTables and the row-button test need.
        std::unique_ptr<dao::Database> db = QFile::exists(fileInc(file)) ? open(file) : dao::Database::Create(fileInc(file));
        // Creates the full column set the window may read. Only IndiceOrdinamento, Descrizione and
        // IDWord are filled, and the other columns stay null. The name goes through
        // QuoteIdentifier.
        db->Execute(QStringLiteral("CREATE TABLE %1 (IndiceOrdinamento INTEGER, Descrizione TEXT, IDWord INTEGER, Visualizzazione TEXT, "
                                   "AbilitaModifica INTEGER, TabellaAll TEXT, Formattazione TEXT, Bit_Cifra TEXT, "
                                   "FattoreConversione REAL, MascheraBit INTEGER)")
                        .arg(dao::Database::QuoteIdentifier(table)));
        // Rows are inserted in the vector's order, which is what "stored order" means to the
        // tests. IDWord is 100 plus the index, so index 3 gets 103.
        for (const auto& [index, description] : rows)
            db->Execute(QStringLiteral("INSERT INTO %1 (IndiceOrdinamento, Descrizione, IDWord) VALUES (?, ?, ?)").arg(dao::Database::QuoteIdentifier(table)),
                        {index, description, 100 + index});
    }

    // Builds rows numbered 1..count with the prefix before each number. For example, numbered(3,
    // "T1 ") gives (1, "T1 1"), (2, "T1 2") and (3, "T1 3").
    static Rows numbered(int count, const QString& prefix = QStringLiteral("Row "))
    {
        Rows rows;
        for (int i = 1; i <= count; ++i)
            rows.emplace_back(i, prefix + QString::number(i));
        return rows;
    }

    // A type of `count` tables T1..Tn of a few rows each.
    void addTypeWithTables(int id, int count)
    {
        // All tables of the type go into one file, Type<id>_ita.mdb. Table Ti holds the three rows
        // "Ti 1" to "Ti 3", so every grid's text names its own table.
        QStringList tables;
        for (int i = 1; i <= count; ++i) {
            tables << QStringLiteral("T%1").arg(i);
            addTable(QStringLiteral("Type%1_ita.mdb").arg(id), tables.back(), numbered(3, tables.back() + QLatin1Char(' ')));
        }
        // The stem Type<id> is what the window turns into the database name Type<id>_ita.mdb, as
        // the tab-strip test checks.
        addType(id, QStringLiteral("TYPE%1").arg(id), QStringLiteral("Type%1").arg(id), tables);
    }

    // IdPlc is set before Load, so the form built by Load reads that type's tables. The fixed 400
    // by 400 size is what the tests' expected layout numbers assume.
    FormLeggiDatiPLC& window(int id)
    {
        core::project().IdPlc = id;
        FormLeggiDatiPLC& w = FormLeggiDatiPLC::Load();
        w.resize(400, 400);
        return w;
    }

    // Starts at row 1 to skip the header row, so an empty grid gives an empty list.
    static QStringList column0(const grid::FlexGrid& g)
    {
        QStringList out;
        for (int r = 1; r < g.Rows(); ++r)
            out << g.TextMatrix(r, 0);
        return out;
    }
    // Counts the edit buttons that are shown. The vector may hold more buttons than are visible,
    // as the fill test's single hidden button shows.
    static int visibleButtons(const FormLeggiDatiPLC& w)
    {
        int n = 0;
        for (const forms::GraphicButton* b : w.cmdEditDatabase)
            n += b->Visible() ? 1 : 0;
        return n;
    }
    // Lists the indexes of the grids that are shown. After a tab is selected the tests expect
    // exactly the selected one.
    static std::vector<int> visibleGrids(const FormLeggiDatiPLC& w)
    {
        std::vector<int> out;
        for (size_t i = 0; i < w.mfgPrinc.size(); ++i)
            if (w.mfgPrinc[i]->Visible())
                out.push_back(int(i));
        return out;
    }
};

// Each case gives the table count, the tabs per row and the strip's row count. With 4 tables there
// is 1 row of 4, with 5 there is 1 row of 6, and with 7 there are 2 rows of 6. Every case uses its
// own type, 900 plus its table count.
TEST_F(DataTables, TabsWrapIntoRowsAndTheGridsGoBelowThem)
{
    struct Case {
        int tables, perRow, rows;
    };
    const Case cases[] = {{4, 4, 1}, {5, 6, 1}, {7, 6, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tables);
        const int id = 900 + c.tables;
        addTypeWithTables(id, c.tables);
        FormLeggiDatiPLC& w = window(id);
        // SetOffLine fills the window from the databases without going through the link, so no
        // dialog is expected.
        w.SetOffLine();
        EXPECT_TRUE(scripted->calls().empty());
        EXPECT_EQ(w.NomeDatabase, QStringLiteral("Type%1_ita.mdb").arg(id));
        // LastTab is the index of the last tab, which is 6 for seven tables.
        EXPECT_EQ(w.LastTab, c.tables - 1);
        const sstab::SSTab& strip = *w.SSTabPrinc;
        EXPECT_TRUE(strip.Visible());
        EXPECT_TRUE(strip.Enabled());
        EXPECT_EQ(strip.Tabs(), c.tables);
        EXPECT_EQ(strip.TabsPerRow(), c.perRow);
        EXPECT_EQ(strip.Rows(), c.rows);
        EXPECT_EQ(strip.Left(), 10);
        EXPECT_EQ(strip.Top(), 20);
        // The width follows the 400-wide window: 400 times 15 minus 100 is 5900.
        EXPECT_EQ(strip.Width(), 400 * 15 - 100);
        // The height grows with the tab rows: one row gives 260 and two rows give 510.
        EXPECT_EQ(strip.Height(), 250 * c.rows + 10);
        EXPECT_EQ(strip.TabCaption(c.tables - 1), QStringLiteral("Tab T%1").arg(c.tables));
        EXPECT_EQ(strip.Tab(), 0);
        ASSERT_EQ(w.mfgPrinc.size(), size_t(c.tables));
        for (const grid::FlexGrid* g : w.mfgPrinc) {
            // Every grid sits 5 below the strip's bottom, at 265 with one row and 515 with two.
            EXPECT_EQ(g->Top(), 250 * c.rows + 15);
            EXPECT_EQ(g->Left(), 0);
            EXPECT_EQ(g->Width(), 5800);
            // 251 times 17 is 4267.
            EXPECT_EQ(g->Height(), (255 - 4) * 17);
            EXPECT_EQ(g->Cols(), 2);
            // 63 percent of the grid width of 5800 is 3654. The second column gets the remainder
            // less 50, which is 2096.
            EXPECT_EQ(g->ColWidth(0), 3654); // 63 percent
            EXPECT_EQ(g->ColWidth(1), 5800 - 3654 - 50);
        }
        // Only the first tab's grid is shown, and it is filled from T1.
        EXPECT_EQ(visibleGrids(w), std::vector<int>{0});
        EXPECT_EQ(column0(*w.mfgPrinc[0]), (QStringList{QStringLiteral("T1 1"), QStringLiteral("T1 2"), QStringLiteral("T1 3")}));
        // Unloads between cases, so the next Load builds a fresh form for the next type.
        FormLeggiDatiPLC::Unload();
    }
}

// Each case names its stored records, the grid row count expected including the header, the texts
// column 0 should show, and the visible button count. An empty shown list means the records' own
// descriptions in stored order.
TEST_F(DataTables, GridsShowTheRowsInTheOrderOfTheirNumbers)
{
    struct Case {
        const char* what;
        Rows records;
        int rows;
        QStringList shown;
        int buttons;
    };
    // The gap and the duplicate cases show that filling stops at the first missing number and
    // that, of two records with the same number, only the first is used. The untouched row keeps
    // "kept 3" from the earlier fill, yet the row count still follows the record count. With 30
    // records only 17 buttons are shown.
    const Case cases[] = {
        {"empty table", {}, 1, {}, 0},
        {"stored out of order", {{3, "c"}, {1, "a"}, {2, "b"}}, 4, {"a", "b", "c"}, 3},
        {"a gap ends the filling", {{1, "a"}, {2, "b"}, {4, "d"}}, 4, {"a", "b", "kept 3"}, 3},
        {"the first of two records numbered 2", {{1, "a"}, {2, "first"}, {2, "second"}}, 4, {"a", "first", "kept 3"}, 3},
        {"16 records", numbered(16), 17, {}, 16},
        {"30 records", numbered(30), 31, {}, 17},
    };
    // Case identifiers run from 951 to 956, one type and one file per case.
    int id = 950;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++id;
        addTable(QStringLiteral("Fill%1_ita.mdb").arg(id), QStringLiteral("Dati"), c.records);
        addType(id, QStringLiteral("FILL"), QStringLiteral("Fill%1").arg(id), {QStringLiteral("Dati")});
        FormLeggiDatiPLC& w = window(id);
        // Builds the table list and the tab strip without filling, so the grid exists to be
        // pre-filled before EditTableFromDatabase runs on its own.
        w.InitTabelleDataBase();
        w.CreaTabStreep();
        // What an earlier fill left in the grid.
        grid::FlexGrid& g = *w.mfgPrinc[0];
        // Five rows, the header plus "kept 1" to "kept 4", stand for the previous fill. They show
        // which rows the new fill overwrites and which it leaves.
        g.setRows(5);
        for (int r = 1; r < 5; ++r)
            g.setTextMatrix(r, 0, QStringLiteral("kept %1").arg(r));
        // Passes the full path of the window's database, as the file-path helper gives it.
        w.EditTableFromDatabase(fileInc(w.NomeDatabase), QStringLiteral("Dati"));
        EXPECT_EQ(g.Rows(), c.rows);
        QStringList shown = c.shown;
        if (shown.isEmpty())
            for (const auto& r : c.records)
                shown << r.second;
        EXPECT_EQ(column0(g), shown);
        EXPECT_EQ(visibleButtons(w), c.buttons);
        // At least one button object exists even when the table is empty. That button stays
        // hidden, so the empty case expects one button and zero visible.
        EXPECT_EQ(w.cmdEditDatabase.size(), size_t(qMax(1, c.buttons)));
        EXPECT_TRUE(w.SSTabPrinc->Enabled());
        EXPECT_TRUE(scripted->calls().empty());
        FormLeggiDatiPLC::Unload();
    }
}

TEST_F(DataTables, RowButtonsStandAtTheDescriptionsRightEdgeWithTheirPictures)
{
    // Two tables share one file. Lunga, with 17 rows, is the first tab, and Dati, with 3, is the
    // second.
    addTable(QStringLiteral("Btn_ita.mdb"), QStringLiteral("Dati"), numbered(3));
    addTable(QStringLiteral("Btn_ita.mdb"), QStringLiteral("Lunga"), numbered(17));
    addType(960, QStringLiteral("BTN"), QStringLiteral("Btn"), {QStringLiteral("Lunga"), QStringLiteral("Dati")});
    FormLeggiDatiPLC& w = window(960);
    // The window is shown and events are processed, so the grid's cell rectangles and the buttons'
    // geometry are laid out for real.
    w.show();
    w.SetOffLine();
    QCoreApplication::processEvents();
    // Each button beside its own row, down to the last of a page.
    grid::FlexGrid& first = *w.mfgPrinc[0];
    ASSERT_EQ(w.cmdEditDatabase.size(), 17u);
    for (int j = 0; j < 17; ++j) {
        // The cell rectangle is moved from grid to window coordinates by the grid's top-left
        // corner, matching the button's geometry. An empty rectangle marks a row scrolled below
        // the grid.
        const QRect row = first.cellRect(j + 1, 0).translated(first.geometry().topLeft());
        if (row.isEmpty())
            break; // below the grid's page
        const QRect button = w.cmdEditDatabase[size_t(j)]->geometry();
        // The button's vertical centre must fall within its row, and its right edge must be within
        // 3 of the row's right edge.
        EXPECT_TRUE(row.contains(QPoint(row.left() + 1, button.center().y()))) << j;
        EXPECT_LE(qAbs(button.right() - row.right()), 3) << j;
    }

    // Selecting the second tab rebuilds the buttons for its 3 rows, so the vector shrinks from 17
    // to 3.
    w.SSTabPrinc->setTab(1);
    const grid::FlexGrid& g = *w.mfgPrinc[1];
    ASSERT_EQ(w.cmdEditDatabase.size(), 3u);
    for (int j = 0; j < 3; ++j) {
        const forms::GraphicButton& b = *w.cmdEditDatabase[size_t(j)];
        // The button side is 255 less 50, which is 205.
        EXPECT_EQ(b.Width(), 255 - 50);
        EXPECT_EQ(b.Height(), 255 - 50);
        // With side 205, the button's right edge lands 25 past the first column's right edge,
        // since Left plus 205 equals the grid's Left plus ColWidth(0) plus 25.
        EXPECT_EQ(b.Left(), g.Left() + g.ColWidth(0) - 205 + 25);
        EXPECT_EQ(b.Picture().size(), QSize(15, 20));
        EXPECT_EQ(b.DownPicture().size(), QSize(15, 20));
        // The up and down pictures share one size but must differ in content.
        EXPECT_NE(b.Picture().toImage(), b.DownPicture().toImage());
    }
}

// Each case gives the record count, the top row set, the expected first and last visible rows, the
// row cache size and the visible button count. In every case the cache holds one slot more than
// the visible rows: rows 5 to 21 are 17 rows and 18 slots, and rows 1 to 10 are 10 rows and 11
// slots. At most 17 rows are visible.
TEST_F(DataTables, TheVisibleRangeFollowsTheScrolledGrid)
{
    struct Case {
        int records, topRow, first, last, cacheSlots, buttons;
    };
    const Case cases[] = {{30, 5, 5, 21, 18, 17}, {10, 1, 1, 10, 11, 10}, {17, 1, 1, 17, 18, 17}};
    int id = 970;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        ++id;
        addTable(QStringLiteral("Range%1_ita.mdb").arg(id), QStringLiteral("Dati"), numbered(c.records));
        addType(id, QStringLiteral("RANGE"), QStringLiteral("Range%1").arg(id), {QStringLiteral("Dati")});
        FormLeggiDatiPLC& w = window(id);
        w.show();
        w.SetOffLine();
        QCoreApplication::processEvents();
        grid::FlexGrid& g = *w.mfgPrinc[0];
        // Scrolling to row 5 goes through setTopRow. For the unscrolled cases the cache is emptied
        // first, so the sizes checked afterwards can only come from the measuring that the focus
        // event runs.
        if (c.topRow != 1) {
            g.setTopRow(c.topRow); // the grid's Scroll event measures the range again
        } else {
            w.RowCache.clear();
            QFocusEvent focus(QEvent::FocusIn);
            QCoreApplication::sendEvent(&g, &focus); // and so does its GotFocus event
        }
        EXPECT_EQ(g.TopRow(), c.topRow);
        EXPECT_EQ(w.FirstVisibleRow, c.first);
        EXPECT_EQ(w.LastVisibleRow, c.last);
        EXPECT_EQ(w.RowCache.size(), size_t(c.cacheSlots));
        EXPECT_EQ(visibleButtons(w), c.buttons);
        for (int j = 0; j < c.buttons; ++j)
            EXPECT_TRUE(w.cmdEditDatabase[size_t(j)]->Visible()) << j;
        FormLeggiDatiPLC::Unload();
    }
}

// With no rows the visible range is empty, from 1 to 0. The cache resized to 4 beforehand must
// keep its size, so the measuring leaves it alone when there is nothing to show.
TEST_F(DataTables, AnEmptyGridKeepsTheRowCache)
{
    addTable(QStringLiteral("Empty_ita.mdb"), QStringLiteral("Dati"), {});
    addType(980, QStringLiteral("EMPTY"), QStringLiteral("Empty"), {QStringLiteral("Dati")});
    FormLeggiDatiPLC& w = window(980);
    w.RowCache.resize(4);
    w.SetOffLine();
    EXPECT_EQ(w.FirstVisibleRow, 1);
    EXPECT_EQ(w.LastVisibleRow, 0);
    EXPECT_EQ(w.RowCache.size(), 4u);
    EXPECT_EQ(visibleButtons(w), 0);
}

TEST_F(DataTables, EnglishTextsComeFromTheEnglishDatabase)
{
    // Language index 1 selects the _eng databases and texts for the whole window.
    core::settings().LanguageIndex = 1;
    selectModel(QStringLiteral("KR470A"));
    // The model is selected before the window loads, so IdPlc already holds that model's
    // identifier.
    FormLeggiDatiPLC& w = window(core::project().IdPlc);
    w.SetOffLine();
    EXPECT_EQ(w.NomeDatabase, QStringLiteral("DatiKR470A_eng.mdb"));
    // The table list comes from the model's TabellaGenerale row, in slot order.
    EXPECT_EQ(w.TableNames, (QStringList{QStringLiteral("TabSistema"), QStringLiteral("TabAnalogici"), QStringLiteral("TabOrologio"), QStringLiteral("TabUtente")}));
    EXPECT_EQ(w.SSTabPrinc->TabCaption(0), QStringLiteral("System"));
    EXPECT_EQ(w.mfgPrinc[0]->TextMatrix(1, 0), Variabili_A::LangText(1401));
    // The caption is checked against the catalogue's description for IDPLC 2, the identifier the
    // KR470A row has.
    EXPECT_EQ(w.Caption(), open(QStringLiteral("var.mdb"))->OpenQuery(QStringLiteral("SELECT DescrizionePLC FROM PLC_Supportati WHERE IDPLC = 2"))->Field(0).toString());
}

TEST_F(DataTables, ATypeWithFewerTablesKeepsTheLastTabSelected)
{
    // Two types share the T1..Tn names but live in separate files, so a grid's text shows which
    // file it came from.
    addTypeWithTables(907, 7);
    addTypeWithTables(904, 4);
    FormLeggiDatiPLC& w = window(907);
    w.SetOffLine();
    w.SSTabPrinc->setTab(5); // the user's click
    EXPECT_EQ(w.CurrentTab, 5);
    EXPECT_EQ(visibleGrids(w), std::vector<int>{5});
    EXPECT_EQ(w.mfgPrinc[5]->TextMatrix(1, 0), QStringLiteral("T6 1"));

    // Switches the same loaded window to the type with four tables. The selected tab, 5, is past
    // the new last tab, and the test expects it moved to 3.
    core::project().IdPlc = 904;
    w.SetOffLine();
    EXPECT_EQ(w.CurrentTab, 3);
    EXPECT_EQ(w.SSTabPrinc->Tab(), 3);
    EXPECT_EQ(w.SSTabPrinc->Tabs(), 4);
    EXPECT_EQ(w.mfgPrinc.size(), 7u) << "grids once loaded stay loaded";
    EXPECT_EQ(visibleGrids(w), std::vector<int>{3});
    // The fourth grid is refilled from the four-table type's T4.
    EXPECT_EQ(w.mfgPrinc[3]->TextMatrix(1, 0), QStringLiteral("T4 1"));
    EXPECT_TRUE(scripted->calls().empty());
}

TEST_F(DataTables, TheKeysMoveAlongTheTabs)
{
    // One type with five tabs. Keys and a click on the strip must each update CurrentTab and show
    // that tab's grid.
    addTypeWithTables(905, 5);
    FormLeggiDatiPLC& w = window(905);
    w.SetOffLine();
    QTest::keyClick(w.SSTabPrinc, Qt::Key_Right);
    EXPECT_EQ(w.CurrentTab, 1);
    QTest::keyClick(w.SSTabPrinc, Qt::Key_End);
    EXPECT_EQ(w.CurrentTab, 4);
    EXPECT_EQ(visibleGrids(w), std::vector<int>{4});
    // Row 3 of the fifth grid holds "T5 3", so End also filled the grid it selected.
    EXPECT_EQ(w.mfgPrinc[4]->TextMatrix(3, 0), QStringLiteral("T5 3"));
    // Clicks the middle of the third tab's rectangle, the same place a user would click.
    QTest::mouseClick(w.SSTabPrinc, Qt::LeftButton, {}, w.SSTabPrinc->tabRect(2).center());
    EXPECT_EQ(w.CurrentTab, 2);
    QTest::keyClick(w.SSTabPrinc, Qt::Key_Home);
    EXPECT_EQ(w.CurrentTab, 0);
}

// Each case gives a type that yields no tables. One has an empty Dispositivo, one lists no table,
// and one has a stem with a slash. None_ita.mdb does contain a Dati table, so only the type's own
// row causes the empty result.
TEST_F(DataTables, TypesWithoutTablesShowNoStripAndNoGrid)
{
    struct Case {
        const char* what;
        QString device;
        QString stem;
        QStringList tables;
    };
    addTable(QStringLiteral("None_ita.mdb"), QStringLiteral("Dati"), numbered(2));
    const Case cases[] = {
        {"empty Dispositivo", QString(), QStringLiteral("None"), {QStringLiteral("Dati")}},
        {"no table listed", QStringLiteral("NONE"), QStringLiteral("None"), {}},
        {"a stem that names another folder", QStringLiteral("NONE"), QStringLiteral("../None"), {QStringLiteral("Dati")}},
    };
    // Case identifiers run from 991 to 993.
    int id = 990;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        addType(++id, c.device, c.stem, c.tables);
        // The window is loaded for type 2 first, so the strip is visible and the switch has
        // something to hide.
        FormLeggiDatiPLC& w = window(2);
        w.SetOffLine(); // a type with tables first
        ASSERT_TRUE(w.SSTabPrinc->Visible());
        core::project().IdPlc = id;
        w.SetOffLine();
        EXPECT_FALSE(w.SSTabPrinc->Visible());
        EXPECT_TRUE(visibleGrids(w).empty());
        EXPECT_EQ(visibleButtons(w), 0);
        EXPECT_EQ(w.LastTab, 0);
        EXPECT_EQ(w.CurrentTab, 0);
        // The caption is LangText(392) even without tables.
        EXPECT_EQ(w.Caption(), Variabili_A::LangText(392)) << "the caption still names the type";
        // Only the empty-device and slash-stem cases are expected to leave no database name. The
        // case without listed tables may still name a file.
        if (c.device.isEmpty() || c.stem.contains(QLatin1Char('/'))) {
            EXPECT_TRUE(w.NomeDatabase.isEmpty());
        }
        EXPECT_TRUE(scripted->calls().empty());
        FormLeggiDatiPLC::Unload();
    }
}

TEST_F(DataTables, AnUnreadableTableListIsReportedOnce)
{
    struct Case {
        const char* what;
        const char* sql;
    };
    const Case cases[] = {
        {"no TabellaGenerale", "DROP TABLE TabellaGenerale"},
        {"no row for the type", "DELETE FROM TabellaGenerale WHERE ID = 2"},
        {"an empty catalogue", "DELETE FROM PLC_Supportati"},
    };
    // Keeps a copy of the intact var.mdb, because each case damages the live one and must put it
    // back before the next.
    const QString var = fileInc(QStringLiteral("var.mdb"));
    const QString saved = fileInc(QStringLiteral("var.saved"));
    ASSERT_TRUE(QFile::copy(var, saved));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormLeggiDatiPLC& w = window(2);
        w.SetOffLine();
        // Checks that the window read its tables before the damage, so the box that follows comes
        // from the damage alone.
        ASSERT_FALSE(w.NomeDatabase.isEmpty());
        open(QStringLiteral("var.mdb"))->Execute(QString::fromLatin1(c.sql));

        const size_t before = scripted->calls().size();
        // The answer is queued before the call that shows the box.
        scripted->answerMsgBox(dialogs::vbOK);
        w.SetOffLine();
        // Exactly one box per failed read.
        ASSERT_EQ(scripted->calls().size(), before + 1);
        EXPECT_EQ(scripted->calls().back().prompt, Variabili_A::LangText(394));
        EXPECT_EQ(scripted->calls().back().title, Variabili_A::LangText(399) + Variabili_A::LangText(393));
        EXPECT_TRUE(w.OfflineFlag);
        EXPECT_TRUE(w.NomeDatabase.isEmpty());
        EXPECT_FALSE(w.SSTabPrinc->Visible());
        // ReportingTableError is back to false once the box is closed, so a later failure can
        // report again.
        EXPECT_FALSE(w.ReportingTableError);

        // Readable again: the window shows its tables.
        QFile::remove(var);
        ASSERT_TRUE(QFile::copy(saved, var));
        w.SetOffLine();
        EXPECT_EQ(w.NomeDatabase, QStringLiteral("DatiKR470A_ita.mdb"));
        EXPECT_TRUE(w.SSTabPrinc->Visible());
        // Recovery shows the tables without a further box: the count stays at one more than
        // before.
        EXPECT_EQ(scripted->calls().size(), before + 1);
        FormLeggiDatiPLC::Unload();
    }
    // Every box shown had an answer queued for it.
    EXPECT_TRUE(scripted->unexpected().empty());
}

TEST_F(DataTables, ATableThatCannotBeOpenedIsReportedOnceAndItsGridLeftEmpty)
{
    addTable(QStringLiteral("Odd_ita.mdb"), QStringLiteral("Dati"), numbered(2));
    // The name holds a quote and a second statement. The test expects it to be reported like any
    // table that cannot be opened, and Dati to keep its two rows.
    const QString odd = QStringLiteral("Dati\"; DROP TABLE Dati; --");
    // Tab 0 is readable, tab 1 has the odd name and tab 2 names a table missing from the file.
    addType(995, QStringLiteral("ODD"), QStringLiteral("Odd"), {QStringLiteral("Dati"), odd, QStringLiteral("Missing")});
    FormLeggiDatiPLC& w = window(995);
    w.SetOffLine();
    ASSERT_EQ(column0(*w.mfgPrinc[0]), (QStringList{QStringLiteral("Row 1"), QStringLiteral("Row 2")}));
    // One grid per listed table is built, even for the tables that will fail.
    ASSERT_EQ(w.mfgPrinc.size(), 3u);

    for (int tab : {1, 2}) {
        SCOPED_TRACE(tab);
        grid::FlexGrid& g = *w.mfgPrinc[size_t(tab)];
        // Each grid is pre-filled with a stale row, so the test can see that the failure clears it
        // rather than leaving old text under a new tab.
        g.setRows(2);
        g.setTextMatrix(1, 0, QStringLiteral("before"));
        const size_t before = scripted->calls().size();
        scripted->answerMsgBox(dialogs::vbOK);
        w.SSTabPrinc->setTab(tab);
        // Selecting the tab shows exactly one box, titled LangText(399), with a prompt that names
        // the table.
        EXPECT_EQ(scripted->calls().size(), before + 1);
        EXPECT_EQ(scripted->calls().back().title, Variabili_A::LangText(399));
        EXPECT_TRUE(scripted->calls().back().prompt.contains(w.TableNames[tab]));
        // No rows of another table on show as if they were this one's.
        EXPECT_EQ(g.Rows(), 1);
        EXPECT_TRUE(w.OfflineFlag);
    }
    // Counts Dati's records after both failures. Two records means neither name ran as a
    // statement.
    EXPECT_EQ(open(QStringLiteral("Odd_ita.mdb"))->OpenTable(QStringLiteral("Dati"))->RecordCount(), 2) << "nothing of the name ran";
    EXPECT_TRUE(scripted->unexpected().empty());
}

TEST_F(DataTables, EveryInstalledModelFillsEveryTabInEveryLanguage)
{
    // Collects the installed models, the types below 900, so the types added by other tests are
    // left out.
    QStringList models;
    {
        auto var = open(QStringLiteral("var.mdb"));
        for (auto rs = var->OpenQuery(QStringLiteral("SELECT Dispositivo FROM TabellaGenerale WHERE ID < 900")); !rs->EOF(); rs->MoveNext())
            models << rs->Field(0).toString();
    }
    // The installed catalogue is expected to hold at least 12 models.
    ASSERT_GE(models.size(), 12);
    // The suffix order follows language indexes 0 to 3.
    const char* suffixes[] = {"_ita", "_eng", "_frn", "_ted"};
    for (int16_t language = 0; language < 4; ++language) {
        core::settings().LanguageIndex = language;
        for (const QString& model : models) {
            SCOPED_TRACE((model + QLatin1Char(' ') + QString::number(language)).toStdString());
            selectModel(model);
            FormLeggiDatiPLC& w = window(core::project().IdPlc);
            w.SetOffLine();
            // The window's database file ends in the current language's suffix.
            ASSERT_TRUE(w.NomeDatabase.endsWith(QString::fromLatin1(suffixes[language]) + QStringLiteral(".mdb")));
            ASSERT_FALSE(w.TableNames.isEmpty());
            EXPECT_TRUE(w.SSTabPrinc->Visible());
            auto db = open(w.NomeDatabase);
            // Runs through every tab up to LastTab. Each grid must equal its table's descriptions
            // ordered by IndiceOrdinamento, read straight from the same file.
            for (int tab = 0; tab <= w.LastTab; ++tab) {
                w.SSTabPrinc->setTab(tab);
                ASSERT_EQ(w.CurrentTab, tab);
                QStringList expected;
                auto rs = db->OpenQuery(QStringLiteral("SELECT Descrizione FROM %1 ORDER BY IndiceOrdinamento").arg(dao::Database::QuoteIdentifier(w.TableNames[tab])));
                for (; !rs->EOF(); rs->MoveNext())
                    expected << rs->Field(0).toString();
                EXPECT_EQ(column0(*w.mfgPrinc[size_t(tab)]), expected) << w.TableNames[tab].toStdString();
                EXPECT_EQ(visibleGrids(w), std::vector<int>{tab});
            }
            FormLeggiDatiPLC::Unload();
        }
    }
    // No tab of any installed model in any language shows a box.
    EXPECT_TRUE(scripted->calls().empty());
}

TEST_F(DataTables, Screenshots)
{
    // The output folder comes from a build-time macro and is created if missing.
    const QString folder = QStringLiteral(LADRIX_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));

    addTypeWithTables(907, 7);
    FormLeggiDatiPLC& seven = window(907);
    // At 420 by 330, the seven-tab type needs two tab rows. The assertion below makes sure the
    // image shows the wrapped strip.
    seven.resize(420, 330);
    seven.show();
    seven.SetOffLine();
    QCoreApplication::processEvents();
    ASSERT_EQ(seven.SSTabPrinc->Rows(), 2);
    ASSERT_TRUE(seven.grab().toImage().save(QDir(folder).filePath(QStringLiteral("datatables_seven_tabs.png"))));
    FormLeggiDatiPLC::Unload();

    // Type 2's first tab is "System" in the default language, and its rows carry buttons.
    FormLeggiDatiPLC& system = window(2); // KR470A
    system.resize(420, 330);
    system.show();
    system.SetOffLine();
    QCoreApplication::processEvents();
    ASSERT_EQ(system.SSTabPrinc->Caption(), QStringLiteral("System"));
    ASSERT_GT(visibleButtons(system), 0);
    ASSERT_TRUE(system.grab().toImage().save(QDir(folder).filePath(QStringLiteral("datatables_kr470a_system.png"))));
}

TEST_F(DataTables, EveryTextFitsInEachLanguage)
{
    // The same window in each of the four languages, at one fixed size.
    for (int16_t language = 0; language < 4; ++language) {
        SCOPED_TRACE(language);
        core::settings().LanguageIndex = language;
        FormLeggiDatiPLC& w = window(2); // KR470A
        w.resize(420, 330);
        w.show();
        w.SetOffLine();
        QCoreApplication::processEvents();
        // clipped returns an empty string when it finds no clipped text in the window.
        EXPECT_EQ(testsupport::clipped(w), "");
        // One image per language index, so a clipped text can be looked at.
        const QString file = QStringLiteral(LADRIX_SCREENSHOT_DIR "/datatables-%1.png").arg(language);
        EXPECT_TRUE(QDir().mkpath(QStringLiteral(LADRIX_SCREENSHOT_DIR)) && w.grab().toImage().save(file));
        FormLeggiDatiPLC::Unload();
    }
}

} // namespace
} // namespace linktest
