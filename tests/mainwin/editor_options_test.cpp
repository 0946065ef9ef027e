// The editor options of the tools menu: the sheet background with its light and dark picture
// sets, the four text colours and the cell font, each shown at once on the sheet.
#include "fixture.h"

#include "render/sheetgrid.h"
#include "tests/support/pageshots.h"
#include "tests/support/qstringprint.h"
#include "tests/support/sheetgrid.h"

#include <QAction>

namespace mainwintest {
namespace {

using testsupport::putCell;
using testsupport::putComment;
using testsupport::putRow;
using testsupport::putSeparator;

// Packs a colour as the settings hold it: red in the low byte, then green, then blue; for example,
// rgb(255, 45, 0) = 255 + 45 × 256 = 11775 (0x2DFF).
constexpr int32_t rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// A separator, a bookmark, a rung with a comment and a coil: one label of every colour.
void drawLabels()
{
    // Cell indices in these tests are row × 18 + column, so row 2 column 1 is index 37.
    putSeparator(0, QStringLiteral("Pumps"));
    putComment(1, 0, QStringLiteral("Start here"));
    putRow(2, QStringLiteral("VCC NA:I1 WIRE"));
    putComment(2, 3, QStringLiteral("pump on"));
    // Wires fill columns 4 to 16, so the coil at column 17 closes the rung at the page's last
    // column.
    for (int c = 4; c < 17; ++c)
        putCell(2, c, QStringLiteral("WIRE"));
    putCell(2, 17, QStringLiteral("BOB:Q1"));
}

class EditorOptions : public ProgramFolder {
protected:
    void SetUp() override
    {
        ProgramFolder::SetUp();
        main = &loadMainWindow();
        sheet = &FormSheet::Load();
    }
    // The colour of the middle of a cell of the page as drawn.
    QColor cellColour(int index) const
    {
        // The colour is taken at half the picture's width and 2 pixels from its top.
        const QImage& image = sheet->Casella(index).picture().image;
        return image.pixelColor(image.width() / 2, 2);
    }

    MDIFormMain* main = nullptr;
    FormSheet* sheet = nullptr;
};

// One background case: the colour the dialog returns, the value the settings must store, and
// whether the sheet must switch to its dark picture set.
struct BackCase {
    const char* name;
    QColor chosen;
    int32_t stored;
    bool dark;
};

class Background : public EditorOptions, public ::testing::WithParamInterface<BackCase> {};

TEST_P(Background, IsStoredAndDrawnWithTheBlankCellInTheListOfItsBrightness)
{
    const BackCase& c = GetParam();
    // The cursor on a contact, not on a blank cell like the page's last.
    drawLabels();
    // Index 37 is row 2 column 1, the NA:I1 contact drawn by drawLabels.
    core::sheetView().CurCellIndex = 2 * 18 + 1;
    scripted->answerColor(c.chosen);

    main->MenuItem(QStringLiteral("MenuBackColor"))->trigger();

    EXPECT_EQ(core::settings().SheetBackColor, c.stored);
    EXPECT_EQ(sheet->BackColor, c.stored);
    // ChiaroScuro true marks a light sheet, so it must be the opposite of dark.
    EXPECT_EQ(sheet->ChiaroScuro, !c.dark);
    // NEW_BLANK must sit in exactly one list: ImageListNeg on a dark background,
    // ImageListSheetWhite on a light one, with its first pixel in the background colour.
    const imagelist::ImageList& kept = c.dark ? sheet->ImageListNeg : sheet->ImageListSheetWhite;
    const imagelist::ImageList& other = c.dark ? sheet->ImageListSheetWhite : sheet->ImageListNeg;
    ASSERT_TRUE(kept.Contains(QStringLiteral("NEW_BLANK")));
    EXPECT_FALSE(other.Contains(QStringLiteral("NEW_BLANK")));
    EXPECT_EQ(kept.Item(QStringLiteral("NEW_BLANK")).image.pixelColor(0, 0), render::colorOf(c.stored));
    // The page is drawn anew on the new background.
    EXPECT_EQ(cellColour(10 * 18 + 5), render::colorOf(c.stored));
    if (c.dark) {
        EXPECT_EQ(sheet->MemPicture, sheet->Casella(core::sheetView().CurCellIndex).picture());
    }
}

// Black is stored as rgb(1, 1, 1), not 0. (255, 45, 0) averages 300/3 = 100 and counts as dark;
// (255, 47, 0) averages 302/3, about 100.7, and counts as light, so the average is not truncated
// before the split.
INSTANTIATE_TEST_SUITE_P(Cases, Background,
                         ::testing::Values(BackCase{"BlackIsKeptAsOneOneOne", QColor(0, 0, 0), rgb(1, 1, 1), true},
                                           BackCase{"AnAverageOf100IsDark", QColor(255, 45, 0), rgb(255, 45, 0), true},
                                           BackCase{"AnAverageOf101IsLight", QColor(255, 47, 0), rgb(255, 47, 0), false},
                                           BackCase{"Yellow", QColor(255, 255, 0), rgb(255, 255, 0), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorOptions, BackFromDarkToLightTheBlankCellMovesBack)
{
    // The answers are used in click order: dark navy first, then white, which moves NEW_BLANK back
    // to the light list.
    scripted->answerColor(QColor(0, 0, 64));
    scripted->answerColor(QColor(Qt::white));
    main->MenuBackColor_Click();
    main->MenuBackColor_Click();
    EXPECT_TRUE(sheet->ChiaroScuro);
    EXPECT_TRUE(sheet->ImageListSheetWhite.Contains(QStringLiteral("NEW_BLANK")));
    EXPECT_FALSE(sheet->ImageListNeg.Contains(QStringLiteral("NEW_BLANK")));
    EXPECT_EQ(cellColour(10 * 18 + 5), QColor(Qt::white));
}

// The five colour commands with the setting each changes.
struct ColourCommand {
    const char* item;
    // A pointer to member lets one loop read the matching field from the live settings or from a
    // copy.
    int32_t core::Settings::*field;
    int label; // the cell whose label shows the colour; -1: none
};

// The label cells are those drawLabels fills: row 2 column 1 the contact, row 2 column 3 the
// comment, cell 0 the separator, row 1 column 0 the bookmark.
const ColourCommand kColourCommands[] = {
    {"MenuBackColor", &core::Settings::SheetBackColor, -1},
    {"MenuColoreFunzioni", &core::Settings::FunctionColor, 2 * 18 + 1},
    {"MenuColoreDescrizioni", &core::Settings::DescriptionColor, 2 * 18 + 3},
    {"MenuColoreArea", &core::Settings::AreaTitleColor, 0},
    {"MenuColoreBookmark", &core::Settings::BookmarkColor, 1 * 18},
};

TEST_F(EditorOptions, EachTextColourIsStoredAsChosenBlackIncludedAndShownAtOnce)
{
    drawLabels();
    main->redrawPage();
    for (const ColourCommand& c : kColourCommands) {
        // The background has no label and is covered by the Background cases.
        if (c.label < 0)
            continue;
        SCOPED_TRACE(c.item);
        // Taken before this command, so that afterwards only its own field may differ.
        const core::Settings before = core::settings();
        // Black comes second: unlike the background, a text colour stores black as 0.
        for (const QColor& colour : {QColor(12, 200, 7), QColor(0, 0, 0)}) {
            scripted->answerColor(colour);
            main->MenuItem(QString::fromLatin1(c.item))->trigger();
            const int32_t want = rgb(colour.red(), colour.green(), colour.blue());
            EXPECT_EQ(core::settings().*c.field, want);
            EXPECT_EQ(sheet->CasellaText(c.label).foreColor(), want);
        }
        // The other colours stay.
        for (const ColourCommand& o : kColourCommands) {
            if (o.field != c.field) {
                EXPECT_EQ(core::settings().*o.field, before.*o.field) << o.item;
            }
        }
    }
}

TEST_F(EditorOptions, CancelChangesNoColour)
{
    // A green area colour is chosen first, so #008000 becomes the last choice that the check at
    // the end expects.
    scripted->answerColor(QColor(0, 128, 0));
    main->MenuColoreArea_Click();
    const core::Settings before = core::settings();
    for (const ColourCommand& c : kColourCommands) {
        // An empty answer is a Cancel of the colour dialog.
        scripted->answerColor(std::nullopt);
        main->MenuItem(QString::fromLatin1(c.item))->trigger();
        for (const ColourCommand& o : kColourCommands)
            EXPECT_EQ(core::settings().*o.field, before.*o.field) << c.item << " changed " << o.item;
    }
    EXPECT_TRUE(sheet->ChiaroScuro);
    // Cancel leaves the dialog on the colour chosen before.
    scripted->answerColor(std::nullopt);
    main->MenuBackColor_Click();
    // A colour call's prompt is the colour the dialog starts on, as #rrggbb.
    EXPECT_EQ(scripted->calls().back().prompt, QStringLiteral("#008000"));
}

TEST_F(EditorOptions, EveryColourDialogStartsOnTheColourLastChosenInAnyOfThem)
{
    // Blue is set so the check can show that the dialogs ignore the current setting.
    core::settings().FunctionColor = rgb(0, 0, 255);
    scripted->answerColor(QColor(255, 0, 0));
    scripted->answerColor(QColor(0, 0, 0));
    scripted->answerColor(QColor(10, 20, 30));
    main->MenuColoreFunzioni_Click();
    main->MenuBackColor_Click();
    main->MenuColoreBookmark_Click();
    // Black, then the red chosen by the first dialog, then the black chosen by the second.
    QStringList initial;
    for (const auto& call : scripted->calls())
        initial << call.prompt;
    // Never the current setting: black at first, then the last choice.
    EXPECT_EQ(initial, (QStringList{QStringLiteral("#000000"), QStringLiteral("#ff0000"), QStringLiteral("#000000")}));
}

struct FontCase {
    const char* name;
    double size;
    int16_t stored;
};

class CellFont : public EditorOptions, public ::testing::WithParamInterface<FontCase> {};

TEST_P(CellFont, IsStoredInWholePointsAndShownWithTheStoredFontButtonPressed)
{
    const FontCase& c = GetParam();
    drawLabels();
    // Unpressed first, so the check afterwards shows that the command presses F14.
    sheet->ToolbarButton(QStringLiteral("F14"))->setChecked(false);
    // The flags true, true, true, false match the expectations: bold, italic and strike on,
    // underline off.
    scripted->answerFont(dialogs::FontChoice{QStringLiteral("DejaVu Serif"), c.size, true, true, true, false});

    main->MenuItem(QStringLiteral("MenuTextForm"))->trigger();

    const core::Settings& s = core::settings();
    EXPECT_EQ(s.CellFontName, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(s.CellFontSize, c.stored);
    EXPECT_TRUE(s.CellFontBold);
    EXPECT_TRUE(s.CellFontItalic);
    EXPECT_TRUE(s.CellFontStrike);
    EXPECT_FALSE(s.CellFontUnderline);
    EXPECT_TRUE(sheet->ToolbarButton(QStringLiteral("F14"))->isChecked());
    const render::GridLabel& label = sheet->CasellaText(2 * 18 + 1);
    EXPECT_TRUE(label.isVisible());
    EXPECT_EQ(label.font().pointSize(), c.stored);
    EXPECT_TRUE(label.font().bold());
    EXPECT_TRUE(label.font().italic());
    // The dialog did not start on the current font.
    EXPECT_EQ(scripted->calls()[0].prompt, QString());
}

// 8.5 gives 8 and 9.5 gives 10: a size halfway between whole points goes to the even one.
INSTANTIATE_TEST_SUITE_P(Cases, CellFont,
                         ::testing::Values(FontCase{"EightAndAHalfGivesEight", 8.5, 8},
                                           FontCase{"NineAndAHalfGivesTen", 9.5, 10}, FontCase{"Twelve", 12, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorOptions, CancelKeepsTheFontAndTheNextDialogStartsOnTheLastChoice)
{
    scripted->answerFont(dialogs::FontChoice{QStringLiteral("DejaVu Sans"), 10});
    main->MenuTextForm_Click();
    const core::Settings before = core::settings();
    // Unpressed before the cancel, so the check afterwards shows that a cancel does not press it.
    sheet->ToolbarButton(QStringLiteral("F14"))->setChecked(false);
    scripted->answerFont(std::nullopt);
    main->MenuTextForm_Click();
    EXPECT_EQ(core::settings().CellFontName, before.CellFontName);
    EXPECT_EQ(core::settings().CellFontSize, before.CellFontSize);
    EXPECT_FALSE(sheet->ToolbarButton(QStringLiteral("F14"))->isChecked());
    EXPECT_EQ(scripted->calls().back().prompt, QStringLiteral("DejaVu Sans"));
}

TEST_F(EditorOptions, Screenshot)
{
    testsupport::drawPumpStation();
    main->showNormal();
    main->resize(1280, 800);
    core::sheetView().CurCellIndex = 2 * 18 + 1;
    // The three answers are used in click order: background, function colour, font.
    scripted->answerColor(QColor(16, 24, 48));
    scripted->answerColor(QColor(255, 230, 120));
    scripted->answerFont(dialogs::FontChoice{QStringLiteral("DejaVu Sans"), 9, true});
    main->MenuBackColor_Click();
    main->MenuColoreFunzioni_Click();
    main->MenuTextForm_Click();
    QCoreApplication::processEvents();
    const QImage image = main->grab().toImage();
    ASSERT_TRUE(testsupport::saveScreenshot(image, "mainwin-dark-sheet.png"));
    // The sheet shows the dark background and labels in the new colour.
    const QRect sheetArea = sheet->geometry().translated(main->Client->mapTo(main, QPoint(0, 0)));
    // More than a third of the sheet lies within 10 of the dark background, and more than 20
    // pixels lie within 60 of the new label colour.
    EXPECT_GT(testsupport::pixelsNear(image, sheetArea, QColor(16, 24, 48), 10), sheetArea.width() * sheetArea.height() / 3);
    EXPECT_GT(testsupport::pixelsNear(image, sheetArea, QColor(255, 230, 120), 60), 20);
}

} // namespace
} // namespace mainwintest
