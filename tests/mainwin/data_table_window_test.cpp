// The data-table window in the main window: docked right of the sheet along its bottom edge,
// below the project tree, as high as its grids, and following the main window's size.
#include "fixture.h"

#include "platform/grid/flexgrid.h"
#include "platform/sstab/sstab.h"

#include <QAction>
#include <QDir>
#include <QMdiSubWindow>

namespace mainwintest {
namespace {

class DataTableWindow : public ProgramFolder {
protected:
    void SetUp() override
    {
        ProgramFolder::SetUp();
        main = &loadMainWindow();
        main->showNormal();
        main->resize(1280, 800);
        QCoreApplication::processEvents();
        // A KR470A project, as its selection leaves the windows.
        core::settings().PlcType = QStringLiteral("KR470A");
        C_File::SelectPlcModel();
        FormLeggiDatiPLC::Load().SetOffLine();
        QCoreApplication::processEvents();
    }
    MDIFormMain* main = nullptr;
};

TEST_F(DataTableWindow, DocksBesideTheSheetAlongItsBottomBelowTheTree)
{
    const FormLeggiDatiPLC& tables = FormLeggiDatiPLC::Load();
    const FormSheet& sheet = FormSheet::Load();
    ASSERT_FALSE(tables.LayoutPending);
    ASSERT_TRUE(tables.SSTabPrinc->Visible());
    const QRect frame = main->TablesFrame->geometry();
    const QRect sheetFrame = main->SheetFrame->geometry();
    EXPECT_EQ(frame.left(), sheetFrame.right() + 1);
    EXPECT_EQ(frame.right(), main->Client->width() - 1);
    EXPECT_EQ(frame.bottom(), sheetFrame.bottom());
    EXPECT_EQ(tables.Top + tables.Height, sheet.Top + sheet.Height);
    // As high as the tab strip and one grid page.
    const grid::FlexGrid& first = *tables.mfgPrinc[0];
    EXPECT_GE(frame.height() * 15, first.Top() + first.Height());
    EXPECT_LT(frame.height(), sheetFrame.height());
    EXPECT_LE(main->TreeFrame->geometry().bottom(), frame.top());

    EXPECT_TRUE(main->ToolbarButton(QStringLiteral("Desc"))->isEnabled());
    EXPECT_TRUE(FormSheet::Load().ToolbarButton(QStringLiteral("F13"))->isEnabled());

    // A narrower main window: the window keeps to the client's right edge and the sheet's bottom.
    main->resize(1100, 760);
    QCoreApplication::processEvents();
    const QRect narrower = main->TablesFrame->geometry();
    EXPECT_EQ(narrower.right(), main->Client->width() - 1);
    EXPECT_EQ(narrower.bottom(), main->SheetFrame->geometry().bottom());
    EXPECT_EQ(narrower.height(), frame.height());
}

TEST_F(DataTableWindow, Screenshot)
{
    ASSERT_EQ(FormLeggiDatiPLC::Load().SSTabPrinc->Caption(), QStringLiteral("System"));
    const QString folder = QStringLiteral(LADRIX_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QImage image = main->grab().toImage();
    ASSERT_FALSE(image.isNull());
    ASSERT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("mainwin_data_table.png"))));
    EXPECT_TRUE(scripted->calls().empty());
}

} // namespace
} // namespace mainwintest
