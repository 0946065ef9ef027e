// The print job of the print window: the dialog, the page geometry, the header, the division of
// the sheet into pages, the summary page and the variable tables.
#include "core/c_file.h"
#include "core/sheet.h"
#include "core/build_inputs.h"
#include "core/model_state.h"
#include "core/state.h"
#include "core/texts.h"
#include "platform/dialogs/dialogs.h"
#include "platform/shell/paths.h"
#include "platform/vb/err.h"
#include "render/formconfigurastampa.h"
#include "render/formstampa.h"
#include "render/page_ui.h"
#include "render/print_ui.h"
#include "render/printer.h"
#include "render/printsettings.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

namespace {

constexpr int32_t kBlack = 0;
constexpr int16_t TextHeaderError = 324;
constexpr int16_t TextPrinterError = 325;
constexpr int16_t TextJobError = 326;
constexpr int16_t TextPageTooShort = 978;
constexpr int16_t TextPrintedToFile = 979;
constexpr int16_t TextNotPrintedToFile = 980;

const QString kJobProcedure = QStringLiteral("FormStampa.Form_Load");

// A printed table: columns of 3000, 2000 and 6450 twips, rows of 300, at most 48 variables a piece.
constexpr std::array<int32_t, 3> kColumnWidths{3000, 2000, 6450};
constexpr int32_t kTableRow = 300;
constexpr int kPieceRows = 48;
// A table's grid stands 250 under its title line; the page's lower frame line, 500 above the
// page's foot, is where the footer begins.
constexpr int32_t kGridBelowTitle = 250;
constexpr int32_t kFooterAbove = 500;
constexpr int32_t kBodyTop = 600;

QFont cellFont()
{
    const core::Settings& s = core::settings();
    QFont font(s.CellFontName.trimmed().isEmpty() ? QStringLiteral("MS Sans Serif") : s.CellFontName.trimmed());
    font.setPointSize(s.CellFontSize > 0 ? s.CellFontSize : 8);
    font.setBold(s.CellFontBold);
    return font;
}

// A text's width as the header estimates it: characters by point size by screen twips per pixel.
double estimatedWidth(const QString& text, const QFont& font)
{
    return double(text.size()) * font.pointSizeF() * forms::screenTwipsPerPixel();
}

bool isSeparatorRow(int32_t row)
{
    return core::sheet().IndiceBitMapCella_RC(row, 0) == core::SEPA;
}

bool holdsElement(int32_t row)
{
    const core::Sheet& s = core::sheet();
    for (int col = 0; col < core::SheetColumns; ++col)
        if (s.IndiceBitMapCella_RC(row, col) != core::BLANK)
            return true;
    return false;
}

// The page title within maxWidth twips. A project path too long for the page keeps its file
// name: the middle of its folder gives way, and only then the rest of the title.
QString fittedTitle(const render::PageCanvas& canvas, const QString& title, double maxWidth)
{
    if (canvas.textWidth(title) <= maxWidth)
        return title;
    const QString path = core::ShownProjectFile(core::project().ProjectFile).trimmed();
    const qsizetype lastSeparator = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    if (path.isEmpty() || lastSeparator < 0 || !title.endsWith(path))
        return canvas.elidedText(title, Qt::ElideMiddle, maxWidth);
    const QString name = path.mid(lastSeparator + 1);
    const QString head = title.left(title.size() - name.size());
    const QString folder = path.left(lastSeparator + 1);
    const QString before = head.left(head.size() - folder.size());
    const double room = maxWidth - canvas.textWidth(before + name);
    const QString shortFolder = canvas.elidedText(folder, Qt::ElideMiddle, room);
    if (!shortFolder.isEmpty() && canvas.textWidth(before + shortFolder + name) <= maxWidth)
        return before + shortFolder + name;
    const QString shortHead = canvas.elidedText(head, Qt::ElideMiddle, maxWidth - canvas.textWidth(name));
    if (!shortHead.isEmpty() && canvas.textWidth(shortHead + name) <= maxWidth)
        return shortHead + name;
    return canvas.elidedText(title, Qt::ElideLeft, maxWidth);
}

} // namespace

void FormStampa::Form_Load()
{
    render::PrintSettings& settings = render::printSettings();
    target_.clear();
    writingFile_ = false;
    try {
        const QSize paper = render::printerPaperTwips();
        settings.PrintPageHeight = paper.height() - 400;
        settings.PrintPageWidth = paper.width();
        FormConfiguraStampa::Load();
        FormConfiguraStampa::Unload();
        if (settings.PrintCancelled)
            return;
        target_ = render::jobPdfPath();
        printDocument();
    } catch (const vb::Error& e) {
        C_File::LogFailure(kJobProcedure, e);
        noteNotPrinted();
        if (writingFile_)
            // The pages were drawn; the file they go to could not be written: which and why.
            dialogs::current().MsgBox(notPrintedText() + QStringLiteral("\r\n") + e.description(), dialogs::vbCritical);
        else if (e.number() == render::ErrPrinter)
            dialogs::current().MsgBox(Variabili_A::LangText(TextPrinterError), dialogs::vbCritical);
        else
            dialogs::current().MsgBox(Variabili_A::LangText(TextJobError) + QLatin1Char(' ') + QString::number(e.number()),
                                      dialogs::vbCritical);
    } catch (const std::exception& e) {
        // Not an error of the program's own: its description stands for the number.
        const QString why = QString::fromLocal8Bit(e.what());
        C_File::LogLine(kJobProcedure + QStringLiteral(" ERRORE ") + why);
        noteNotPrinted();
        dialogs::current().MsgBox(Variabili_A::LangText(TextJobError) + QLatin1Char(' ') + why, dialogs::vbCritical);
    }
}

QString FormStampa::notPrintedText() const
{
    return Variabili_A::LangText(TextNotPrintedToFile) + QLatin1Char(' ') + QDir::toNativeSeparators(target_);
}

void FormStampa::noteNotPrinted()
{
    // Whatever an earlier job left there, the status bar must not tell of a saved printout now.
    render::pageUi().setStatusPanelText(1, target_.isEmpty() ? QString() : notPrintedText());
}

void FormStampa::printDocument()
{
    const render::PrintSettings& settings = render::printSettings();
    const int32_t cell = core::app().CellSize;
    const int32_t rows = cell > 0 ? (settings.PrintPageHeight - 1200) / cell : 0;
    // Fewer than two rows a page and the compressed walk would never advance.
    if (rows < 2) {
        noteNotPrinted();
        dialogs::current().MsgBox(Variabili_A::LangText(TextPageTooShort), dialogs::vbExclamation);
        return;
    }
    RowsPerPage = int16_t(std::min<int32_t>(rows, INT16_MAX));

    InizializzaFormStampa();
    render::PrintDocument document;
    document_ = &document;
    struct Detach {
        FormStampa* form;
        ~Detach() { form->document_ = nullptr; }
    } detach{this};
    document.begin(render::printUi().mainWindowCaption().trimmed());

    PrintPageNumber = 1;
    PaginaRiepilogoPLC(600, 1);
    handOver();

    PrintPageNumber = 2;
    SectionStart = 0;
    SectionEnd = 0;
    SectionLastRow = 0;
    if (render::printSwitches().AbilitaStampaSchema) {
        for (const auto& [first, count] : LadderPages()) {
            WritePrintPage(first, count, PrintPageNumber);
            ++PrintPageNumber;
            handOver();
        }
    }
    CreaPaginaRiepilogo(PrintPageNumber);
    Picture1.paintOnto(document.painter());
    writingFile_ = document.toFile();
    document.end();
    writingFile_ = false;
    if (document.toFile())
        render::pageUi().setStatusPanelText(1, Variabili_A::LangText(TextPrintedToFile) + QLatin1Char(' ')
                                                   + QDir::toNativeSeparators(document.pdfPath()));
}

void FormStampa::handOver()
{
    Picture1.paintOnto(document_->painter());
    document_->newPage();
}

void FormStampa::InizializzaFormStampa()
{
    const render::PrintSettings& settings = render::printSettings();
    Picture1.setPageSize(settings.PrintPageWidth, settings.PrintPageHeight);
}

void FormStampa::WritePageHeader(int16_t page)
{
    const render::PrintSettings& settings = render::printSettings();
    const int32_t width = settings.PrintPageWidth;
    const int32_t height = settings.PrintPageHeight;
    try {
        Picture1.Cls();
        Picture1.setForeColor(kBlack);
        Picture1.drawLine(QPoint(100, 400), QPoint(width - 100, 400));
        Picture1.drawLine(QPoint(100, height - 500), QPoint(width - 100, height - 500));
        QFont font = cellFont();
        const bool cellBold = font.bold();
        font.setBold(true);
        Picture1.setFont(font);
        // From 200 in, and as far from the page's right edge.
        Picture1.printText(QPoint(200, 120), fittedTitle(Picture1, render::printUi().mainWindowCaption().trimmed(), width - 400.0));
        const QString date = QLocale::system().toString(QDate::currentDate(), QLocale::LongFormat);
        Picture1.printText(QPoint(int((width / 2.0 - estimatedWidth(date, font)) / 2 + width / 2.0), height - 450), date);
        const QString number = QStringLiteral(" pagina ") + QString::number(page);
        Picture1.printText(QPoint(int(width / 2.0 - estimatedWidth(number, font) / 2), height - 450), number);
        font.setBold(cellBold);
        Picture1.setFont(font);
    } catch (const vb::Error&) {
        dialogs::current().MsgBox(Variabili_A::LangText(TextHeaderError), dialogs::vbExclamation);
    }
    Picture1.setForeColor(render::bodyTextColor());
    PageBodyTop = kBodyTop;
}

void FormStampa::WritePrintPage(int16_t PrimaRiga, int16_t NumeroRighe, int16_t PrintPage)
{
    WritePageHeader(PrintPage);
    if (core::sheetView().ShowSymbolNames)
        WritePageVar(PrimaRiga, NumeroRighe);
    else
        WritePage(PrimaRiga, NumeroRighe);
}

int16_t FormStampa::LastUsedRowOfSection(int16_t first)
{
    const int32_t last = core::sheet().SheetRows - 1;
    int32_t end = last;
    for (int32_t row = first; row <= last; ++row) {
        if (isSeparatorRow(row)) {
            end = row - 1;
            break;
        }
    }
    SectionEnd = int16_t(end);
    for (int32_t row = end; row >= first; --row)
        if (holdsElement(row))
            return int16_t(row);
    return int16_t(std::min<int32_t>(first, last));
}

int16_t FormStampa::CompressedPageSpan(int16_t first) const
{
    const int32_t rows = core::sheet().SheetRows;
    int32_t lines = 0;
    bool previousEmpty = false;
    bool started = false;
    for (int32_t row = first; row < rows; ++row) {
        const bool empty = IsEmptyRow(row);
        if (!empty || !started || !previousEmpty)
            ++lines;
        previousEmpty = empty;
        started = true;
        if (lines == RowsPerPage)
            return int16_t(row - first);
    }
    return int16_t(rows - first);
}

std::vector<std::pair<int16_t, int16_t>> FormStampa::LadderPages()
{
    std::vector<std::pair<int16_t, int16_t>> pages;
    const render::PrintSettings& settings = render::printSettings();
    const int32_t last = core::sheet().SheetRows - 1;
    if (RowsPerPage < 1 || (settings.PrintCompressed && RowsPerPage < 2))
        return pages; // no page could advance
    if (settings.PrintCompressed) {
        for (int32_t r = 0; r <= last;) {
            const int16_t n = CompressedPageSpan(int16_t(r));
            pages.emplace_back(int16_t(r), n);
            r += n;
        }
        return pages;
    }
    for (int32_t start = 0; start <= last;) {
        SectionStart = int16_t(start);
        // A separator opens its section; the rows above the first one, when row 0 is none, are
        // a section whose every row counts.
        const int32_t first = isSeparatorRow(start) ? start + 1 : start;
        SectionLastRow = LastUsedRowOfSection(int16_t(std::min<int32_t>(first, INT16_MAX)));
        // Empty only when no row of it below its separator holds an element: a rung right under
        // an area's title is the area's program.
        const bool empty = first > SectionEnd || !holdsElement(SectionLastRow);
        if (!(empty && settings.PrintSkipEmptySubs)) {
            for (int32_t r = start; r <= SectionLastRow; r += RowsPerPage)
                pages.emplace_back(int16_t(r), int16_t(std::min<int32_t>(SectionLastRow - r + 1, RowsPerPage)));
        }
        start = int32_t(SectionEnd) + 1;
    }
    return pages;
}

void FormStampa::PrintLabelValue(int32_t y, int32_t labelX, int32_t valueX, const QString& label, const QString& value)
{
    QFont font = Picture1.font();
    const bool bold = font.bold();
    font.setBold(true);
    Picture1.setFont(font);
    Picture1.printText(QPoint(labelX, y), label.trimmed());
    // A label that runs past the value's place pushes the value on, so both stay readable.
    const double labelEnd = labelX + Picture1.textWidth(label.trimmed() + QLatin1Char(' '));
    font.setBold(false);
    Picture1.setFont(font);
    Picture1.printText(QPoint(std::max(valueX, int32_t(std::ceil(labelEnd))), y), value.trimmed());
    font.setBold(bold);
    Picture1.setFont(font);
}

void FormStampa::PaginaRiepilogoPLC(int16_t PosizioneY, int16_t PrintPage)
{
    WritePageHeader(PrintPage);
    Picture1.setForeColor(kBlack);
    const core::ModelState& model = core::model();
    const QString plcType = core::settings().PlcType.trimmed();
    const auto line = [&](int n, int16_t text, const QString& value) {
        PrintLabelValue(PosizioneY + 280 * n, 300, 3000, Variabili_A::LangText(text), value);
    };
    line(0, 327, plcType);
    line(1, 328, model.ProtocolSer[0]);
    line(2, 329, model.ProtocolSer[2]);
    line(3, 330, model.ProtocolSer[1]);
    const QFileInfo image(shell::resolvePath(QStringLiteral("c:\\Ladrix40\\Vostek\\") + plcType + QStringLiteral("\\ladder.bin")));
    // The size of a build the project has moved away from would be another program's.
    if (image.isFile() && core::buildCurrency() != core::BuildCurrency::Stale)
        line(4, 331, QLatin1Char(' ') + QString::number(image.size()) + QLatin1Char(' ') + Variabili_A::LangText(67).trimmed().left(4));
}

void FormStampa::CreaPaginaRiepilogo(int16_t PrintPage)
{
    WritePageHeader(PrintPage);
    const render::PrintSwitches& switches = render::printSwitches();
    const QStringList& keys = Modulo_SchedaVar::FilterKeys();
    bool anyTable = false;
    for (int i = 0; i < render::PrintTableCount; ++i)
        anyTable = anyTable || switches.table(i);
    // The tables follow the sheet as it is now, not as the table was last rebuilt.
    if (anyTable && core::variableWindow().VariabileModificata)
        render::printUi().updateVariableTable();
    int32_t y = 600;
    for (int i = 0; i < render::PrintTableCount; ++i)
        if (switches.table(i))
            y = PrintVariableTable(keys.at(i), y, 300) + 280;
}

std::vector<std::vector<Modulo_SchedaVar::VarRow>> FormStampa::TablePieces(const std::vector<Modulo_SchedaVar::VarRow>& rows,
                                                                        int pieceRows)
{
    const size_t perPiece = size_t(std::clamp(pieceRows, 1, kPieceRows));
    const size_t gridRows = rows.size() + 1;
    const size_t count = gridRows < perPiece ? 1 : gridRows / perPiece + 1;
    std::vector<std::vector<Modulo_SchedaVar::VarRow>> pieces(count);
    for (size_t i = 0; i < rows.size(); ++i)
        pieces[std::min(i / perPiece, count - 1)].push_back(rows[i]);
    return pieces;
}

int FormStampa::TablePieceRows(int32_t pageHeight)
{
    // A piece under its title line at the top of a page, its heading included, ends above the
    // footer.
    const int32_t room = pageHeight - kFooterAbove - kBodyTop - kGridBelowTitle;
    return int(std::clamp<int32_t>(room / kTableRow - 1, 1, kPieceRows));
}

int32_t FormStampa::PrintVariableTable(const QString& key, int32_t y, int32_t x)
{
    render::printUi().filterVariableWindow(key);
    const int pieceRows = TablePieceRows(render::printSettings().PrintPageHeight);
    for (auto& piece : TablePieces(Modulo_SchedaVar::RowsForKey(Modulo_SchedaVar::VarTable(), key), pieceRows)) {
        GrigliaDati = std::move(piece);
        y = PrintTableGrid(y, x, key);
    }
    return y;
}

int32_t FormStampa::PrintTableGrid(int32_t y, int32_t x, const QString& title)
{
    const int32_t rows = 1 + std::max<int32_t>(1, int32_t(GrigliaDati.size()));
    const int32_t h = kTableRow * rows;
    // A piece that would reach the footer goes to the next page.
    if (y + kGridBelowTitle + h > render::printSettings().PrintPageHeight - kFooterAbove) {
        handOver();
        ++PrintPageNumber;
        WritePageHeader(PrintPageNumber);
        y = kBodyTop;
    }
    PrintLabelValue(y, 200, 3000, Variabili_A::LangText(672) + QStringLiteral(" :"), title);

    const QFont bodyFont = Picture1.font();
    const int32_t bodyColor = Picture1.foreColor();
    const int32_t top = y + kGridBelowTitle;
    int32_t right = x;
    for (int32_t w : kColumnWidths)
        right += w;
    Picture1.setForeColor(kBlack);
    for (int32_t r = 0; r <= rows; ++r)
        Picture1.drawLine(QPoint(x, top + r * kTableRow), QPoint(right, top + r * kTableRow));
    int32_t left = x;
    Picture1.drawLine(QPoint(left, top), QPoint(left, top + h));
    for (int32_t w : kColumnWidths) {
        left += w;
        Picture1.drawLine(QPoint(left, top), QPoint(left, top + h));
    }
    QFont font(QStringLiteral("Arial"), 10);
    font.setBold(true);
    Picture1.setFont(font);
    const auto rowTexts = [&](int32_t r, const std::array<QString, 3>& texts) {
        int32_t cellLeft = x;
        for (size_t c = 0; c < texts.size(); ++c) {
            Picture1.printTextWithin(QPoint(cellLeft + 45, top + r * kTableRow + 40), texts[c].trimmed(), kColumnWidths[c] - 90);
            cellLeft += kColumnWidths[c];
        }
    };
    rowTexts(0, {Variabili_A::LangText(681), Variabili_A::LangText(682), Variabili_A::LangText(683)});
    for (size_t i = 0; i < GrigliaDati.size(); ++i)
        rowTexts(int32_t(i) + 1, {GrigliaDati[i].Nome, GrigliaDati[i].Indirizzo, GrigliaDati[i].Descrizione});
    Picture1.setFont(bodyFont);
    Picture1.setForeColor(bodyColor);
    return top + h;
}
