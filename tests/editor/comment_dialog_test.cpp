// The comment dialog on the real sheet window: what OK stores in the cell's two texts and what
// the next opening shows, the undo snapshot, the status text, the modified flag and the tree;
// Cancel and Escape; the modal opening through the sheet and the modeless one that keeps to the
// cell it was opened on.
#include "tests/editor/editortest.h"

#include "editor/formdescrizione.h"
#include "editor/formsheet.h"
#include "platform/vb/cp1252.h"
#include "tests/support/clipping.h"
#include "tests/support/pageshots.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/sheetgrid.h"
#include "tests/support/typing.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>

namespace editortest {
namespace {

using testsupport::putComment;
using testsupport::putSeparator;

class CommentDialogTest : public SheetUnits {
protected:
    void SetUp() override
    {
        SheetUnits::SetUp();
        FormSheet& form = FormSheet::Load();
        area.addSubWindow(&form, Qt::FramelessWindowHint);
        area.resize(900, form.ToolbarSheet->sizeHint().height() + 15 * 32 + 3);
        form.Form_Resize();
        area.show();
        log.clear();
    }

    // The dialog opened on a cell, as the sheet's double click opens it.
    FormDescrizione& openOn(int32_t row, int16_t col)
    {
        core::SheetView& v = core::sheetView();
        v.SelRow = row;
        v.SelCol = col;
        return FormDescrizione::Load();
    }
    static QString first(int32_t row, int16_t col) { return core::sheet().TestoDescrizioneCella_RC(row, col); }
    static QString second(int32_t row, int16_t col) { return core::sheet().TestoFunzioneLogicaEnumero_RC(row, col); }
    bool logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }

    dialogs::ScopedScriptedDialogs scripted;
    QMdiArea area;
};

QString repeat(const char* pattern, int length)
{
    QString s;
    while (s.size() < length)
        s += QLatin1String(pattern);
    return s.left(length);
}

struct CommentCase {
    const char* name;
    QString typed;
    bool pasted; // inserted at once, as a paste is
    QString firstPart;
    QString secondPart;
    QString reopened;
};

void PrintTo(const CommentCase& c, std::ostream* os)
{
    *os << c.name;
}

class CommentTexts : public CommentDialogTest, public ::testing::WithParamInterface<CommentCase> {};

TEST_P(CommentTexts, AreStoredInTwoPartsAndShownAgain)
{
    const CommentCase& c = GetParam();
    putComment(4, 5, QStringLiteral("old text"));
    FormDescrizione& dialog = openOn(4, 5);
    EXPECT_EQ(dialog.Text1->text(), QStringLiteral("old text"));
    if (c.pasted) {
        dialog.Text1->selectAll();
        dialog.Text1->insert(c.typed);
    } else {
        dialog.Text1->setText(c.typed);
    }
    dialog.OKButton_Click();
    EXPECT_FALSE(FormDescrizione::IsLoaded());

    EXPECT_EQ(first(4, 5), c.firstPart);
    EXPECT_EQ(second(4, 5), c.secondPart);
    EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(4, 5), core::BLANK) << "the cell keeps its kind";
    EXPECT_TRUE(core::project().SheetModified);
    EXPECT_EQ(FormSheet::instance()->WriteIndex(), 1) << "one undo snapshot";
    EXPECT_TRUE(logged("status Comment saved"));
    EXPECT_TRUE(logged("tree"));

    // Reopened, and confirmed as it stands: the cell keeps what it holds.
    FormDescrizione& again = openOn(4, 5);
    EXPECT_EQ(again.Text1->text(), c.reopened);
    again.OKButton_Click();
    EXPECT_EQ(editor::cellComment(4, 5), c.reopened);
    if (c.reopened == c.typed.left(80)) {
        EXPECT_EQ(first(4, 5) + second(4, 5), c.firstPart + c.secondPart);
    }
}

const QString k64 = repeat("abcdefgh", 64);
const QString k63 = repeat("abcdefgh", 63);

INSTANTIATE_TEST_SUITE_P(
    Table, CommentTexts,
    ::testing::Values(
        CommentCase{"seventy", k64 + QStringLiteral("ZYXWVU"), false, k64, QStringLiteral("ZYXWVU          "),
                    k64 + QStringLiteral("ZYXWVU")},
        CommentCase{"eighty", k64 + repeat("0123", 16), false, k64, repeat("0123", 16), k64 + repeat("0123", 16)},
        CommentCase{"pasted_hundred", repeat("0123456789", 100), true, repeat("0123456789", 64),
                    repeat("0123456789", 80).mid(64), repeat("0123456789", 80)},
        // A blank as the 64th character stays between the two words.
        CommentCase{"blank_at_64", k63 + QStringLiteral(" pump"), false, k63 + QLatin1Char(' '),
                    QStringLiteral("pump            "), k63 + QStringLiteral(" pump")},
        CommentCase{"leading_blanks", QStringLiteral("   pump"), false, QStringLiteral("   pump").leftJustified(64),
                    QString(16, QLatin1Char(' ')), QStringLiteral("pump")},
        CommentCase{"empty", QString(), false, QString(64, QLatin1Char(' ')), QString(16, QLatin1Char(' ')), QString()}),
    [](const ::testing::TestParamInfo<CommentCase>& info) { return std::string(info.param.name); });

TEST_F(CommentDialogTest, OkWithoutAChangeStillSnapshotsRedrawsAndMarksTheSheet)
{
    // Written behind the window's back: only a redraw shows it.
    putComment(3, 5, QStringLiteral("level switch"));
    FormSheet& sheet = *FormSheet::instance();
    ASSERT_NE(sheet.CasellaText(3 * 18 + 5).caption(), QStringLiteral("level switch"));
    FormDescrizione& dialog = openOn(3, 5);
    dialog.OKButton_Click();
    EXPECT_EQ(sheet.CasellaText(3 * 18 + 5).caption(), QStringLiteral("level switch"));
    EXPECT_EQ(first(3, 5).trimmed(), QStringLiteral("level switch"));
    EXPECT_EQ(sheet.WriteIndex(), 1);
    EXPECT_TRUE(core::project().SheetModified);
    EXPECT_TRUE(logged("status Comment saved"));
    EXPECT_TRUE(logged("tree"));

    // The snapshot undoes the comment of the page.
    putComment(3, 5, QStringLiteral("changed"));
    sheet.UnFa();
    EXPECT_EQ(first(3, 5).trimmed(), QStringLiteral("level switch"));
}

TEST_F(CommentDialogTest, CancelCloseBoxAndEscapeChangeNothing)
{
    putComment(2, 1, QStringLiteral("kept"));
    core::sheet().TestoFunzioneLogicaEnumero_RC(2, 1) = QStringLiteral("second part");
    const auto unchanged = [&](const char* how) {
        EXPECT_EQ(first(2, 1).trimmed(), QStringLiteral("kept")) << how;
        EXPECT_EQ(second(2, 1).trimmed(), QStringLiteral("second part")) << how;
        EXPECT_TRUE(FormSheet::instance()->EmptyBuffer()) << how;
        EXPECT_FALSE(core::project().SheetModified) << how;
        EXPECT_EQ(log, Log{}) << how;
        EXPECT_TRUE(status.panels.empty() || status.panels[1].isEmpty()) << how;
    };

    FormDescrizione& dialog = openOn(2, 1);
    dialog.Text1->setText(QStringLiteral("thrown away"));
    dialog.CancelButton_Click();
    EXPECT_FALSE(FormDescrizione::IsLoaded());
    unchanged("cancel");

    FormDescrizione& boxed = openOn(2, 1);
    boxed.show();
    boxed.Text1->setText(QStringLiteral("thrown away"));
    QTest::keyClick(boxed.Text1, Qt::Key_Escape);
    EXPECT_TRUE(FormDescrizione::IsLoaded()) << "no button answers Escape";
    boxed.close();
    EXPECT_FALSE(FormDescrizione::IsLoaded());
    unchanged("close box");
}

TEST_F(CommentDialogTest, EnterPressesOk)
{
    FormDescrizione& dialog = openOn(6, 9);
    dialog.show();
    QTest::keyClicks(dialog.Text1, QStringLiteral("typed"));
    QTest::keyClick(dialog.Text1, Qt::Key_Return);
    EXPECT_FALSE(FormDescrizione::IsLoaded());
    EXPECT_EQ(first(6, 9).trimmed(), QStringLiteral("typed"));
}

TEST_F(CommentDialogTest, TheSheetOpensItModallyOnItsCell)
{
    core::sheetView().SelRow = 7;
    core::sheetView().SelCol = 3;
    putComment(7, 3, QStringLiteral("before"));
    bool wasModal = false;
    forms::setModalHookForTests([&](QWidget& form) {
        auto* dialog = qobject_cast<FormDescrizione*>(&form);
        ASSERT_NE(dialog, nullptr);
        wasModal = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Cell comment"));
        EXPECT_EQ(dialog->CancelButton->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(dialog->Text1->text(), QStringLiteral("before"));
        dialog->Text1->setText(QStringLiteral("after"));
        dialog->OKButton->click();
    });
    FormSheet::instance()->showCommentDialog(false);
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(FormDescrizione::IsLoaded());
    EXPECT_EQ(first(7, 3).trimmed(), QStringLiteral("after"));
}

// The area title of a separator row, edited while the user goes on in the sheet: OK writes the
// title, not the cell the cursor moved to, and undo brings the title back from another page.
TEST_F(CommentDialogTest, TheModelessDialogWritesTheCellItWasOpenedOn)
{
    putSeparator(20, QStringLiteral("(Main) pumps"));
    FormSheet& sheet = *FormSheet::instance();
    sheet.PageScrol->setValue(15);
    sheet.SelezionaCasella_Click(5 * 18 + 0);
    core::sheetView().SelCol = 0;
    ASSERT_EQ(core::sheetView().SelRow, 20);
    sheet.showCommentDialog(true);
    ASSERT_TRUE(FormDescrizione::IsLoaded());
    FormDescrizione& dialog = *FormDescrizione::instance();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(dialog.Text1->text(), QStringLiteral("(Main) pumps"));

    // The user scrolls on and selects another row.
    sheet.PageScrol->setValue(100);
    sheet.SelezionaCasella_Click(2 * 18 + 4);
    dialog.Text1->setText(QStringLiteral("(Main) pumps and valves"));
    dialog.OKButton_Click();
    EXPECT_EQ(first(20, 0).trimmed(), QStringLiteral("(Main) pumps and valves"));
    EXPECT_EQ(first(102, 0).trimmed(), QString());
    EXPECT_EQ(core::sheet().IndiceBitMapCella_RC(20, 0), core::SEPA);

    sheet.UnFa();
    EXPECT_EQ(first(20, 0).trimmed(), QStringLiteral("(Main) pumps"));
}

// A double click on an empty cell while the modeless dialog is open on the area title: the new
// dialog is the empty cell's, and the title stays as it was.
TEST_F(CommentDialogTest, OpeningOnAnotherCellClosesTheOpenDialogUnchanged)
{
    putSeparator(20, QStringLiteral("(Main) pumps"));
    putComment(25, 3, QStringLiteral("valve"));
    core::sheetView().SelRow = 20;
    core::sheetView().SelCol = 0;
    FormSheet& sheet = *FormSheet::instance();
    sheet.showCommentDialog(true);
    FormDescrizione::instance()->Text1->setText(QStringLiteral("left unconfirmed"));

    core::sheetView().SelRow = 25;
    core::sheetView().SelCol = 3;
    QString shown;
    forms::setModalHookForTests([&](QWidget& form) {
        auto* dialog = qobject_cast<FormDescrizione*>(&form);
        ASSERT_NE(dialog, nullptr);
        shown = dialog->Text1->text();
        dialog->Text1->setText(QStringLiteral("valve V2"));
        dialog->OKButton_Click();
    });
    sheet.showCommentDialog(false);
    EXPECT_EQ(shown, QStringLiteral("valve"));
    EXPECT_EQ(first(25, 3).trimmed(), QStringLiteral("valve V2"));
    EXPECT_EQ(first(20, 0).trimmed(), QStringLiteral("(Main) pumps"));
    EXPECT_FALSE(FormDescrizione::IsLoaded());
}

TEST_F(CommentDialogTest, Screenshot)
{
    putComment(4, 1, QStringLiteral("Start button of the feed pump P1, on the front panel of the main"));
    core::sheet().TestoFunzioneLogicaEnumero_RC(4, 1) = QStringLiteral(" control cabinet");
    FormDescrizione& dialog = openOn(4, 1);
    dialog.show();
    EXPECT_EQ(dialog.Text1->text().size(), 80);
    ASSERT_TRUE(testsupport::saveScreenshot(dialog.grab().toImage(), "comment-dialog.png"));
}

// A character the stored comment cannot hold is refused as it is typed: what the dialog shows
// is what the cell keeps and what the next opening shows.
TEST_F(CommentDialogTest, TakesOnlyWhatTheCellCanStore)
{
    FormDescrizione& dialog = openOn(4, 1);
    dialog.show();
    dialog.Text1->setFocus();
    testsupport::typeCharacters(dialog.Text1, QStringLiteral("R1 10k") + QChar(0x03A9) + QStringLiteral(" – 5 €"));
    EXPECT_EQ(dialog.Text1->text(), QStringLiteral("R1 10k – 5 €"));
    dialog.OKButton_Click();
    EXPECT_EQ(vb::fromCp1252(vb::toCp1252(first(4, 1))).trimmed(), QStringLiteral("R1 10k – 5 €"));
    EXPECT_EQ(openOn(4, 1).Text1->text(), QStringLiteral("R1 10k – 5 €"));
    FormDescrizione::Unload();
}

TEST_F(CommentDialogTest, EveryTextFitsInEachLanguage)
{
    for (int16_t language = 0; language < 4; ++language) {
        SCOPED_TRACE(language);
        core::settings().LanguageIndex = language;
        FormDescrizione& dialog = openOn(4, 1);
        dialog.show();
        EXPECT_EQ(testsupport::clipped(dialog), "");
        const std::string file = "comment-dialog-" + std::to_string(language) + ".png";
        EXPECT_TRUE(testsupport::saveScreenshot(dialog.grab().toImage(), file.c_str()));
        FormDescrizione::Unload();
    }
}

} // namespace
} // namespace editortest
