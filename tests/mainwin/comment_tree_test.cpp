// The comment dialog and the find window in the main window: a comment in column 0 is a node of
// the project tree, an area title edited in the modeless dialog renames its node, and the find
// window stands level with the tree.
#include "fixture.h"
#include "tests/support/skips.h"

#include "editor/formdescrizione.h"
#include "editor/formfinde.h"
#include "tests/support/sheetgrid.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTreeWidgetItem>

namespace mainwintest {
namespace {

using CommentsInTheTree = ProgramFolder;

// Collects the caption of each child of the tree node keyed "P", in tree order, as the tree stands
// at the call; the test compares these lists before and after each comment edit.
QStringList areaNodes()
{
    QStringList texts;
    QTreeWidgetItem* areas = FormTreeView::Load().NodeByKey(QStringLiteral("P"));
    for (int i = 0; i < areas->childCount(); ++i)
        texts << areas->child(i)->text(0);
    return texts;
}

TEST_F(CommentsInTheTree, AColumnZeroCommentIsANodeAndAnAreaTitleRenamesItsNode)
{
    loadMainWindow();
    FormSheet& sheet = FormSheet::Load();
    const QStringList before = areaNodes();
    ASSERT_FALSE(before.contains(QStringLiteral("filling station")));

    QString typed;
    // The modal hook answers each comment dialog opened from here on: it copies whatever `typed`
    // holds at that moment into the text box and presses OK. Setting `typed` before each
    // showCommentDialog(false) call therefore chooses the comment that gets saved.
    forms::setModalHookForTests([&](QWidget& form) {
        auto* dialog = qobject_cast<FormDescrizione*>(&form);
        ASSERT_NE(dialog, nullptr);
        dialog->Text1->setText(typed);
        dialog->OKButton_Click();
    });
    core::sheetView().SelRow = 9;
    core::sheetView().SelCol = 0;
    typed = QStringLiteral("filling station");
    sheet.showCommentDialog(false);
    EXPECT_TRUE(areaNodes().contains(QStringLiteral("filling station")));
    // Saving an empty comment in the same cell must leave the area nodes exactly as they were
    // before.
    typed.clear();
    sheet.showCommentDialog(false);
    EXPECT_EQ(areaNodes(), before);

    testsupport::putSeparator(20, QStringLiteral("Sub 1 washing"));
    // The tree is rebuilt after the separator is written, so the area node exists before its title
    // is edited.
    FormTreeView::Load().SetTreeView();
    ASSERT_TRUE(areaNodes().contains(QStringLiteral("Sub 1 washing")));
    core::app().DevMode = true;
    core::sheetView().SelRow = 20;
    // With `true` the dialog stays open as a modeless window, not answered by the hook, so the
    // test fills it in and presses OK itself.
    sheet.showCommentDialog(true);
    ASSERT_TRUE(FormDescrizione::IsLoaded());
    FormDescrizione::instance()->Text1->setText(QStringLiteral("Sub 1 rinsing"));
    FormDescrizione::instance()->OKButton_Click();
    EXPECT_TRUE(areaNodes().contains(QStringLiteral("Sub 1 rinsing")));
    EXPECT_FALSE(areaNodes().contains(QStringLiteral("Sub 1 washing")));
    EXPECT_TRUE(core::project().SheetModified);
}

TEST_F(CommentsInTheTree, TheFindWindowStandsLevelWithTheTree)
{
    loadMainWindow();
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    if (screen->geometry().width() == 1024)
        SKIP_CASE(ThisMachine) << "a 1024-pixel screen places the window by its width";
    FormSheet::Load().showFind();
    ASSERT_TRUE(FormFindE::IsLoaded());
    // Top is the form's own vertical position; it must match the tree's.
    EXPECT_EQ(FormFindE::instance()->Top, FormTreeView::Load().Top);
}

} // namespace
} // namespace mainwintest
