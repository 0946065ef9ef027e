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
constexpr int16_t TextPaperTooNarrow = 983;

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
// Where the ladder's first column and a table's grid start; the page body ends where the frame
// lines end, 100 twips before the page's right edge.
constexpr int32_t kLadderLeft = 200;
constexpr int32_t kTableLeft = 300;
constexpr int32_t kFrameLinesEnd = 100;
// A part shrunk to the page's width keeps its texts at least this size, in points: print any
// smaller is no longer read with ease.
constexpr double kLegiblePoints = 5.0;
constexpr double kTablePoints = 10.0;
constexpr double kMillimetresPerTwip = 25.4 / 1440.0;

// A part of the page body laid out from `left` to `right` on a page `pageWidth` wide.
struct WidthFit {
    double scale = 1.0;   // what it is drawn at: 1 when it fits, else shrunk to end at the frame lines' end
    bool legible = true;  // its texts, of `points`, stay legible at that scale
    double needed = 0.0;  // twips: the narrowest page that holds it legibly
};

WidthFit fitWidth(int32_t pageWidth, int32_t left, int32_t right, double points)
{
    WidthFit fit;
    fit.scale = std::min(1.0, double(pageWidth - kFrameLinesEnd - left) / double(right - left));
    // Texts the user chose smaller still print, but only at their own size.
    const double smallest = std::min(1.0, kLegiblePoints / points);
    fit.legible = fit.scale >= smallest;
    fit.needed = left + (right - left) * smallest + kFrameLinesEnd;
    return fit;
}

// A table cell's text stands this far below its row's upper line.
constexpr int32_t kCellTextTop = 40;

// Where a cell's text of `textHeight` twips starts below its row's upper line. A font taller than
// Arial in its place (ghostscript's Nimbus Sans, 1.38 em high against Arial's 1.12) would run from
// the usual place past the row's lower line, and on a page's last row past the lower frame line:
// it is centred in its row instead.
int32_t cellTextTop(double textHeight)
{
    if (kCellTextTop + textHeight <= kTableRow)
        return kCellTextTop;
    return int32_t(std::floor((kTableRow - textHeight) / 2));
}

// A table piece's grid of `rows` rows, heading included, in page twips at `scale`.
int32_t tableHeight(int32_t rows, double scale)
{
    return int32_t(std::ceil(double(rows) * kTableRow * scale));
}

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
    const bool legible = fitPageWidth();
    // Rows as high as they print: a ladder shrunk to the page's width holds more of them.
    const double rowHeight = double(core::app().CellSize) * LadderScale;
    const double rows = rowHeight > 0 ? std::floor((settings.PrintPageHeight - 1200) / rowHeight) : 0.0;
    // Fewer than two rows a page and the compressed walk would never advance.
    if (rows < 2) {
        noteNotPrinted();
        dialogs::current().MsgBox(Variabili_A::LangText(TextPageTooShort), dialogs::vbExclamation);
        return;
    }
    if (!legible) {
        noteNotPrinted();
        dialogs::current().MsgBox(paperTooNarrowText(), dialogs::vbExclamation);
        return;
    }
    RowsPerPage = int16_t(std::min<double>(rows, INT16_MAX));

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

bool FormStampa::fitPageWidth()
{
    const render::PrintSettings& settings = render::printSettings();
    const render::PrintSwitches& switches = render::printSwitches();
    const int32_t cell = core::app().CellSize;
    // At smaller cells the last coil's text, ending 400 twips into column 17, passes the grid.
    const int32_t ladderRight = std::max(kLadderLeft + core::SheetColumns * cell, (core::SheetColumns - 1) * cell + 600);
    int32_t tableRight = kTableLeft;
    for (int32_t w : kColumnWidths)
        tableRight += w;
    const WidthFit ladder = fitWidth(settings.PrintPageWidth, kLadderLeft, ladderRight, cellFont().pointSizeF());
    const WidthFit tables = fitWidth(settings.PrintPageWidth, kTableLeft, tableRight, kTablePoints);
    LadderScale = ladder.scale;
    TableScale = tables.scale;

    bool anyTable = false;
    for (int i = 0; i < render::PrintTableCount; ++i)
        anyTable = anyTable || switches.table(i);
    const bool ladderPrinted = switches.AbilitaStampaSchema;
    // Only the parts that print count; the width needed holds them all.
    neededWidth_ = std::max(ladderPrinted ? ladder.needed : 0.0, anyTable ? tables.needed : 0.0);
    return (!ladderPrinted || ladder.legible) && (!anyTable || tables.legible);
}

QString FormStampa::paperTooNarrowText() const
{
    const render::PrintSettings& settings = render::printSettings();
    const auto millimetres = [](double twips) { return QString::number(qRound(twips * kMillimetresPerTwip)); };
    return Variabili_A::LangText(TextPaperTooNarrow)
        .arg(render::printerPaperName(), millimetres(settings.PrintPageWidth), millimetres(settings.PrintPageHeight + 400.0),
             QString::number(int(std::ceil(neededWidth_ * kMillimetresPerTwip))));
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
        const QString number = QStringLiteral(" pagina ") + QString::number(page);
        const int dateX = int((width / 2.0 - estimatedWidth(date, font)) / 2 + width / 2.0);
        const int numberX = int(width / 2.0 - estimatedWidth(number, font) / 2);
        int dateY = height - 450;
        // On a narrow paper the page number would run into the date: the date goes a line lower,
        // still on the paper.
        if (numberX + Picture1.textWidth(number + QLatin1Char(' ')) > dateX)
            dateY = std::min(dateY + int(std::ceil(Picture1.lineSpacing())), height + 400 - int(std::ceil(Picture1.lineSpacing())));
        Picture1.printText(QPoint(dateX, dateY), date);
        Picture1.printText(QPoint(numberX, height - 450), number);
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
    // The rows shrink towards the body's top left corner; the header keeps its size.
    if (LadderScale < 1.0)
        Picture1.scaleFrom(QPointF(kLadderLeft, kBodyTop), LadderScale);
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

int FormStampa::TablePieceRows(int32_t pageHeight, double scale)
{
    // A piece under its title line at the top of a page, its heading included, ends above the
    // footer.
    const int32_t room = pageHeight - kFooterAbove - kBodyTop - kGridBelowTitle;
    int rows = kPieceRows;
    while (rows > 1 && tableHeight(rows + 1, scale) > room)
        --rows;
    return rows;
}

int32_t FormStampa::PrintVariableTable(const QString& key, int32_t y, int32_t x)
{
    render::printUi().filterVariableWindow(key);
    const int pieceRows = TablePieceRows(render::printSettings().PrintPageHeight, TableScale);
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
    if (y + kGridBelowTitle + tableHeight(rows, TableScale) > render::printSettings().PrintPageHeight - kFooterAbove) {
        handOver();
        ++PrintPageNumber;
        WritePageHeader(PrintPageNumber);
        y = kBodyTop;
    }
    PrintLabelValue(y, 200, 3000, Variabili_A::LangText(672) + QStringLiteral(" :"), title);

    const QFont bodyFont = Picture1.font();
    const int32_t bodyColor = Picture1.foreColor();
    const int32_t top = y + kGridBelowTitle;
    // The grid shrinks towards its top left corner; its title line keeps its size.
    if (TableScale < 1.0)
        Picture1.scaleFrom(QPointF(x, top), TableScale);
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
    const int32_t textTop = cellTextTop(Picture1.textHeight());
    const auto rowTexts = [&](int32_t r, const std::array<QString, 3>& texts) {
        int32_t cellLeft = x;
        for (size_t c = 0; c < texts.size(); ++c) {
            Picture1.printTextWithin(QPoint(cellLeft + 45, top + r * kTableRow + textTop), texts[c].trimmed(), kColumnWidths[c] - 90);
            cellLeft += kColumnWidths[c];
        }
    };
    rowTexts(0, {Variabili_A::LangText(681), Variabili_A::LangText(682), Variabili_A::LangText(683)});
    for (size_t i = 0; i < GrigliaDati.size(); ++i)
        rowTexts(int32_t(i) + 1, {GrigliaDati[i].Nome, GrigliaDati[i].Indirizzo, GrigliaDati[i].Descrizione});
    Picture1.setFont(bodyFont);
    Picture1.setForeColor(bodyColor);
    if (TableScale < 1.0)
        Picture1.scaleFrom(QPointF(), 1.0);
    return top + tableHeight(rows, TableScale);
}
