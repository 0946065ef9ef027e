/*
 * Turns each sheet cell into what the editor page shows, and writes the visible rows into a grid
 * of picture and label cells. lookOf picks a cell's picture key, caption, colour and label place
 * from its kind, the view and the family. PagePictures builds each picture once per page. showCell
 * lays one look onto one grid cell. writeEditorPage reads the status panel count, draws every
 * visible cell, then writes the cursor status. CreaStringa supplies the parameter text inside
 * symbolic captions.
 */
#include "render/pagewriter.h"

#include "core/sheet.h"
#include "core/state.h"
#include "platform/vb/fixedstring.h"
#include "render/page_ui.h"

#include <QStringBuilder>

namespace render {
namespace {

// The base picture that the Nt family overlays each key onto; other families take the key's
// picture alone.
const QString kNewBlank = QStringLiteral("NEW_BLANK");

// Names the picture of kinds that lookOf has no case for; any kind not listed shows the empty-cell
// picture.
QString keyOfKind(int16_t kind)
{
    switch (kind) {
    case core::VCC: return QStringLiteral("VCC");
    case core::WIRE: return QStringLiteral("WIRE");
    case core::NODO: return QStringLiteral("NODO");
    case core::NODOV: return QStringLiteral("NODOV");
    case core::WIREV: return QStringLiteral("WIREV");
    case core::CURVA1: return QStringLiteral("CURVA1");
    case core::CURVA2: return QStringLiteral("CURVA2");
    case core::NODOVD: return QStringLiteral("NODOVD");
    case core::NOTT: return QStringLiteral("NOTT");
    case core::NAP: return QStringLiteral("NAP");
    case core::NAN_: return QStringLiteral("NAN");
    default: return QStringLiteral("BLANK");
    }
}

} // namespace

// The function name, or `fallback` when the name is blank, followed by the bracketed parameters if
// there are any. For example, name "Motor" with parameters "A , B" gives "Motor ( A , B )".
QString symbolicText(int32_t row, int col, const QString& fallback)
{
    const core::Sheet& s = core::sheet();
    QString name = vb::trimBlanks(s.TestoNomeFunzione_RC(row, col));
    if (name.isEmpty())
        name = fallback;
    const QString params = vb::trimBlanks(CreaStringa(row, col));
    return params.isEmpty() ? name : name + QStringLiteral(" ( ") + params + QStringLiteral(" )");
}

// Every slot adds its trimmed name, so an empty slot still adds a blank and blanks can double.
QString symbolicComparison(int32_t row, int col)
{
    const core::Sheet& s = core::sheet();
    QStringList texts;
    for (int slot = 0; slot < core::ParamSlots; ++slot)
        texts << vb::trimBlanks(s.TestoNomeParametro_NRC(slot, row, col));
    return texts.join(QLatin1Char(' '));
}

int32_t cellSize()
{
    const int16_t size = core::app().CellSize;
    // Any size of 0 or below falls back to 480.
    return size > 0 ? size : 480;
}

CellLook lookOf(int32_t row, int col, View view, Family family, PageOwner owner)
{
    const core::Sheet& s = core::sheet();
    const core::Settings& colors = core::settings();
    const int16_t kind = s.IndiceBitMapCella_RC(row, col);
    const QString& description = s.TestoDescrizioneCella_RC(row, col).str();
    const QString comment = s.TestoDescrizioneCella_RC(row, col).trimmedView().toString();
    // Most cells of a page are wires and empty cells: the texts only labels show are built for
    // the cells that have a label.
    auto codeView = [&] { return s.TestoFunzioneLogicaEnumero_RC(row, col).trimmedView(); };
    auto code = [&] { return codeView().toString(); };
    auto params = [&] { return s.TestoParametriFunzioneLogica_RC(row, col).trimmedView(); };
    auto noType = [&] { return s.IndiceTipoFunzioneLogicaCella_RC(row, col) == -1; };
    // Comments are added to captions only while the view shows comments.
    const bool withComment = !comment.isEmpty() && !core::sheetView().HideComments;
    auto addComment = [&](QString& text) {
        if (withComment)
            text += QStringLiteral(" '") % comment % QLatin1Char('\'');
    };

    CellLook look;
    look.toolTip = comment;
    switch (kind) {
    case core::BLANK: {
        look.key = QStringLiteral("BLANK");
        // A comment of 65 to 80 characters keeps its end in the code field. Most empty cells
        // have neither.
        const auto& end = s.TestoFunzioneLogicaEnumero_RC(row, col);
        if (end.trimmedView().isEmpty())
            look.caption = comment;
        else
            look.caption = vb::trimBlanks(comment + end.str());
        look.labelShown = !look.caption.isEmpty();
        // Column 0 comments use the bookmark colour and start at the row's left edge; other
        // columns use the description colour at the cell.
        look.color = col == 0 ? colors.BookmarkColor : colors.DescriptionColor;
        look.place = col == 0 ? LabelPlace::RowStart : LabelPlace::Start;
        break;
    }
    case core::NA:
    case core::NC: {
        // On the monitor, an NC contact shows the NA picture unless the settings keep the NC
        // symbol.
        const bool open = kind == core::NA || (owner == PageOwner::Monitor && !core::settings().KeepNcSymbol);
        look.key = open ? (noType() ? QStringLiteral("NA_NEW") : QStringLiteral("NA"))
                        : (noType() ? QStringLiteral("NC_NEW") : QStringLiteral("NC"));
        if (view == View::Symbolic) {
            look.caption = symbolicText(row, col, code());
            addComment(look.caption);
        } else if (withComment) {
            look.caption = codeView() % QLatin1Char(' ') % params() % QStringLiteral(" '") % comment % QLatin1Char('\'');
        } else {
            look.caption = codeView() % QLatin1Char(' ') % params();
        }
        look.labelShown = true;
        look.color = colors.FunctionColor;
        look.place = LabelPlace::Contact;
        break;
    }
    case core::BOB: {
        look.key = noType() ? QStringLiteral("BOB_NEW") : QStringLiteral("BOB");
        const QStringView op = codeView();
        // "c": the editor's comment is program text
        const bool opShown = owner == PageOwner::Monitor || !(family == Family::Nt && op == QLatin1String("c"));
        QString text;
        if (view == View::Symbolic) {
            text = symbolicText(row, col, op.toString());
        } else if (opShown) {
            if (withComment)
                text = op % QLatin1Char(' ') % params() % QStringLiteral(" '") % vb::rtrimBlanksView(description) % QLatin1Char('\'');
            else
                text = op % QLatin1Char(' ') % params();
        }
        // For example, Nt editor, op "c", comment "start": text stays empty, then becomes "
        // 'start'".
        if (withComment && (view == View::Symbolic || !opShown))
            text += QStringLiteral(" '") + vb::rtrimBlanks(description) + QLatin1Char('\'');
        look.caption = text;
        look.labelShown = true;
        look.color = colors.FunctionColor;
        look.place = LabelPlace::Coil;
        break;
    }
    case core::SEPA: {
        look.key = QStringLiteral("SEPA");
        // The title may run on from the comment field into the code field.
        look.caption = vb::trimBlanks(description + s.TestoFunzioneLogicaEnumero_RC(row, col).str());
        look.labelShown = !look.caption.isEmpty();
        look.color = colors.AreaTitleColor;
        look.place = LabelPlace::Title;
        break;
    }
    case core::IFF: {
        look.key = QStringLiteral("IFF");
        QString text;
        if (view == View::Symbolic) {
            text = symbolicComparison(row, col);
        } else {
            // For example, "[X>5]" gives "X>5", and a stored text of one character gives an empty
            // caption.
            const QStringView stored = params();
            // The stored text is bracketed; shorter texts have nothing between the brackets.
            if (stored.size() >= 2)
                text = stored.mid(1, stored.size() - 2).toString();
        }
        look.caption = text;
        addComment(look.caption);
        look.labelShown = true;
        look.color = colors.FunctionColor;
        look.place = LabelPlace::Comparison;
        break;
    }
    default:
        // Kinds without a picture of their own (older files carry some) show an empty cell.
        look.key = keyOfKind(kind);
        break;
    }
    return look;
}

PagePictures::PagePictures(const imagelist::ImageList& list, Family family)
    : list_(list)
    , family_(family)
{
}

// Linear search over the pictures made so far; the first request for a key builds the picture with
// the family's rule and keeps it.
const imagelist::Picture& PagePictures::of(const QString& key)
{
    for (const auto& [made, picture] : made_)
        if (made == key)
            return picture;
    made_.emplace_back(key, family_ == Family::Nt ? list_.Overlay(kNewBlank, key) : list_.Item(key));
    return made_.back().second;
}

void showCell(SheetGrid& grid, int index, const CellLook& look, PagePictures& pictures)
{
    // Every call resets the label: it is hidden, set to the cell's start and its caption replaced,
    // so a reused grid cell keeps nothing of its last look. It is shown again only once placed.
    GridImage& image = grid.Casella(index);
    GridLabel& label = grid.CasellaText(index);
    const int col = index % PageColumns;
    // For example, with a cell size of 480, column 2 starts at 480 * 2 + 300 = 1260.
    const int32_t start = cellSize() * col + 300;

    image.setToolTipText(look.toolTip);
    label.setVisible(false);
    label.setLeft(start);
    label.setTop(image.top());
    image.setPicture(pictures.of(look.key));
    label.setCaption(look.labelShown ? look.caption : QString());
    if (!look.labelShown)
        return;
    label.setForeColor(look.color);
    switch (look.place) {
    case LabelPlace::Start:
        break;
    case LabelPlace::RowStart:
        label.setLeft(0);
        break;
    case LabelPlace::Contact:
        // A label narrower than 500 starts 200 left of the cell start, a wider one 400 left: 1060
        // or 860 in column 2.
        label.setLeft(start - (label.width() < 500 ? 200 : 400));
        break;
    case LabelPlace::Coil:
        // In the last column the label ends 400 past that column's left edge, so a long coil text
        // runs left over the row. Other coils start 100 left of the cell start.
        label.setLeft(col == PageColumns - 1 ? (PageColumns - 1) * cellSize() - label.width() + 400 : start - 100);
        break;
    case LabelPlace::Comparison:
        label.setLeft(start - 400);
        break;
    case LabelPlace::Title:
        label.setTop(image.top() + 100);
        label.setLeft(image.left());
        break;
    }
    label.setVisible(true);
}

void writeEditorPage(SheetGrid& grid, int32_t firstRow, View view, Family family, const imagelist::ImageList& list)
{
    // The panel count is taken before any cell is drawn and is handed to showCursorStatus at the
    // end.
    const int panels = pageUi().statusPanelCount();
    PagePictures pictures(list, family);
    const int rows = core::sheetView().VisibleRows;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < PageColumns; ++j)
            showCell(grid, i * PageColumns + j, lookOf(firstRow + i, j, view, family), pictures);
    showCursorStatus(panels, firstRow);
}

// ---------------------------------------------------------------------------------------------
// Parameter display text

namespace {

bool oneOf(QChar c, const char* set)
{
    for (const char* p = set; *p; ++p)
        if (c == QLatin1Char(*p))
            return true;
    return false;
}

// Operator words and byte-count texts are set off from their neighbours by a single blank, never
// by a comma.
bool joinedByBlank(const QString& t)
{
    static const QStringList words = {QStringLiteral("OR"), QStringLiteral("AND"), QStringLiteral("XOR"),
                                      QStringLiteral("ROR"), QStringLiteral("ROL")};
    return words.contains(t) || t.contains(QStringLiteral("N\u00B0 byte"));
}

} // namespace

// Joins the parameter slots into one text. Between two non-empty neighbours it puts " , ", a
// single blank, or nothing, and operators are parted from their operands.
QString CreaStringa(int32_t row, int col)
{
    const core::Sheet& s = core::sheet();
    QString t[core::ParamSlots];
    for (int k = 0; k < core::ParamSlots; ++k) {
        QString text = vb::trimBlanks(s.TestoNomeParametro_NRC(k, row, col));
        // A blank after the first "=" that stands inside the text.
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        // Only an "=" with text on both sides is split: "A=5" becomes "A= 5", while "=5" and "A="
        // stay as they are.
        if (eq > 0 && eq < text.size() - 1 && text[eq + 1] != QLatin1Char(' '))
            text = text.left(eq + 1) + QLatin1Char(' ') + text.mid(eq + 1);
        t[k] = text;
    }
    QString out[core::ParamSlots] = {t[0], t[1], t[2], t[3]};
    QString sep[core::ParamSlots - 1];
    for (int k = 0; k < core::ParamSlots - 1; ++k) {
        const QString& left = t[k];
        const QString& right = t[k + 1];
        if (left.isEmpty() || right.isEmpty())
            continue;
        sep[k] = QStringLiteral(" ");
        if (joinedByBlank(left) || joinedByBlank(right))
            continue;
        // A left text ending in an operator, comma, point or "[" is joined with a single blank.
        if (oneOf(left.back(), "-+*/=<>,.["))
            continue;
        const QChar first = right.front();
        // An ordinary right text is comma-separated: "A", "B" gives "A , B". A leading operator is
        // split from its operand: "X", "-5" gives "X - 5". A leading point joins directly: "X",
        // ".3" gives "X.3". A leading ",", "]" or "#" keeps the single blank.
        if (!oneOf(first, "-+*/!=<>,.]#"))
            sep[k] = QStringLiteral(" , ");
        else if (oneOf(first, "-+*/!=<>"))
            out[k + 1] = vb::trimBlanks(QString(first) + QLatin1Char(' ') + vb::trimBlanks(right.mid(1)));
        else if (first == QLatin1Char('.'))
            sep[k].clear();
    }
    return out[0] + sep[0] + out[1] + sep[1] + out[2] + sep[2] + out[3];
}

} // namespace render
