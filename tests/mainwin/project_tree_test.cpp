// The project tree in the main window: docked beside the sheet above the data table, only its
// bottom edge left where the user drags it; and a node for every area and bookmark row.
#include "fixture.h"
#include "monitor/monitor_ui.h"

#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <string>

namespace mainwintest {
namespace {

constexpr int kTwips = 15; // per pixel at 96 dpi

void mouseMove(QWidget* widget, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

// A drag with the left button from one point of the frame to another, as the user does it:
// the pointer comes to the edge, presses, moves and lets go.
void drag(QWidget* frame, QPoint from, QPoint to)
{
    mouseMove(frame, from, Qt::NoButton);
    QTest::mousePress(frame, Qt::LeftButton, Qt::NoModifier, from);
    mouseMove(frame, to, Qt::LeftButton);
    QTest::mouseRelease(frame, Qt::LeftButton, Qt::NoModifier, to);
}

class TreeDocking : public ProgramFolder {
protected:
    void SetUp() override
    {
        ProgramFolder::SetUp();
        main = &loadMainWindow();
        main->showNormal();
        main->resize(1200, 800);
        QCoreApplication::processEvents();
        tree = &FormTreeView::Load();
        frame = main->TreeFrame;
        docked = frame->geometry();
    }
    // The mouse over the tree's nodes.
    void overTheTree(Qt::MouseButtons buttons)
    {
        mouseMove(tree->TreeView1->viewport(), QPoint(20, 10), buttons);
    }

    MDIFormMain* main = nullptr;
    FormTreeView* tree = nullptr;
    QMdiSubWindow* frame = nullptr;
    QRect docked;
};

TEST_F(TreeDocking, StandsBesideTheSheetAboveTheDataTable)
{
    const FormSheet& sheet = FormSheet::Load();
    const FormLeggiDatiPLC& tables = FormLeggiDatiPLC::Load();
    EXPECT_EQ(tree->Top, sheet.Top);
    EXPECT_EQ(tree->Left, sheet.Left + sheet.Width);
    EXPECT_EQ(tree->Width, main->Client->width() * kTwips - tree->Left);
    EXPECT_GT(tree->Height, 400);
    EXPECT_LE(tree->Top + tree->Height, tables.Top);
    EXPECT_FALSE(tree->TreeDisplaced);
    EXPECT_EQ(tree->DockHeight, tree->Height);
    EXPECT_EQ(tree->DockWidth, tree->Width);

    // In pixels: right of the sheet's frame, to the client's right edge, above the table.
    EXPECT_EQ(docked.left(), main->SheetFrame->geometry().right() + 1);
    EXPECT_EQ(docked.right(), main->Client->width() - 1);
    EXPECT_LE(docked.bottom(), main->TablesFrame->geometry().top());
    // No title bar; edges to drag at the sides and the bottom.
    const QRect inner = tree->geometry();
    EXPECT_EQ(inner.top(), 0);
    EXPECT_GT(inner.left(), 0);
    EXPECT_EQ(docked.height() - inner.bottom() - 1, inner.left());
}

TEST_F(TreeDocking, ADragOfTheLeftEdgeIsUndoneAndTheSavedSizeComesBackUnderTheMouse)
{
    const int32_t dockWidth = tree->Width;
    drag(frame, QPoint(1, docked.height() / 2), QPoint(-59, docked.height() / 2));

    // At once: the place.
    EXPECT_TRUE(tree->TreeDisplaced);
    EXPECT_EQ(frame->geometry().topLeft(), docked.topLeft());
    EXPECT_EQ(frame->height(), docked.height());
    EXPECT_EQ(frame->width(), docked.width() + 60) << "the dragged width stays until the mouse comes back";

    // A move with a button held leaves it; a plain move over the tree brings the size back.
    overTheTree(Qt::LeftButton);
    EXPECT_TRUE(tree->TreeDisplaced);
    overTheTree(Qt::NoButton);
    EXPECT_FALSE(tree->TreeDisplaced);
    EXPECT_EQ(frame->geometry(), docked);
    EXPECT_EQ(tree->Width, dockWidth);
}

TEST_F(TreeDocking, ADragOfTheTopEdgeIsUndoneAtOnce)
{
    drag(frame, QPoint(docked.width() / 2, 1), QPoint(docked.width() / 2, 41));
    EXPECT_TRUE(tree->TreeDisplaced);
    EXPECT_EQ(frame->geometry(), docked);

    // While displaced the window waits for the mouse: a change of the data table moves nothing.
    FormLeggiDatiPLC::Load().Form_Resize();
    EXPECT_EQ(frame->geometry(), docked);
    overTheTree(Qt::NoButton);
    EXPECT_FALSE(tree->TreeDisplaced);
    EXPECT_EQ(frame->geometry(), docked);
}

TEST_F(TreeDocking, OnlyTheBottomEdgeStaysWhereItIsDragged)
{
    const int32_t tablesTop = FormLeggiDatiPLC::Load().Top;
    drag(frame, QPoint(docked.width() / 2, docked.height() - 2), QPoint(docked.width() / 2, docked.height() - 52));
    EXPECT_FALSE(tree->TreeDisplaced);
    EXPECT_EQ(frame->geometry(), docked.adjusted(0, 0, 0, -50));
    EXPECT_EQ(tree->Height, (docked.height() - 50) * kTwips);
    EXPECT_EQ(tree->DockHeight, tree->Height);

    // Down past the data table it ends at the table's top. (The frame takes a drag's place and
    // size as one change when the button is let go.)
    frame->setGeometry(frame->geometry().adjusted(0, 0, 0, 300));
    EXPECT_EQ(tree->Top + tree->Height, tablesTop);
    EXPECT_EQ(frame->geometry().bottom() + 1, qRound(tablesTop / double(kTwips)));

    // The right edge goes back to the client's edge.
    const QRect bottomDragged = frame->geometry();
    frame->setGeometry(bottomDragged.adjusted(0, 0, -40, 0));
    EXPECT_FALSE(tree->TreeDisplaced);
    EXPECT_EQ(frame->geometry(), bottomDragged);
}

TEST_F(TreeDocking, TheDataTableCloseBelowTheTreesTopLeavesItFourHundredTwips)
{
    const QRect tables = main->TablesFrame->geometry();
    main->TablesFrame->setGeometry(tables.left(), docked.top() + 300 / kTwips, tables.width(), tables.height());
    EXPECT_EQ(FormLeggiDatiPLC::Load().Top, tree->Top + 300);
    EXPECT_EQ(tree->Height, 400);
    EXPECT_EQ(frame->height(), qRound(400.0 / kTwips));
    EXPECT_FALSE(tree->TreeDisplaced);
}

TEST_F(TreeDocking, TheTreeFollowsTheMainWindowsWidth)
{
    main->resize(1000, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(tree->Width, main->Client->width() * kTwips - tree->Left);
    EXPECT_EQ(frame->geometry().right(), main->Client->width() - 1);
    EXPECT_FALSE(tree->TreeDisplaced);
}

// A sheet whose every row is a bookmark has more tree nodes than rows: every node still jumps
// to its row (the scroll bar's last value for the rows below it).
struct RowsCase {
    const char* name;
    int16_t grownBy;
};

class EveryRowMarked : public ProgramFolder, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(EveryRowMarked, EveryNodeScrollsTheSheetToItsRow)
{
    loadMainWindow();
    if (GetParam().grownBy > 0)
        Variabili_A::GrowSheet(GetParam().grownBy);
    core::Sheet& s = core::sheet();
    const int rows = s.SheetRows;
    for (int r = 0; r < rows; ++r) {
        s.IndiceBitMapCella_RC(r, 0) = core::BLANK;
        s.TestoDescrizioneCella_RC(r, 0) = QStringLiteral("mark %1").arg(r);
    }
    s.IndiceBitMapCella_RC(rows - 1, 0) = core::SEPA;
    s.TestoDescrizioneCella_RC(rows - 1, 0) = QStringLiteral("(Main) last");
    FormTreeView& tree = FormTreeView::Load();
    tree.SetTreeView();

    QTreeWidgetItem* areas = tree.NodeByKey(QStringLiteral("P"));
    ASSERT_EQ(areas->childCount(), rows);
    EXPECT_EQ(tree.RigaMain, rows - 1);
    QScrollBar* scroll = FormSheet::Load().PageScrol;
    for (int r = 0; r < rows; ++r) {
        scroll->setValue(r == 0 ? 1 : 0); // somewhere else first
        tree.TreeView1_NodeClick(areas->child(r));
        ASSERT_EQ(scroll->value(), qMin(r, scroll->maximum())) << "node of row " << r;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EveryRowMarked,
                         ::testing::Values(RowsCase{"StartingSheet", 0}, RowsCase{"GrownSheet", 28}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramFolder, ScreenshotOfTheDockedTreeOverASheetWithAreasAndBookmarks)
{
    MDIFormMain& main = loadMainWindow();
    main.showNormal();
    main.resize(1280, 800);
    // The main window's load read the template's program areas; this sheet has areas of its own.
    core::InizializzaFoglioVariabili();
    core::ModelState& m = core::model();
    m.PlcDescription = QStringLiteral("KR470A - 16 I / 16 Q");
    m.PortLabelSer = {QStringLiteral("SER1"), QStringLiteral("SER2"), QStringLiteral("SER3")};
    m.ProtocolSer = {QStringLiteral("Modbus slave"), QStringLiteral("Free"), QStringLiteral("Modbus master")};
    core::settings().ComPortNumber = 3;
    plclink::DetectionResult& found = plclink::detection();
    found.DetectedModel = QStringLiteral("KR470A");
    found.DetectedDescription = QStringLiteral("KR470A");
    found.DeviceDetected = true;
    found.DeviceRunsMainProgram = true;
    found.DeviceRegister5 = 106;
    found.DeviceBootVersion = 3;
    found.DeviceFirmwareVersion = 106;
    found.DetectedProgramName = QStringLiteral("pump_1A2B");
    found.DevicePortLabelSer = m.PortLabelSer;
    found.DeviceProtocolSer = m.ProtocolSer;
    core::Sheet& s = core::sheet();
    const struct {
        int row;
        int16_t kind;
        const char* text;
    } rows[] = {{0, core::SEPA, "(Main) conveyor"}, {4, core::BLANK, "start button"}, {12, core::BLANK, "alarms"},
                {30, core::SEPA, "Sub 1 filling"}, {41, core::BLANK, "level probe"}, {60, core::SEPA, "Sub 2 washing"}};
    for (const auto& r : rows) {
        s.IndiceBitMapCella_RC(r.row, 0) = r.kind;
        s.TestoDescrizioneCella_RC(r.row, 0) = QString::fromLatin1(r.text);
    }
    FormTreeView& tree = FormTreeView::Load();
    tree.SetTreeView();
    tree.NodeByKey(QStringLiteral("G"))->setExpanded(true);
    QCoreApplication::processEvents();

    const QImage image = main.grab().toImage();
    const QString folder = QStringLiteral(LADRIX_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("mainwin_tree.png"))));
    EXPECT_EQ(image.width(), 1280);
    QTreeWidgetItem* areas = tree.NodeByKey(QStringLiteral("P"));
    ASSERT_EQ(areas->childCount(), 6);
    // An area and a bookmark are told apart by their pictures, and so are a port and a controller.
    const auto pixels = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    EXPECT_NE(pixels(areas->child(0)->icon(0)), pixels(areas->child(1)->icon(0)));
    EXPECT_NE(pixels(tree.NodeByKey(QStringLiteral("S"))->icon(0)), pixels(tree.NodeByKey(QStringLiteral("L"))->icon(0)));
    EXPECT_FALSE(areas->child(0)->icon(0).isNull());
}

// On a fresh installation the untitled project keeps the Windows installation folder in its
// stored name, yet the tree and the caption show it in the folder its save dialog offers here;
// once a project was saved, in that project's folder.
TEST_F(ProgramFolder, AnUntitledProjectIsShownInTheFolderItsSaveOffers)
{
    startUp();
    ASSERT_TRUE(MDIFormMain::IsLoaded());
    MDIFormMain& main = *MDIFormMain::instance();
    ASSERT_TRUE(core::settings().LastProjectPath.isEmpty()) << "not a fresh installation";
    dir.write(QStringLiteral("work/notes.txt"), "x");
    const QString work = dir.file(QStringLiteral("work"));
    struct Case {
        const char* what;
        QString stored;
        QString folder;
    };
    const Case cases[] = {
        {"fresh installation", QStringLiteral("c:\\Ladrix40\\*.lxp"), QDir::homePath()},
        {"after a save", work + QStringLiteral("/*.lxp"), work},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answerModelDialog(QStringLiteral("KR480x1"));
        main.ToolbarMDI_ButtonClick(QStringLiteral("New"));
        EXPECT_EQ(core::project().ProjectFile, c.stored);
        const QString shown = c.folder + QStringLiteral("/*.lxp");
        QTreeWidgetItem* project = FormTreeView::Load().NodeByKey(QStringLiteral("F"));
        ASSERT_NE(project, nullptr);
        EXPECT_EQ(project->text(0), text(323, 0) + shown);
        EXPECT_EQ(main.windowTitle(), core::model().PlcDescription + QStringLiteral(" - ") + shown);
        scripted->answerFile(dir.file(QStringLiteral("work/plant.lxp")));
        // The first case's file is another project now: the save asks before it replaces it.
        if (QFileInfo::exists(dir.file(QStringLiteral("work/plant.lxp"))))
            scripted->answerMsgBox(dialogs::vbYes);
        main.ToolbarMDI_ButtonClick(QStringLiteral("Save"));
        EXPECT_EQ(scripted->lastFileRequest().initDir, c.folder) << "the save dialog offers another folder";
        EXPECT_EQ(core::project().ProjectFile, dir.file(QStringLiteral("work/plant.lxp")));
    }
    EXPECT_TRUE(scripted->unexpected().empty());
}

// New starts from the template of the interface language: its program areas are in the tree
// in row order, the sheet shows their titles, and the monitor starts at the title of Main.
class NewProjectAreas : public ProgramFolder, public ::testing::WithParamInterface<int16_t> {};

TEST_P(NewProjectAreas, TheTemplatesAreasAreInTheTree)
{
    const int16_t language = GetParam();
    core::settings().LanguageIndex = language;
    MDIFormMain& main = loadMainWindow();
    main.showNormal();
    main.resize(1280, 800);
    answerModelDialog(QStringLiteral("KR480x1"));
    main.MenuNew_Click();
    ASSERT_EQ(core::settings().PlcType, QStringLiteral("KR480x1"));

    FormTreeView& tree = FormTreeView::Load();
    QTreeWidgetItem* areas = tree.NodeByKey(QStringLiteral("P"));
    ASSERT_NE(areas, nullptr);
    QStringList titles;
    for (int i = 0; i < areas->childCount(); ++i)
        titles << areas->child(i)->text(0);
    EXPECT_EQ(titles, (QStringList{"(Init)", "(Interrupt1)", "(Interrupt2)", "(Main)"}));
    EXPECT_EQ(tree.RigaMain, 11);
    EXPECT_EQ(monitor::monitorUi().mainAreaRow(), 11);
    // The main program's first row is free for a rung; the compile-mode cell says the default.
    EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(12, 0), core::BLANK);
    EXPECT_EQ(core::sheet().TestoDescrizioneCella_RC(1, 0).str().trimmed(), QString());
    tree.TreeView1_NodeClick(areas->child(3));
    EXPECT_EQ(FormSheet::Load().PageScrol->value(), 11);
    tree.TreeView1_NodeClick(areas->child(0));
    EXPECT_EQ(FormSheet::Load().PageScrol->value(), 0);

    QCoreApplication::processEvents();
    const QString folder = QStringLiteral(LADRIX_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(main.grab().save(QDir(folder).filePath(QStringLiteral("new_project_%1.png").arg(language))));
}

INSTANTIATE_TEST_SUITE_P(Languages, NewProjectAreas, ::testing::Values(int16_t(0), int16_t(1), int16_t(2), int16_t(3)));

} // namespace
} // namespace mainwintest
