// The print job end to end on a PDF printer: the document read back with poppler's tools. The
// summary page, the ladder pages and the variable tables with their page numbers; the two-page
// document; Cancel; a page too short for the ladder; a PDF that cannot be written; the table
// pieces of 47 to 49 variables and a piece that opens a new page; areas whose rungs start right
// under their titles; a long sheet on the largest paper; tables on short pages; the ladder and
// the tables on papers narrower than they are, and papers too narrow to print on legibly; a long
// project path in the page header.
#include "core/build_inputs.h"
#include "core/model_state.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "core/vartable.h"
#include "platform/dao/dao.h"
#include "platform/forms/form.h"
#include "platform/shell/paths.h"
#include "platform/vb/cp1252.h"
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
#include "tests/support/sizelimit.h"
#include "tests/support/statusbar.h"
#include "tests/support/tallfont.h"
#include "tests/support/tempdir.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>

#ifdef __linux__
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

using testsupport::putCell;
using testsupport::putComment;
using testsupport::putSeparator;

class FakeWindows : public render::PrintUi {
public:
    QString mainWindowCaption() const override { return caption; }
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

    QString caption = QStringLiteral("  Ladrix40 - plant.lxp  ");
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
        // The log goes beside the program: here a folder of its own.
        QDir().mkpath(dir.file(QStringLiteral("bin")));
        shell::setExeDirForTests(dir.file(QStringLiteral("bin")));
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
    QString log() const { return vb::fromCp1252(dir.read(QStringLiteral("bin/LogErr.txt"))); }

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

// The words of a PDF with their boxes, as pdftotext -bbox places them: points from the top left
// corner of their page.
struct PdfWord {
    int page;
    QString text;
    QRectF box;
};
struct PdfLayout {
    std::vector<QSizeF> pages;
    std::vector<PdfWord> words;
};

PdfLayout pdfLayout(const QString& path)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    tool.waitForFinished(60000);
    const QString html = QString::fromUtf8(tool.readAllStandardOutput());
    static const char* const pattern = R"re(<page width="([\d.]+)" height="([\d.]+)">)re"
                                       R"re(|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re";
    static const QRegularExpression item(QString::fromLatin1(pattern));
    PdfLayout layout;
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength(1) > 0) {
            layout.pages.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
        } else if (!layout.pages.empty()) {
            const QPointF from(m.captured(3).toDouble(), m.captured(4).toDouble());
            const QPointF to(m.captured(5).toDouble(), m.captured(6).toDouble());
            layout.words.push_back({int(layout.pages.size()) - 1, m.captured(7), QRectF(from, to)});
        }
    }
    return layout;
}

// The numbers n of the words "<prefix>n", each with the pages it was printed on.
std::map<int, std::vector<int>> numbered(const PdfLayout& layout, const QString& prefix)
{
    const QRegularExpression word(QStringLiteral("^%1(\\d+)$").arg(prefix));
    std::map<int, std::vector<int>> found;
    for (const PdfWord& w : layout.words)
        if (const QRegularExpressionMatch m = word.match(w.text); m.hasMatch())
            found[m.captured(1).toInt()].push_back(w.page);
    return found;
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
    core::recordBuild(core::currentBuildInputs());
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

// The areas of a new project: a rung right under an area's title is that area's program and
// prints on its page; the areas without rungs are left out.
TEST_F(PrintJob, PrintsTheRungsRightUnderTheAreaTitles)
{
    putSeparator(0, QStringLiteral("(Init)"));
    putCell(1, 1, QStringLiteral("NA:I4"));
    putCell(1, 17, QStringLiteral("BOB:Q4"));
    putSeparator(4, QStringLiteral("(Interrupt1)"));
    putSeparator(8, QStringLiteral("(Interrupt2)"));
    putSeparator(11, QStringLiteral("(Main)"));
    putCell(12, 1, QStringLiteral("NA:I1"));
    putCell(12, 17, QStringLiteral("BOB:Q1"));
    putComment(12, 1, QStringLiteral("Start button"));
    choose(true, false, {1});
    print();

    EXPECT_TRUE(boxes->calls().empty());
    const QStringList pages = testsupport::pdfPageTexts(pdf());
    ASSERT_EQ(pages.size(), 4) << "the summary, (Init), (Main), the tables";
    expectHeaders(pages);
    EXPECT_TRUE(pages[1].contains(QStringLiteral("(Init)")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("I4")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Q4")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("(Main)")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("I1")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Start button")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Q1")));
    EXPECT_FALSE(pages.join(QString()).contains(QStringLiteral("(Interrupt"))) << "empty areas are left out";
}

// On A0 a ladder page holds 137 rows, most of them more than 32767 twips down the page: every
// row of a sheet of 3000 prints once, in order, the last one on the last ladder page.
TEST_F(PrintJob, PrintsALongSheetOnA0)
{
    constexpr int kRows = 3000;
    render::programPrinter().setPageSize(QPageSize(QPageSize::A0));
    core::growSheetRows(int16_t(kRows - core::sheet().SheetRows));
    for (int row = 0; row < kRows; ++row) {
        putCell(row, 1, QStringLiteral("NA:I1"));
        putComment(row, 4, QStringLiteral("row%1").arg(row));
    }
    choose(true, false, {});
    print();

    EXPECT_TRUE(boxes->calls().empty());
    ASSERT_TRUE(QFile::exists(pdf()));
    const PdfLayout layout = pdfLayout(pdf());
    const std::map<int, std::vector<int>> rows = numbered(layout, QStringLiteral("row"));
    ASSERT_EQ(rows.size(), size_t(kRows));
    EXPECT_EQ(rows.begin()->first, 0);
    int previousPage = 1;
    std::map<int, int> perPage;
    for (const auto& [row, onPages] : rows) {
        ASSERT_EQ(onPages.size(), 1u) << "row " << row;
        EXPECT_GE(onPages[0], previousPage) << "row " << row;
        previousPage = onPages[0];
        ++perPage[onPages[0]];
    }
    EXPECT_EQ(rows.at(kRows - 1).at(0), int(layout.pages.size()) - 2) << "the last row on the last ladder page";
    EXPECT_GT(perPage[1], 68) << "the first ladder page is full to its foot";
}

// Pieces of a variable table stay between the header and the footer on every paper, however
// short: every variable of the table is printed, on pages numbered one after the other.
struct PaperCase {
    const char* name;
    QPageSize::PageSizeId size;
    QPageLayout::Orientation orientation;
};

void PrintTo(const PaperCase& c, std::ostream* os)
{
    *os << c.name;
}

class TablePaper : public PrintJob, public ::testing::WithParamInterface<PaperCase> {};

TEST_P(TablePaper, PrintsEveryVariableAboveTheFooter)
{
    constexpr int kVariables = 512;
    QPrinter& printer = render::programPrinter();
    printer.setPageSize(QPageSize(GetParam().size));
    printer.setPageOrientation(GetParam().orientation);
    for (int k = 1; k <= kVariables; ++k)
        Modulo_SchedaVar::VarTable().push_back(Modulo_SchedaVar::NewVarEntry(
            QStringLiteral("Flag_%1").arg(k), QStringLiteral("M%1").arg(k), QString(), k, k));
    choose(false, true, {3});
    print();

    EXPECT_TRUE(boxes->calls().empty());
    expectHeaders(testsupport::pdfPageTexts(pdf()));
    const PdfLayout layout = pdfLayout(pdf());
    ASSERT_FALSE(layout.pages.empty());
    // The lower frame line: 400 and 500 twips above the paper's foot.
    const double footer = layout.pages[0].height() - 900 / 20.0;
    for (const QString& prefix : {QStringLiteral("M"), QStringLiteral("Flag_")}) {
        const std::map<int, std::vector<int>> found = numbered(layout, prefix);
        EXPECT_EQ(found.size(), size_t(kVariables)) << prefix.toStdString();
        for (const auto& [n, onPages] : found) {
            EXPECT_EQ(onPages.size(), 1u) << prefix.toStdString() << n;
        }
    }
    const QRegularExpression variable(QStringLiteral("^(M|Flag_)\\d+$"));
    for (const PdfWord& w : layout.words) {
        if (variable.match(w.text).hasMatch()) {
            EXPECT_LT(w.box.bottom(), footer) << w.text.toStdString() << " on page " << w.page + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Papers, TablePaper,
                         ::testing::Values(PaperCase{"a4_landscape", QPageSize::A4, QPageLayout::Landscape},
                                           PaperCase{"a5_landscape", QPageSize::A5, QPageLayout::Landscape},
                                           PaperCase{"letter_landscape", QPageSize::Letter, QPageLayout::Landscape},
                                           PaperCase{"a4_portrait", QPageSize::A4, QPageLayout::Portrait}),
                         [](const auto& info) { return std::string(info.param.name); });

// Papers narrower than the ladder (442 pt) or a variable table (587.5 pt): the part that is too
// wide is scaled to the printable width, so that every column prints inside the page; a paper
// wide enough prints as it always did.
constexpr double kTwipsPerPoint = 20.0;
// The frame lines end 100 twips from the page's right edge; the lower one stands 900 twips above
// the paper's foot.
constexpr double kFrameEnd = 100 / kTwipsPerPoint;
constexpr double kLowerFrame = 900 / kTwipsPerPoint;
constexpr double kSlack = 0.25; // points: what pdftotext's boxes round away

struct WidthCase {
    const char* name;
    QPageSize::PageSizeId size;
    QPageLayout::Orientation orientation;
    bool fits; // the part prints at its own size, as before
};

void PrintTo(const WidthCase& c, std::ostream* os)
{
    *os << c.name;
}

void usePaper(QPageSize::PageSizeId size, QPageLayout::Orientation orientation)
{
    QPrinter& printer = render::programPrinter();
    printer.setPageSize(QPageSize(size));
    printer.setPageOrientation(orientation);
}

// Every word lies on its page; the words of the page body also within the frame lines' ends and
// above the lower one.
void expectWordsInside(const PdfLayout& layout, const QRegularExpression& body)
{
    for (const PdfWord& w : layout.words) {
        const QSizeF page = layout.pages[size_t(w.page)];
        const std::string where = w.text.toStdString() + " on page " + std::to_string(w.page + 1);
        EXPECT_GE(w.box.left(), 0.0) << where;
        EXPECT_GE(w.box.top(), 0.0) << where;
        EXPECT_LE(w.box.right(), page.width()) << where;
        EXPECT_LE(w.box.bottom(), page.height()) << where;
        if (body.match(w.text).hasMatch()) {
            EXPECT_GE(w.box.left(), kFrameEnd - kSlack) << where;
            EXPECT_LE(w.box.right(), page.width() - kFrameEnd + kSlack) << where;
            EXPECT_LE(w.box.bottom(), page.height() - kLowerFrame + kSlack) << where;
        }
    }
}

// The words "<prefix>n" each printed once, the numbers in page order; by page, their count and
// the pitch between their rows.
struct RowsOnPage {
    int count = 0;
    double firstTop = 0;
    double lastTop = 0;
    double pitch() const { return count > 1 ? (lastTop - firstTop) / (count - 1) : 0; }
};
std::map<int, RowsOnPage> rowsByPage(const PdfLayout& layout, const QString& prefix, int expected)
{
    const std::map<int, std::vector<int>> found = numbered(layout, prefix);
    EXPECT_EQ(found.size(), size_t(expected)) << prefix.toStdString();
    int previousPage = 0;
    for (const auto& [n, onPages] : found) {
        EXPECT_EQ(onPages.size(), 1u) << prefix.toStdString() << n;
        EXPECT_GE(onPages.at(0), previousPage) << prefix.toStdString() << n;
        previousPage = onPages.at(0);
    }
    const QRegularExpression word(QStringLiteral("^%1\\d+$").arg(prefix));
    std::map<int, RowsOnPage> pages;
    for (const PdfWord& w : layout.words) {
        if (!word.match(w.text).hasMatch())
            continue;
        RowsOnPage& p = pages[w.page];
        p.firstTop = p.count == 0 ? w.box.top() : std::min(p.firstTop, w.box.top());
        p.lastTop = p.count == 0 ? w.box.top() : std::max(p.lastTop, w.box.top());
        ++p.count;
    }
    return pages;
}

// The x, in pixels, of the rightmost ink between two heights of a page image; -1 for none.
int rightmostInk(const QImage& image, int top, int bottom)
{
    int right = -1;
    for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y)
        for (int x = image.width() - 1; x > right; --x)
            if (qGray(image.pixel(x, y)) < 200) {
                right = x;
                break;
            }
    return right;
}

class LadderWidth : public PrintJob, public ::testing::WithParamInterface<WidthCase> {};

// A hundred rungs from a contact in column 1 to a coil in column 17, both with comments, printed
// by section: every operand and comment once, inside the page, on pages filled to the footer.
TEST_P(LadderWidth, PrintsEveryColumnInsideThePage)
{
    constexpr int kRungs = 100;
    const WidthCase& c = GetParam();
    usePaper(c.size, c.orientation);
    for (int r = 0; r < kRungs; ++r) {
        putCell(r, 1, QStringLiteral("NA:I%1").arg(r + 1));
        for (int col = 2; col < 17; ++col)
            putCell(r, col, QStringLiteral("WIRE"));
        putCell(r, 17, QStringLiteral("BOB:Q%1").arg(r + 1));
        putComment(r, 1, QStringLiteral("start%1").arg(r + 1));
        putComment(r, 17, QStringLiteral("motor%1").arg(r + 1));
    }
    choose(true, false, {});
    print();

    EXPECT_TRUE(boxes->calls().empty());
    ASSERT_TRUE(QFile::exists(pdf()));
    EXPECT_EQ(status.panels[1], Variabili_A::LangText(979) + QLatin1Char(' ') + QDir::toNativeSeparators(pdf()));
    const PdfLayout layout = pdfLayout(pdf());
    ASSERT_GE(layout.pages.size(), 3u);
    const QSizeF page = layout.pages[0];
    expectHeaders(testsupport::pdfPageTexts(pdf()));
    expectWordsInside(layout, QRegularExpression(QStringLiteral("^(I|Q|start|motor)\\d+$")));
    for (const char* prefix : {"I", "start", "motor"})
        rowsByPage(layout, QLatin1String(prefix), kRungs);
    const std::map<int, RowsOnPage> pages = rowsByPage(layout, QStringLiteral("Q"), kRungs);
    ASSERT_EQ(pages.size(), layout.pages.size() - 2) << "the ladder pages between the summary and the tables";

    // Rows from 600 twips down, and no further than 1000 twips above the paper's foot: every
    // ladder page but the last holds as many rows as fit there.
    for (auto it = pages.begin(); std::next(it) != pages.end(); ++it) {
        const RowsOnPage& rows = it->second;
        const double bottom = page.height() - 1000 / kTwipsPerPoint;
        EXPECT_LE(30 + rows.count * rows.pitch(), bottom + kSlack) << "page " << it->first + 1;
        EXPECT_GT(30 + (rows.count + 1) * rows.pitch(), bottom - kSlack) << "page " << it->first + 1 << ": room for a row";
    }
    const RowsOnPage& first = pages.begin()->second;
    double motorEnd = 0;
    for (const PdfWord& w : layout.words)
        if (w.text == QStringLiteral("motor1"))
            motorEnd = w.box.right();
    if (c.fits) {
        // As always: rows of 480 twips, the coil's text ending 400 twips into column 17.
        EXPECT_NEAR(first.pitch(), 24.0, 0.01);
        EXPECT_NEAR(motorEnd, (200 + 17 * 480 + 400) / kTwipsPerPoint, 0.5);
    } else {
        EXPECT_LT(first.pitch(), 24.0);
    }

    // The rungs' pictures too: no ink of the page body at or past the frame lines' end.
    const QImage image = testsupport::pdfPageImage(pdf(), 2, 72);
    ASSERT_FALSE(image.isNull());
    const int ink = rightmostInk(image, 30, int(page.height() - 50));
    EXPECT_GT(ink, 0);
    EXPECT_LE(ink, int(page.width() - kFrameEnd)) << "page " << page.width() << " pt wide";
    EXPECT_TRUE(testsupport::savePdfPageShots(pdf(), QStringLiteral("print-width-%1").arg(QLatin1String(c.name)), 80, 3));
}

INSTANTIATE_TEST_SUITE_P(Papers, LadderWidth,
                         ::testing::Values(WidthCase{"a4_portrait", QPageSize::A4, QPageLayout::Portrait, true},
                                           WidthCase{"a5_landscape", QPageSize::A5, QPageLayout::Landscape, true},
                                           WidthCase{"a5_portrait", QPageSize::A5, QPageLayout::Portrait, false},
                                           WidthCase{"a6_landscape", QPageSize::A6, QPageLayout::Landscape, false},
                                           WidthCase{"a6_portrait", QPageSize::A6, QPageLayout::Portrait, false},
                                           WidthCase{"b6_portrait", QPageSize::B6, QPageLayout::Portrait, false},
                                           WidthCase{"envelope_us10_portrait", QPageSize::Envelope10, QPageLayout::Portrait, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A description as long as its column holds.
QString longDescription(int k)
{
    return QStringLiteral("Inlet valve %1 of the north pump station, tank B").arg(k);
}

class TableWidth : public PrintJob, public ::testing::WithParamInterface<WidthCase> {};

// 512 variables with long descriptions: every description whole and inside the page, on pages
// filled to the footer.
TEST_P(TableWidth, PrintsEveryDescriptionWholeInsideThePage)
{
    constexpr int kVariables = 512;
    const WidthCase& c = GetParam();
    usePaper(c.size, c.orientation);
    for (int k = 1; k <= kVariables; ++k)
        Modulo_SchedaVar::VarTable().push_back(
            Modulo_SchedaVar::NewVarEntry(QStringLiteral("Flag_%1").arg(k), QStringLiteral("M%1").arg(k), longDescription(k), k, k));
    choose(false, true, {3});
    print();

    EXPECT_TRUE(boxes->calls().empty());
    ASSERT_TRUE(QFile::exists(pdf()));
    const QStringList texts = testsupport::pdfPageTexts(pdf());
    expectHeaders(texts);
    const QString all = texts.join(QLatin1Char(' ')).simplified();
    int whole = 0;
    for (int k = 1; k <= kVariables; ++k)
        whole += all.contains(QStringLiteral("Flag_%1 M%1 ").arg(k) + longDescription(k)) ? 1 : 0;
    EXPECT_EQ(whole, kVariables) << "descriptions printed whole";
    EXPECT_EQ(all.count(QStringLiteral("Name Address Description")), texts.size() - 1) << "a heading whole on every table page";

    const PdfLayout layout = pdfLayout(pdf());
    ASSERT_FALSE(layout.pages.empty());
    const QSizeF page = layout.pages[0];
    expectWordsInside(layout, QRegularExpression(QStringLiteral("^(Flag_\\d+|M\\d+|Inlet|valve|station,|tank|B|Name|Address|Description)$")));
    rowsByPage(layout, QStringLiteral("Flag_"), kVariables);
    const std::map<int, RowsOnPage> pages = rowsByPage(layout, QStringLiteral("M"), kVariables);
    // A piece's grid from 850 twips down to the lower frame line, its heading and its rows: every
    // page but the last holds as many rows as fit, 48 at most.
    for (auto it = pages.begin(); std::next(it) != pages.end(); ++it) {
        const RowsOnPage& rows = it->second;
        const double bottom = page.height() - kLowerFrame;
        EXPECT_LE(42.5 + (rows.count + 1) * rows.pitch(), bottom + kSlack) << "page " << it->first + 1;
        if (rows.count < 48) {
            EXPECT_GT(42.5 + (rows.count + 2) * rows.pitch(), bottom - kSlack) << "page " << it->first + 1 << ": room for a row";
        }
    }
    if (c.fits) {
        EXPECT_NEAR(pages.begin()->second.pitch(), 15.0, 0.01) << "rows of 300 twips, as always";
    } else {
        EXPECT_LT(pages.begin()->second.pitch(), 15.0);
    }

    const QImage image = testsupport::pdfPageImage(pdf(), 2, 72);
    ASSERT_FALSE(image.isNull());
    EXPECT_LE(rightmostInk(image, 30, int(page.height() - 50)), int(page.width() - kFrameEnd)) << "the grid's right side";
    EXPECT_TRUE(testsupport::savePdfPageShots(pdf(), QStringLiteral("print-table-width-%1").arg(QLatin1String(c.name)), 80, 3));
}

INSTANTIATE_TEST_SUITE_P(Papers, TableWidth,
                         ::testing::Values(WidthCase{"a4_portrait", QPageSize::A4, QPageLayout::Portrait, true},
                                           WidthCase{"letter_portrait", QPageSize::Letter, QPageLayout::Portrait, true},
                                           WidthCase{"a5_portrait", QPageSize::A5, QPageLayout::Portrait, false},
                                           WidthCase{"a6_landscape", QPageSize::A6, QPageLayout::Landscape, false},
                                           WidthCase{"b6_portrait", QPageSize::B6, QPageLayout::Portrait, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A machine whose font in Arial's place is taller than Arial, as ghostscript's Nimbus Sans is:
// every text of a table stays between its row's lines, the last row's above the lower frame line.
TEST_F(PrintJob, ATallerFontInArialsPlaceKeepsEveryTableTextInsideItsRow)
{
    const testsupport::TallerFont taller(QStringLiteral("Arial"), true, 1.1, 0.3);
    if (!taller.active())
        SKIP_CASE_FOR(taller.reason()) << taller.why().toStdString();
    constexpr int kVariables = 100;
    for (int k = 1; k <= kVariables; ++k)
        Modulo_SchedaVar::VarTable().push_back(
            Modulo_SchedaVar::NewVarEntry(QStringLiteral("Flag_%1").arg(k), QStringLiteral("M%1").arg(k), longDescription(k), k, k));
    choose(false, true, {3});
    print();

    EXPECT_TRUE(boxes->calls().empty());
    ASSERT_TRUE(QFile::exists(pdf()));
    const QString all = testsupport::pdfPageTexts(pdf()).join(QLatin1Char(' ')).simplified();
    for (int k = 1; k <= kVariables; ++k)
        EXPECT_TRUE(all.contains(QStringLiteral("Flag_%1 M%1 ").arg(k) + longDescription(k))) << k;
    const PdfLayout layout = pdfLayout(pdf());
    const QRegularExpression body(QStringLiteral("^(Flag_\\d+|M\\d+|Inlet|valve|station,|tank|B|Name|Address|Description)$"));
    expectWordsInside(layout, body);
    // Pieces of 48 variables: each starts a page, its grid 850 twips down, its rows 300 high.
    constexpr double kGridTop = 850 / kTwipsPerPoint;
    constexpr double kRow = 300 / kTwipsPerPoint;
    int inRows = 0;
    for (const PdfWord& w : layout.words) {
        if (!body.match(w.text).hasMatch())
            continue;
        const int row = int(std::floor((w.box.top() - kGridTop + kSlack) / kRow));
        const std::string where = w.text.toStdString() + " on page " + std::to_string(w.page + 1);
        EXPECT_GE(row, 0) << where;
        EXPECT_LE(w.box.bottom(), kGridTop + (row + 1) * kRow + kSlack) << where << ", in row " << row;
        ++inRows;
    }
    EXPECT_EQ(inRows, kVariables * 7 + 3 * 3) << "the words of every row and heading";
    EXPECT_TRUE(testsupport::savePdfPageShots(pdf(), QStringLiteral("print-table-taller-font"), 80, 3));
}

// A paper on which the scaled ladder or table would fall below legible text (5 points from the
// cell font's 8 and the tables' 10) is refused before anything is written, naming the paper and
// the width a legible printout needs.
struct NarrowCase {
    const char* name;
    QPageSize::PageSizeId size;
    QPageLayout::Orientation orientation;
    bool tables;
    const char* paper; // width and height in millimetres
    const char* needed;
};

void PrintTo(const NarrowCase& c, std::ostream* os)
{
    *os << c.name;
}

class TooNarrow : public PrintJob, public ::testing::WithParamInterface<NarrowCase> {};

TEST_P(TooNarrow, RefusesThePrintNamingThePaperAndTheWidthNeeded)
{
    const NarrowCase& c = GetParam();
    drawPlant();
    choose(true, false, c.tables ? std::vector<int>{0} : std::vector<int>{});
    print();
    ASSERT_TRUE(QFile::exists(pdf()));
    const QByteArray earlier = dir.read(QStringLiteral("plant.pdf"));

    usePaper(c.size, c.orientation);
    print();
    ASSERT_EQ(boxes->unexpected().size(), 1u);
    const QStringList mm = QString::fromLatin1(c.paper).split(QLatin1Char('x'));
    EXPECT_EQ(boxes->unexpected()[0].prompt,
              Variabili_A::LangText(983).arg(QPageSize(c.size).name(), mm.at(0), mm.at(1), QLatin1String(c.needed)));
    EXPECT_EQ(dir.read(QStringLiteral("plant.pdf")), earlier) << "nothing written";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("plant.pdf")});
    EXPECT_EQ(status.panels[1], Variabili_A::LangText(980) + QLatin1Char(' ') + QDir::toNativeSeparators(pdf()));
}

INSTANTIATE_TEST_SUITE_P(
    Papers, TooNarrow,
    ::testing::Values(
        // The ladder: 8640 twips of columns at 5/8, and 300 of margins.
        NarrowCase{"a7_portrait", QPageSize::A7, QPageLayout::Portrait, false, "74x105", "101"},
        NarrowCase{"b7_portrait", QPageSize::B7, QPageLayout::Portrait, false, "88x125", "101"},
        // The tables: 11450 twips of columns at 5/10, and 400 of margins.
        NarrowCase{"a6_portrait_with_tables", QPageSize::A6, QPageLayout::Portrait, true, "105x148", "109"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every paper Qt's print dialog offers a PDF printer, both ways round: the ladder and a table
// print inside the page, or the job is refused with a message and writes nothing. A paper at
// least 110 mm on each side always prints.
TEST_F(PrintJob, EveryPaperOfTheDialogPrintsEveryColumnOrIsRefused)
{
    putCell(0, 1, QStringLiteral("NA:I1"));
    putCell(0, 17, QStringLiteral("BOB:Q1"));
    putComment(0, 17, QStringLiteral("motor1"));
    Modulo_SchedaVar::VarTable().push_back(Modulo_SchedaVar::NewVarEntry(QStringLiteral("Valve"), QStringLiteral("I1"), longDescription(1), 1, 19));
    choose(true, false, {0});
    const QString description = longDescription(1);
    const QRegularExpression body(QStringLiteral("^(I1|Q1|motor1|Valve|Inlet|tank|B|Description)$"));
    int printed = 0;
    for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
        const QPageSize size{QPageSize::PageSizeId(id)};
        if (!size.isValid() || id == QPageSize::Custom)
            continue;
        for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
            SCOPED_TRACE(size.name().toStdString() + (orientation == QPageLayout::Portrait ? " portrait" : " landscape"));
            QFile::remove(pdf());
            const size_t boxesBefore = boxes->unexpected().size();
            usePaper(size.id(), orientation);
            print();
            const QSizeF mm = size.size(QPageSize::Millimeter);
            if (boxes->unexpected().size() > boxesBefore) {
                EXPECT_FALSE(QFile::exists(pdf()));
                const QString prompt = boxes->unexpected().back().prompt;
                EXPECT_TRUE(prompt == Variabili_A::LangText(978) || prompt.startsWith(Variabili_A::LangText(983).section(QLatin1Char('%'), 0, 0)))
                    << prompt.toStdString();
                EXPECT_LT(std::min(mm.width(), mm.height()), 110.0) << "refused";
                continue;
            }
            ++printed;
            ASSERT_TRUE(QFile::exists(pdf()));
            const PdfLayout layout = pdfLayout(pdf());
            expectWordsInside(layout, body);
            QStringList words;
            for (const PdfWord& w : layout.words)
                words << w.text;
            const QString all = words.join(QLatin1Char(' '));
            EXPECT_TRUE(all.contains(QStringLiteral("I1 Q1 motor1"))) << all.toStdString();
            EXPECT_TRUE(all.contains(description)) << all.toStdString();
        }
    }
    EXPECT_GT(printed, 150);
}

// A project deep in folders: the page header keeps its title on the page, with the file name
// whole and the middle of the folders given up.
TEST_F(PrintJob, ALongProjectPathKeepsTheFileNameInThePageHeader)
{
    QString folder = dir.path();
    for (const char* part : {"Clienti e commesse 2026", "Impianti di sollevamento acque", "Stazione di pompaggio nord",
                             "Quadro elettrico principale QE1", "Revisione finale approvata dal cliente"})
        folder += QLatin1Char('/') + QLatin1String(part);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString name = QStringLiteral("Stazione pompaggio acque reflue nord rev12.lxp");
    core::project().ProjectFile = folder + QLatin1Char('/') + name;
    windows.caption = QStringLiteral("KR480 - ") + core::project().ProjectFile;
    drawPlant();
    print();

    const QString file = folder + QStringLiteral("/Stazione pompaggio acque reflue nord rev12.pdf");
    ASSERT_TRUE(QFile::exists(file));
    const PdfLayout layout = pdfLayout(file);
    ASSERT_EQ(layout.pages.size(), 3u);
    for (int page = 0; page < 3; ++page) {
        QStringList title;
        for (const PdfWord& w : layout.words) {
            if (w.page != page || w.box.top() > 400 / 20.0) // above the upper frame line
                continue;
            title << w.text;
            EXPECT_LE(w.box.right(), layout.pages[size_t(page)].width() - 100 / 20.0) << w.text.toStdString();
        }
        // Ligatures ("fi") back to their letters.
        const QString line = title.join(QLatin1Char(' ')).normalized(QString::NormalizationForm_KC);
        EXPECT_TRUE(line.startsWith(QStringLiteral("KR480 - ") + dir.path().left(10))) << line.toStdString();
        EXPECT_TRUE(line.endsWith(QLatin1Char('/') + name)) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("..."))) << "an ellipsis stands for the middle: " << line.toStdString();
    }
    EXPECT_TRUE(testsupport::savePdfPageShots(file, QStringLiteral("print-long-name"), 80));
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

#ifdef __linux__
// Sets or clears the immutable flag, which stops the super-user too; false when it cannot.
bool setImmutable(const QString& path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}
#endif

// A file or folder this process may not write, as it was again at the end. Permissions stop an
// ordinary user; the super-user, who ignores them, only the immutable flag.
class Unwritable {
public:
    explicit Unwritable(QString path)
        : path_(std::move(path)), permissions_(QFile::permissions(path_))
    {
        const bool folder = QFileInfo(path_).isDir();
        QFile::setPermissions(path_, folder ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner);
#ifdef __linux__
        if (writable())
            immutable_ = setImmutable(path_, true);
#endif
    }
    ~Unwritable()
    {
#ifdef __linux__
        if (immutable_)
            setImmutable(path_, false);
#endif
        QFile::setPermissions(path_, permissions_);
    }
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;

    bool writable() const { return ::access(QFile::encodeName(path_).constData(), W_OK) == 0; }

private:
    QString path_;
    QFileDevice::Permissions permissions_;
    bool immutable_ = false;
};

// Where the next job's PDF goes and cannot be written, and what keeps it so.
struct Unwritten {
    QString pdf;
    std::unique_ptr<Unwritable> lock;
};

struct UnwritableCase {
    const char* name;
    std::function<Unwritten(const testsupport::TempDir&)> breakIt;
    bool fullDisk = false;
};

void PrintTo(const UnwritableCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnwritablePdf : public PrintJob, public ::testing::WithParamInterface<UnwritableCase> {};

// A job whose PDF cannot be written says which file and why, logs it, and leaves the status bar
// no longer telling of the printout an earlier job saved. The earlier file stays byte for byte
// and no temporary file is left behind.
TEST_P(UnwritablePdf, NamesTheFileAndTheReason)
{
    drawPlant();
    print();
    ASSERT_TRUE(QFile::exists(pdf()));
    ASSERT_EQ(status.panels[1], Variabili_A::LangText(979) + QLatin1Char(' ') + QDir::toNativeSeparators(pdf()));
    const QByteArray earlier = dir.read(QStringLiteral("plant.pdf"));

    const Unwritten target = GetParam().breakIt(dir);
    if (target.lock && target.lock->writable())
        SKIP_CASE(ThisMachine) << "this process can write anywhere here";
    const QString folder = QFileInfo(target.pdf).absolutePath();
    const QStringList filesBefore = QDir(folder).entryList(QDir::Files | QDir::Hidden);

    // The message box and the status bar, as the job leaves them.
    const auto job = [this] {
        print();
        QStringList prompts;
        for (const auto& call : boxes->unexpected())
            prompts << call.prompt;
        return (prompts.join(QLatin1Char('|')) + QLatin1Char('#') + status.panels[1]).toUtf8();
    };
    // Smaller than any PDF the job makes, larger than a line of the log.
    const std::optional<QByteArray> outcome = GetParam().fullDisk ? testsupport::runUnderFileSizeLimit(4096, job)
                                                                  : std::optional<QByteArray>(job());
    ASSERT_TRUE(outcome.has_value());
    const QStringList parts = QString::fromUtf8(*outcome).split(QLatin1Char('#'));
    ASSERT_EQ(parts.size(), 2);
    const QString notSaved = Variabili_A::LangText(980) + QLatin1Char(' ') + QDir::toNativeSeparators(target.pdf);
    const QStringList lines = parts[0].split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2) << "one box of the file and the reason: " << parts[0].toStdString();
    EXPECT_EQ(lines[0], notSaved);
    const QString reason = lines[1];
    EXPECT_GT(reason.trimmed().size(), 5) << "the system's reason";
    // The log keeps the code page: a letter of the system's reason beyond it is a '?' there.
    const QString logged = vb::fromCp1252(vb::toCp1252(target.pdf + QLatin1Char(' ') + reason));
    // A file-size limit is its own cause (3100), every other one the path's access (75).
    const QString number = GetParam().fullDisk ? QStringLiteral("3100") : QStringLiteral("75");
    EXPECT_TRUE(log().contains(QStringLiteral("FormStampa.Form_Load ERRORE ") + number + QStringLiteral(" generato da ") + logged))
        << log().toStdString();
    EXPECT_EQ(parts[1], notSaved) << "the status bar";

    EXPECT_EQ(dir.read(QStringLiteral("plant.pdf")), earlier);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), filesBefore) << "no temporary file left";
}

INSTANTIATE_TEST_SUITE_P(
    Causes, UnwritablePdf,
    ::testing::Values(
        UnwritableCase{"folder_gone",
                       [](const testsupport::TempDir& dir) {
                           core::project().ProjectFile = dir.file(QStringLiteral("gone/plant.lxp"));
                           return Unwritten{dir.file(QStringLiteral("gone/plant.pdf")), nullptr};
                       }},
        UnwritableCase{"read_only_folder",
                       [](const testsupport::TempDir& dir) {
                           dir.write(QStringLiteral("locked/plant.lxp"), "project");
                           core::project().ProjectFile = dir.file(QStringLiteral("locked/plant.lxp"));
                           return Unwritten{dir.file(QStringLiteral("locked/plant.pdf")),
                                            std::make_unique<Unwritable>(dir.file(QStringLiteral("locked")))};
                       }},
        UnwritableCase{"read_only_pdf",
                       [](const testsupport::TempDir& dir) {
                           return Unwritten{dir.file(QStringLiteral("plant.pdf")),
                                            std::make_unique<Unwritable>(dir.file(QStringLiteral("plant.pdf")))};
                       }},
        UnwritableCase{"full_disk",
                       [](const testsupport::TempDir& dir) { return Unwritten{dir.file(QStringLiteral("plant.pdf")), nullptr}; },
                       true}),
    [](const auto& info) { return std::string(info.param.name); });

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
