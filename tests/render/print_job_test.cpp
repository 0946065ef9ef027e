// The print job end to end on a PDF printer: the document read back with poppler's tools. The
// summary page, the ladder pages and the variable tables with their page numbers; the two-page
// document; Cancel; a page too short for the ladder; a PDF that cannot be written; the table
// pieces of 47 to 49 variables and a piece that opens a new page.
#include "core/model_state.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "core/vartable.h"
#include "platform/dao/dao.h"
#include "platform/forms/form.h"
#include "platform/vb/err.h"
#include "render/formconfigurastampa.h"
#include "render/formstampa.h"
#include "render/print_ui.h"
#include "render/printer.h"
#include "render/printsettings.h"
#include "tests/support/installedtexts.h"
#include "tests/support/pdfpages.h"
#include "tests/support/programtest.h"
#include "tests/support/qstringprint.h"
#include "tests/support/scopedenv.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/sheetgrid.h"
#include "tests/support/statusbar.h"
#include "tests/support/tempdir.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPrinter>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

using testsupport::putCell;
using testsupport::putComment;
using testsupport::putSeparator;

class FakeWindows : public render::PrintUi {
public:
    QString mainWindowCaption() const override { return QStringLiteral("  Ladrix40 - plant.lxp  "); }
    void updateVariableTable() override
    {
        ++updates;
        core::variableWindow().VariabileModificata = false;
    }
    void filterVariableWindow(const QString& key) override
    {
        filtered.append(key);
        if (failWith != 0)
            vb::raise(failWith, QStringLiteral("FakeWindows"));
    }

    int updates = 0;
    int32_t failWith = 0; // an error the filter raises, 0 none
    QStringList filtered;
};

class PrintJob : public testsupport::ProgramTest {
protected:
    void SetUp() override
    {
        db_ = testsupport::openInstalledTexts(1);
        core::Settings& s = core::settings();
        s.CellFontName = QStringLiteral("DejaVu Sans");
        s.CellFontSize = 8;
        s.PlcType = QStringLiteral("KR480");
        core::app().CellSize = 480;
        core::InizializzaMemoriaCelle();
        core::InizializzaFoglioVariabili();
        Modulo_SchedaVar::ResetVarTable();
        core::project().ProjectFile = dir.file(QStringLiteral("plant.lxp"));
        core::project().BuildState = core::NotBuilt;
        core::model().ProtocolSer = {QStringLiteral("MODBUS"), QStringLiteral("ASCII"), QStringLiteral("NONE")};
        render::setPageUi(&status);
        render::setPrintUi(&windows);
        QPrinter& printer = render::programPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        forms::setModalHookForTests([this](QWidget& w) {
            if (auto* d = qobject_cast<FormConfiguraStampa*>(&w))
                answer(*d);
        });
    }
    // The windows and the texts go before the catalogue they read.
    void TearDown() override { testsupport::resetProgram(); }

    void print()
    {
        FormStampa::Load();
        FormStampa::Unload();
    }
    QString pdf() const { return dir.file(QStringLiteral("plant.pdf")); }

    // Three sections with comments, and the variable table with names.
    static void drawPlant()
    {
        putSeparator(0, QStringLiteral("Main program"));
        putCell(2, 1, QStringLiteral("NA:I1"));
        putCell(2, 17, QStringLiteral("BOB:Q1"));
        putComment(2, 1, QStringLiteral("Start button"));
        putSeparator(10, QStringLiteral("Pumps"));
        putCell(12, 1, QStringLiteral("NA:I2"));
        putCell(12, 17, QStringLiteral("BOB:Q2"));
        putComment(12, 17, QStringLiteral("Pump motor"));
        putSeparator(20, QStringLiteral("Alarms"));
        putCell(22, 1, QStringLiteral("NA:M5"));
        putCell(22, 17, QStringLiteral("BOB:Q3"));
        auto& table = Modulo_SchedaVar::VarTable();
        table.push_back(Modulo_SchedaVar::NewVarEntry(QStringLiteral("StartButton"), QStringLiteral("I1"), QStringLiteral("Green push button"), 1, 19));
        table.push_back(Modulo_SchedaVar::NewVarEntry(QStringLiteral("PumpMotor"), QStringLiteral("Q2"), QStringLiteral("Main pump contactor"), 2, 198));
        table.push_back(Modulo_SchedaVar::NewVarEntry(QStringLiteral("Lamp"), QStringLiteral("Q1"), QString(), 1, 36));
    }

    // n inputs I1 .. In, named In_k.
    static void inputs(int n)
    {
        for (int k = 1; k <= n; ++k)
            Modulo_SchedaVar::VarTable().push_back(Modulo_SchedaVar::NewVarEntry(
                QStringLiteral("In_%1").arg(k), QStringLiteral("I%1").arg(k), QString(), k, k));
    }

    // OK after ticking the ladder and compressed boxes and exactly the tables given by index.
    void choose(bool ladder, bool compressed, std::vector<int> tables)
    {
        answer = [=](FormConfiguraStampa& d) {
            d.chkConfig(6)->setChecked(ladder);
            d.chkConfig(1)->setChecked(compressed);
            for (int i = 0; i < render::PrintTableCount; ++i)
                d.chkTabelleVarGlob[size_t(i)]->setChecked(std::find(tables.begin(), tables.end(), i) != tables.end());
            d.CmdOK_Click();
        };
    }

    std::function<void(FormConfiguraStampa&)> answer = [](FormConfiguraStampa& d) { d.CmdOK_Click(); };
    testsupport::TempDir dir;
    testsupport::ScopedEnv root{"LADRIX40_ROOT", dir.path()};
    dialogs::ScopedScriptedDialogs boxes;
    testsupport::StatusBar status;
    FakeWindows windows;

private:
    std::unique_ptr<dao::Database> db_;
};

// Every page: the title, the date and its own number, in order from 1.
void expectHeaders(const QStringList& pages)
{
    const QString date = QLocale::system().toString(QDate::currentDate(), QLocale::LongFormat).simplified();
    for (int i = 0; i < pages.size(); ++i) {
        const QString page = pages[i].simplified();
        EXPECT_TRUE(page.startsWith(QStringLiteral("Ladrix40 - plant.lxp"))) << "page " << i + 1 << ": " << page.left(80).toStdString();
        EXPECT_TRUE(page.contains(date)) << "page " << i + 1;
        EXPECT_TRUE(page.contains(QStringLiteral("pagina %1").arg(i + 1))) << "page " << i + 1;
        EXPECT_FALSE(page.contains(QStringLiteral("pagina %1").arg(i + 2))) << "page " << i + 1;
    }
}

TEST_F(PrintJob, PrintsSummaryLadderAndTablesInOneDocument)
{
    drawPlant();
    choose(true, false, {0, 1, 2});
    print();

    ASSERT_TRUE(QFile::exists(pdf())) << "beside the project";
    EXPECT_EQ(status.panels[1], Variabili_A::LangText(979) + QLatin1Char(' ') + QDir::toNativeSeparators(pdf()));
    EXPECT_TRUE(boxes->calls().empty());
    const QStringList pages = testsupport::pdfPageTexts(pdf());
    // The summary, one page per section, the tables.
    ASSERT_EQ(testsupport::pdfPageCount(pdf()), 5);
    ASSERT_EQ(pages.size(), 5);
    expectHeaders(pages);

    const QString summary = pages[0].simplified();
    EXPECT_TRUE(summary.contains(QStringLiteral("PLC type KR480")));
    const qsizetype ser1 = summary.indexOf(QStringLiteral("SER1 protocol MODBUS"));
    const qsizetype ser3 = summary.indexOf(QStringLiteral("SER3 protocol NONE"));
    const qsizetype ser2 = summary.indexOf(QStringLiteral("SER2 protocol ASCII"));
    EXPECT_TRUE(ser1 > 0 && ser1 < ser3 && ser3 < ser2) << summary.toStdString();
    EXPECT_FALSE(summary.contains(QStringLiteral("Program size"))) << "not built";

    EXPECT_TRUE(pages[1].contains(QStringLiteral("Main program")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("I1")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Start button")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("Pumps")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Pumps")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Pump motor")));
    EXPECT_TRUE(pages[3].contains(QStringLiteral("Alarms")));
    EXPECT_TRUE(pages[3].contains(QStringLiteral("M5")));

    const QString tables = pages[4].simplified();
    const QString title = Variabili_A::LangText(672) + QStringLiteral(" :");
    for (const char* key : {"ALL", "I", "Q"})
        EXPECT_TRUE(tables.contains(title + QLatin1Char(' ') + QLatin1String(key))) << key;
    EXPECT_LT(tables.indexOf(title + QStringLiteral(" ALL")), tables.indexOf(title + QStringLiteral(" I ")));
    EXPECT_EQ(tables.count(QStringLiteral("Name Address Description")), 3);
    EXPECT_TRUE(tables.contains(QStringLiteral("StartButton I1 Green push button")));
    EXPECT_TRUE(tables.contains(QStringLiteral("PumpMotor Q2 Main pump contactor")));
    EXPECT_EQ(windows.filtered, (QStringList{QStringLiteral("ALL"), QStringLiteral("I"), QStringLiteral("Q")}))
        << "the variable window is left filtered on the last table";
    EXPECT_TRUE(testsupport::savePdfPageShots(pdf(), QStringLiteral("print-plant")));
}

TEST_F(PrintJob, CompressedPrintingPutsTheSheetOnOnePage)
{
    drawPlant();
    print();
    const QStringList pages = testsupport::pdfPageTexts(pdf());
    ASSERT_EQ(pages.size(), 3);
    expectHeaders(pages);
    for (const char* text : {"Main program", "Start button", "Pumps", "Pump motor", "Alarms"})
        EXPECT_TRUE(pages[1].contains(QLatin1String(text))) << text;
    EXPECT_TRUE(pages[2].simplified().contains(QStringLiteral("StartButton I1 Green push button")));
    EXPECT_EQ(windows.filtered, (QStringList{QStringLiteral("I"), QStringLiteral("Q")}));
}

TEST_F(PrintJob, WithoutLadderAndTablesPrintsTwoPages)
{
    drawPlant();
    choose(false, true, {});
    print();
    const QStringList pages = testsupport::pdfPageTexts(pdf());
    ASSERT_EQ(testsupport::pdfPageCount(pdf()), 2);
    expectHeaders(pages);
    // The second page holds only its header.
    EXPECT_EQ(pages[1].simplified(), QStringLiteral("Ladrix40 - plant.lxp pagina 2 ")
                                         + QLocale::system().toString(QDate::currentDate(), QLocale::LongFormat).simplified());
    EXPECT_TRUE(windows.filtered.isEmpty());
}

TEST_F(PrintJob, CancelPrintsNothing)
{
    drawPlant();
    answer = [](FormConfiguraStampa& d) { d.cmdAnnulla_Click(); };
    print();
    EXPECT_FALSE(QFile::exists(pdf()));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << "no file at all";
    EXPECT_TRUE(status.panels.empty());
    EXPECT_TRUE(boxes->calls().empty());
}

// The size line only for a built project whose program image exists.
struct SizeCase {
    const char* name;
    bool built;
    bool image;
    bool line;
};

class SummarySize : public PrintJob, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SummarySize, ShowsTheImageSizeOnlyWhenBuilt)
{
    const SizeCase& c = GetParam();
    core::project().BuildState = c.built ? core::Built : core::NotBuilt;
    if (c.image)
        dir.write(QStringLiteral("Vostek/KR480/ladder.bin"), QByteArray(1234, '\x5A'));
    print();
    const QString summary = testsupport::pdfPageTexts(pdf()).value(0).simplified();
    EXPECT_EQ(summary.contains(QStringLiteral("Program size 1234 byte")), c.line) << summary.toStdString();
    EXPECT_EQ(summary.contains(QStringLiteral("Program size")), c.line);
}

INSTANTIATE_TEST_SUITE_P(Cases, SummarySize,
                         ::testing::Values(SizeCase{"built_with_image", true, true, true},
                                           SizeCase{"image_of_an_earlier_build", false, true, false},
                                           SizeCase{"built_without_image", true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintJob, RebuildsAChangedVariableTableBeforeTheFirstTable)
{
    core::variableWindow().VariabileModificata = true;
    print();
    EXPECT_EQ(windows.updates, 1);
    choose(true, true, {});
    core::variableWindow().VariabileModificata = true;
    print();
    EXPECT_EQ(windows.updates, 1) << "no table, no rebuild";
}

// Pieces of at most 48 variables; an empty piece is one empty row.
TEST(TablePieces, CutsAtFortyEightVariables)
{
    const auto sizes = [](int variables) {
        std::vector<Modulo_SchedaVar::VarRow> rows(size_t(variables), Modulo_SchedaVar::VarRow{});
        std::vector<size_t> out;
        for (const auto& piece : FormStampa::TablePieces(rows))
            out.push_back(piece.size());
        return out;
    };
    EXPECT_EQ(sizes(0), (std::vector<size_t>{0}));
    EXPECT_EQ(sizes(46), (std::vector<size_t>{46}));
    EXPECT_EQ(sizes(47), (std::vector<size_t>{47, 0}));
    EXPECT_EQ(sizes(48), (std::vector<size_t>{48, 0}));
    EXPECT_EQ(sizes(49), (std::vector<size_t>{48, 1}));
    EXPECT_EQ(sizes(97), (std::vector<size_t>{48, 48, 1}));
}

// On A4 a piece of 48 variables fills a page: the 49th variable's piece opens the next page,
// under its own title line, and the numbers run on.
TEST_F(PrintJob, APieceThatDoesNotFitOpensTheNextPage)
{
    inputs(49);
    choose(false, true, {1, 2});
    print();
    const QStringList pages = testsupport::pdfPageTexts(pdf());
    ASSERT_EQ(pages.size(), 3);
    expectHeaders(pages);
    const QString title = Variabili_A::LangText(672) + QStringLiteral(" :");
    const QString first = pages[1].simplified();
    const QString second = pages[2].simplified();
    EXPECT_EQ(first.count(title + QStringLiteral(" I ")), 1);
    EXPECT_TRUE(first.contains(QStringLiteral("In_48 I48")));
    EXPECT_FALSE(first.contains(QStringLiteral("In_49")));
    EXPECT_TRUE(second.contains(title + QStringLiteral(" I Name Address Description In_49 I49")));
    // The outputs' table, without variables, follows on the same page.
    EXPECT_TRUE(second.contains(title + QStringLiteral(" Q Name Address Description")));
    EXPECT_TRUE(testsupport::savePdfPageShots(pdf(), QStringLiteral("print-tables")));
}

// 47 variables: a second piece of the heading and one empty row, which no longer fits on A4.
TEST_F(PrintJob, FortySevenVariablesLeaveAnEmptyPieceForTheNextPage)
{
    inputs(47);
    choose(false, true, {1});
    print();
    const QStringList pages = testsupport::pdfPageTexts(pdf());
    ASSERT_EQ(pages.size(), 3);
    expectHeaders(pages);
    const QString title = Variabili_A::LangText(672) + QStringLiteral(" :");
    EXPECT_TRUE(pages[1].simplified().contains(QStringLiteral("In_47 I47")));
    const QString last = pages[2].simplified();
    EXPECT_TRUE(last.contains(title + QStringLiteral(" I Name Address Description")));
    EXPECT_FALSE(last.contains(QStringLiteral("In_")));
}

TEST_F(PrintJob, RefusesAPageTooShortForTwoLadderRows)
{
    drawPlant();
    // 1.5 inches: 2160 twips less 400 leave room for one row of 480 under the header's 1200.
    render::programPrinter().setPageSize(QPageSize(QSizeF(300, 108), QPageSize::Point));
    print();
    EXPECT_FALSE(QFile::exists(pdf()));
    ASSERT_EQ(boxes->unexpected().size(), 1u);
    EXPECT_EQ(boxes->unexpected()[0].prompt, Variabili_A::LangText(978));
}

TEST_F(PrintJob, APdfThatCannotBeWrittenStopsTheJobAndLeavesNoFile)
{
    drawPlant();
    core::project().ProjectFile = dir.file(QStringLiteral("gone/plant.lxp"));
    print();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    ASSERT_EQ(boxes->unexpected().size(), 1u);
    EXPECT_EQ(boxes->unexpected()[0].prompt, Variabili_A::LangText(326) + QStringLiteral(" 75"));
    EXPECT_TRUE(status.panels.empty());
}

// An error stops the job where it happens: the printer's with text 325, any other with text
// 326 and its number; the PDF kept aside is dropped.
class JobError : public PrintJob, public ::testing::WithParamInterface<std::pair<int32_t, int16_t>> {};

TEST_P(JobError, StopsTheJobWithItsMessage)
{
    const auto [number, text] = GetParam();
    drawPlant();
    windows.failWith = number;
    print();
    EXPECT_EQ(windows.filtered, QStringList{QStringLiteral("I")}) << "nothing after the error";
    EXPECT_FALSE(QFile::exists(pdf()));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    ASSERT_EQ(boxes->unexpected().size(), 1u);
    const QString expected = number == render::ErrPrinter ? Variabili_A::LangText(text)
                                                          : Variabili_A::LangText(text) + QStringLiteral(" %1").arg(number);
    EXPECT_EQ(boxes->unexpected()[0].prompt, expected);
}

INSTANTIATE_TEST_SUITE_P(Errors, JobError, ::testing::Values(std::make_pair(482, int16_t(325)), std::make_pair(6, int16_t(326))),
                         [](const auto& info) { return "error_" + std::to_string(info.param.first); });

// A PDF file named in the printer dialog is where this and later jobs go.
TEST_F(PrintJob, PrintsToThePdfFileChosenInThePrinterDialog)
{
    const QString chosen = dir.file(QStringLiteral("chosen.pdf"));
    boxes->answerPrinter(true);
    answer = [&chosen](FormConfiguraStampa& d) {
        render::programPrinter().setOutputFileName(chosen); // what the dialog's file entry leaves
        d.cmdConfigStampante_Click();
        d.CmdOK_Click();
    };
    print();
    EXPECT_TRUE(QFile::exists(chosen));
    QFile::remove(chosen);
    answer = [](FormConfiguraStampa& d) { d.CmdOK_Click(); };
    print();
    EXPECT_TRUE(QFile::exists(chosen));
    EXPECT_FALSE(QFile::exists(pdf()));
}

TEST_F(PrintJob, AnUntitledProjectPrintsToLadrixPdfInTheLastProjectFolder)
{
    core::project().ProjectUntitled = true;
    core::project().ProjectFile = QStringLiteral("c:\\Ladrix40\\*.lxp");
    dir.write(QStringLiteral("jobs/.keep"), QByteArray());
    core::settings().LastProjectPath = dir.file(QStringLiteral("jobs/old.lxp")) + QString(20, QLatin1Char(' '));
    print();
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("jobs/Ladrix.pdf"))));
}

} // namespace
