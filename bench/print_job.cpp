// Printing a 2,000-row sheet to a PDF file through the whole print job (compressed, no tables),
// against a document of the same number of pages holding only their headers, timed in turn. The
// ratio (vs_headers) is the figure, whatever the machine.
#include "bench/benchmain.h"
#include "bench/pagebench.h"
#include "core/state.h"
#include "core/texts.h"
#include "platform/dao/dao.h"
#include "platform/forms/form.h"
#include "platform/vb/programstate.h"
#include "render/formconfigurastampa.h"
#include "render/formstampa.h"
#include "render/page_ui.h"
#include "render/print_ui.h"
#include "render/printer.h"
#include "render/printsettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int kRows = 2000;

class BenchWindows : public render::PrintUi, public render::PageUi {
public:
    QString mainWindowCaption() const override { return QStringLiteral("Ladrix40 - conveyor.lxp"); }
    void updateVariableTable() override {}
    void filterVariableWindow(const QString&) override {}
    int statusPanelCount() const override { return 3; }
    void setStatusPanelText(int, const QString&) override {}
};

BenchWindows g_windows;
std::unique_ptr<dao::Database> g_db;
std::unique_ptr<QTemporaryDir> g_folder;

void setUp()
{
    vb::resetProgramState();
    const QString var = QDir(QStringLiteral(LADRIX_DIST_DIR)).filePath(QStringLiteral("FileInc/var.mdb"));
    g_db = dao::Database::Open(var, true);
    Variabili_A::SetLingueRecordset(g_db->OpenTable(QStringLiteral("Lingue")));
    core::Settings& s = core::settings();
    s.LanguageIndex = 1;
    s.CellFontName = QStringLiteral("DejaVu Sans");
    s.CellFontSize = 8;
    s.PlcType = QStringLiteral("KR480");
    core::app().CellSize = 480;
    benchsupport::fillLadderSheet(kRows);
    g_folder = std::make_unique<QTemporaryDir>();
    core::project().ProjectFile = QDir(g_folder->path()).filePath(QStringLiteral("conveyor.lxp"));
    render::setPrintUi(&g_windows);
    render::setPageUi(&g_windows);
    QPrinter& printer = render::programPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // OK with the ladder pages, compressed, and no table.
    forms::setModalHookForTests([](QWidget& w) {
        if (auto* d = qobject_cast<FormConfiguraStampa*>(&w)) {
            for (QCheckBox* box : d->chkTabelleVarGlob)
                box->setChecked(false);
            d->CmdOK_Click();
        }
    });
}

// The pages the job prints: the summary, the ladder pages, the closing page of the tables.
int jobPages()
{
    const render::PrintSettings& s = render::printSettings();
    FormStampa form;
    form.RowsPerPage = int16_t((s.PrintPageHeight - 1200) / core::app().CellSize);
    return int(form.LadderPages().size()) + 2;
}

// A document of `pages` pages holding only their headers, written to its PDF file.
double secondsForHeaderPages(int pages, int runs)
{
    FormStampa form;
    form.InizializzaFormStampa();
    const auto from = std::chrono::steady_clock::now();
    for (int run = 0; run < runs; ++run) {
        render::PrintDocument document;
        document.begin(g_windows.mainWindowCaption());
        for (int16_t page = 1; page <= pages; ++page) {
            form.WritePageHeader(page);
            form.Picture1.paintOnto(document.painter());
            if (page < pages)
                document.newPage();
        }
        document.end();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count() / runs;
}

// Each print job against a document of as many pages holding only their headers, timed in turn
// (vs_headers).
void BM_PrintSheetToPdf(benchmark::State& state)
{
    // The dialog's settings and the page size, as a first job leaves them.
    FormStampa::Load();
    FormStampa::Unload();
    const int pages = jobPages();
    benchsupport::InTurn times;
    for (auto _ : state)
        times.time(
            [] {
                FormStampa::Load();
                FormStampa::Unload();
            },
            [&] { secondsForHeaderPages(pages, 1); });
    state.counters["pages"] = pages;
    times.report(state, "vs_headers");
    // The headers' document went to the same file: the job's own, once more.
    FormStampa::Load();
    FormStampa::Unload();
    state.counters["pdf_kb"] = double(QFileInfo(render::defaultPdfPath()).size()) / 1024.0;
}

void BM_PrintHeaderPagesToPdf(benchmark::State& state)
{
    FormStampa::Load();
    FormStampa::Unload();
    const int pages = jobPages();
    for (auto _ : state)
        benchmark::DoNotOptimize(secondsForHeaderPages(pages, 1));
    state.counters["pages"] = pages;
}

BENCHMARK(BM_PrintHeaderPagesToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintSheetToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    argv = benchsupport::withDefaultMinTime(argc, argv, "10");
    return benchsupport::benchmarkMain<QApplication>(argc, argv, setUp, [] {
        vb::resetProgramState();
        g_db.reset();
        g_folder.reset();
    });
}
