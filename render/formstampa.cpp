#include "render/formstampa.h"

#include "core/sheet.h"
#include "core/state.h"
#include "platform/vb/fixedstring.h"
#include "platform/vb/numeric.h"
#include "render/printsettings.h"

#include <QCoreApplication>
#include <array>

using render::View;

namespace {

// Print colours, 24-bit RGB with red in the low byte.
constexpr int32_t kRed = 0x0000FF;
constexpr int32_t kMagenta = 0xFF00FF;
constexpr int32_t kBlack = 0;

constexpr int16_t kBodyTop = 600;
constexpr int16_t kBodyLeft = 200;

// Where a cell's text starts, from its cell's top left corner.
enum class Anchor {
    Cell,     // comments in column 0, rails, comparisons
    Indented, // comments in columns 1 to 17: 200 to the right
    Contact,  // 100 to the left
    Coil,     // 200 to the right in the code view, at the cell in the symbolic view; in column 17
              // ending 400 into the cell
    Title,    // separator titles: 120 down
};

// What one cell prints.
struct PrintCell {
    int picture = 0; // 0: nothing at all, neither text nor picture
    bool hasText = false;
    QString text;
    bool comment = false; // a comment on an empty cell, in the comment colours
    bool yields = false;  // a separator title in the symbolic view
    Anchor anchor = Anchor::Cell;
};

bool drawsNothing(int16_t kind)
{
    return kind < core::BLANK || kind > core::NAN_ || (kind >= 13 && kind <= 16) || kind == 18 || kind == 19;
}

PrintCell printCellOf(int32_t row, int col, View view)
{
    const core::Sheet& s = core::sheet();
    PrintCell cell;
    const int16_t kind = s.IndiceBitMapCella_RC(row, col);
    if (drawsNothing(kind))
        return cell;
    const QString& commentField = s.TestoDescrizioneCella_RC(row, col).str();
    const QString& codeField = s.TestoFunzioneLogicaEnumero_RC(row, col).str();
    const QString comment = vb::trimBlanks(commentField);
    const QString code = vb::trimBlanks(codeField);
    const bool untyped = s.IndiceTipoFunzioneLogicaCella_RC(row, col) == -1;
    // The symbolic view quotes comments of elements, and leaves them out while they are hidden.
    const bool quoted = !comment.isEmpty() && !core::sheetView().HideComments;
    const auto codeText = [&] {
        return code + QLatin1Char(' ') + vb::trimBlanks(s.TestoParametriFunzioneLogica_RC(row, col)) + QLatin1Char(' ')
               + comment;
    };
    const auto quotedComment = [&](const QString& text) { return QStringLiteral(" '") + text + QLatin1Char('\''); };

    cell.picture = kind;
    switch (kind) {
    case core::BLANK:
        // A comment of 65 to 80 characters keeps its end in the code field.
        cell.text = vb::trimBlanks(comment + codeField);
        cell.hasText = !cell.text.isEmpty();
        cell.comment = true;
        cell.anchor = col == 0 ? Anchor::Cell : Anchor::Indented;
        break;
    case core::VCC:
        cell.text = vb::trimBlanks(s.TestoFunzioneLogicaEnumero_RC(row, 0)) + comment;
        cell.hasText = true;
        break;
    case core::NA:
    case core::NC:
        if (untyped)
            cell.picture = kind == core::NA ? render::PrintPictureNaUntyped : render::PrintPictureNcUntyped;
        if (view == View::Code) {
            cell.text = codeText();
        } else {
            // A contact without symbolic name prints without its code.
            cell.text = render::symbolicText(row, col, QString());
            if (quoted)
                cell.text += quotedComment(comment);
        }
        cell.hasText = true;
        cell.anchor = Anchor::Contact;
        break;
    case core::BOB:
        if (untyped)
            cell.picture = render::PrintPictureBobUntyped;
        if (view == View::Code) {
            cell.text = codeText();
        } else {
            cell.text = render::symbolicText(row, col, code);
            if (quoted)
                cell.text += quotedComment(vb::rtrimBlanks(commentField));
        }
        cell.hasText = true;
        cell.anchor = Anchor::Coil;
        break;
    case core::SEPA:
        cell.text = vb::rtrimBlanks(commentField + codeField);
        if (view == View::Symbolic && !vb::trimBlanks(cell.text).isEmpty()) {
            cell.text = vb::trimBlanks(cell.text);
            cell.yields = true;
        }
        cell.hasText = true;
        cell.anchor = Anchor::Title;
        break;
    case core::IFF:
        if (view == View::Code) {
            // The stored text is bracketed; shorter texts have nothing between the brackets.
            const QString params = vb::trimBlanks(s.TestoParametriFunzioneLogica_RC(row, col));
            cell.text = (params.size() >= 2 ? params.mid(1, params.size() - 2) : QString()) + QLatin1Char(' ') + comment;
        } else {
            cell.text = render::symbolicComparison(row, col);
            if (quoted)
                cell.text += quotedComment(comment);
        }
        cell.hasText = true;
        break;
    default:
        break; // wires, junctions, NOT and edge contacts: their picture alone
    }
    return cell;
}

// Pending window messages run once, without user input: a click or key in the middle of a page
// could otherwise start a second print, edit the sheet or open another project.
void yieldWithoutUserInput()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Twips as the page geometry keeps them: 32-bit, as a row low on the largest paper (A0, some
// 67,000 twips high) lies far beyond 16 bits.
int32_t twips(double value)
{
    return vb::CLng(value);
}

} // namespace

FormStampa::FormStampa() = default;

render::PrintCanvas& FormStampa::canvas()
{
    return testCanvas_ ? *testCanvas_ : static_cast<render::PrintCanvas&>(Picture1);
}

void FormStampa::drawOnForTests(render::PrintCanvas* canvas)
{
    testCanvas_ = canvas;
    lblString.measureOn(this->canvas());
}

void FormStampa::WritePage(int16_t PrimaRiga, int16_t NumeroRighe)
{
    writeRows(PrimaRiga, NumeroRighe, View::Code);
}

void FormStampa::WritePageVar(int16_t PrimaRiga, int16_t NumeroRighe)
{
    writeRows(PrimaRiga, NumeroRighe, View::Symbolic);
}

bool FormStampa::IsEmptyRow(int32_t row)
{
    const core::Sheet& s = core::sheet();
    for (int col = 0; col < core::SheetColumns; ++col)
        if (s.IndiceBitMapCella_RC(row, col) != core::BLANK || !vb::trimBlanks(s.TestoDescrizioneCella_RC(row, col)).isEmpty())
            return false;
    return true;
}

void FormStampa::writeRows(int16_t first, int16_t count, View view)
{
    const render::PrintSettings& settings = render::printSettings();
    const int32_t running = render::bodyTextColor();
    const int32_t side = twips(render::cellSize());
    PageBodyTop = kBodyTop;
    canvas().setForeColor(running);
    int32_t printed = -1;
    // A run of empty rows prints as one row; a run that goes on from the page before starts
    // this page with one.
    bool inEmptyRun = false;
    for (int16_t n = 0; n < count; ++n) {
        const int32_t row = int32_t(first) + n;
        if (settings.PrintCompressed) {
            const bool empty = IsEmptyRow(row);
            if (empty && inEmptyRun)
                continue;
            inEmptyRun = empty;
        }
        ++printed;
        writeRow(row, twips(kBodyTop + double(printed) * side), view, running);
    }
    NextPrintRow = vb::CInt(double(first) + count); // a sheet row: 16-bit as the sheet's
}

void FormStampa::writeRow(int32_t row, int32_t top, View view, int32_t runningColor)
{
    render::PrintCanvas& c = canvas();
    const bool black = render::printSettings().PrintBlackText;
    const int32_t side = render::cellSize();
    std::array<PrintCell, core::SheetColumns> cells;
    std::array<int32_t, core::SheetColumns> lefts;
    for (int col = 0; col < core::SheetColumns; ++col) {
        cells[size_t(col)] = printCellOf(row, col, view);
        lefts[size_t(col)] = twips(kBodyLeft + double(col) * side);
    }
    // The grey cells lie under every text of the row, as an AND of the pictures would have them.
    for (int col = 0; col < core::SheetColumns; ++col) {
        const int picture = cells[size_t(col)].picture;
        if (picture != 0 && ImageList.ground(picture) != QColor(Qt::white))
            c.layGround(QPoint(lefts[size_t(col)], top), picture);
    }
    // Texts run on over the cells to their right and left: every picture of the row comes after
    // them, so its strokes lie over any text, as in the AND.
    for (int col = 0; col < core::SheetColumns; ++col) {
        const PrintCell& cell = cells[size_t(col)];
        if (cell.picture == 0 || !cell.hasText)
            continue;
        const int32_t x = lefts[size_t(col)];
        if (cell.yields)
            yieldWithoutUserInput();
        lblString.setCaption(cell.text);
        QPoint anchor(x, top);
        switch (cell.anchor) {
        case Anchor::Cell:
            break;
        case Anchor::Indented:
            anchor.setX(twips(x + 200.0));
            break;
        case Anchor::Contact:
            anchor.setX(twips(x - 100.0));
            break;
        case Anchor::Coil:
            if (col == core::SheetColumns - 1)
                anchor.setX(twips(double(col) * side - lblString.width() + 600)); // ends 400 into the cell
            else if (view == View::Code)
                anchor.setX(twips(x + 200.0));
            break;
        case Anchor::Title:
            anchor.setY(twips(top + 120.0));
            break;
        }
        if (cell.comment) {
            c.setForeColor(black ? kBlack : col == 0 ? kMagenta : kRed);
            c.printText(anchor, lblString.caption());
            c.setForeColor(runningColor);
        } else {
            c.printText(anchor, lblString.caption());
        }
    }
    for (int col = 0; col < core::SheetColumns; ++col)
        if (cells[size_t(col)].picture != 0)
            c.drawPicture(QPoint(lefts[size_t(col)], top), cells[size_t(col)].picture);
}
