/*
 * Runs the sheet editor window: a text-only toolbar of function-key buttons sits above a grid of
 * cell pictures and labels, with a vertical scroll bar whose value is the first sheet row shown.
 * Most editing, cursor, key and mouse behaviour lives in free functions in editor and in the Undo,
 * Clip, Mouse and Drag members, each of which is handed the form. The form itself keeps the
 * picture lists, the page writers, the highlight and the window fitting. Form_Load must follow
 * construction: it chooses the picture family and a light or dark background, lays out the cells
 * and only then sets GridReady, and Form_Resize draws only once GridReady is set. Grid, toolbar,
 * scroll and key handlers run through guarded, so a vb::Error is logged and shown rather than
 * escaping the Qt event.
 */
#include "editor/formsheet.h"

#include "core/c_file.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "editor/main_link.h"
#include "editor/placing.h"
#include "editor/rowshift.h"
#include "editor/sheet_cursor.h"
#include "editor/sheet_input.h"
#include "editor/sheet_monitor.h"
#include "platform/dialogs/dialogs.h"
#include "platform/shell/system.h"
#include "platform/vb/err.h"
#include "platform/vb/numeric.h"
#include "render/elementpictures.h"
#include "render/pagewriter.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

// The pointer pictures, from their text sources.
#include "install/pictures/imgdr_cont.xpm"
#include "install/pictures/imgdr_wire.xpm"
#include "install/pictures/imgeraser.xpm"

namespace {
// Colours are 0x00BBGGRR with red in the low byte, as vbRgb builds them: vbRgb(255, 0, 0) is
// 0x0000FF, and kYellow has red and green at 255 and blue at 0.
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kYellow = 0x00FFFF;
constexpr int32_t vbRgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// kNewBlank keys the blank background picture in the image lists; kIndex is a key held only for
// the moment needed to overlay the selection mark.
const QString kNewBlank = QStringLiteral("NEW_BLANK");
const QString kIndex = QStringLiteral("INDEX");

QFont labelFont(const QString& name, int16_t size, bool bold, bool italic, bool strike, bool underline)
{
    // The stored name stays as stored; where the machine lacks it, Qt draws its substitute, and
    // the labels measure themselves with the font actually drawn.
    QFont font(name.trimmed(), size > 0 ? size : 8);
    font.setBold(bold);
    font.setItalic(italic);
    font.setStrikeOut(strike);
    font.setUnderline(underline);
    return font;
}

QFont cellFont()
{
    const core::Settings& s = core::settings();
    return labelFont(s.CellFontName, s.CellFontSize, s.CellFontBold, s.CellFontItalic, s.CellFontStrike, s.CellFontUnderline);
}

// The keys the window sees before its controls, as the dispatch numbers them; 0 for the others.
int16_t keyCodeOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Backspace: return editor::vbKeyBack;
    case Qt::Key_Return:
    case Qt::Key_Enter: return editor::vbKeyReturn;
    case Qt::Key_Escape: return editor::vbKeyEscape;
    case Qt::Key_Left: return editor::vbKeyLeft;
    case Qt::Key_Up: return editor::vbKeyUp;
    case Qt::Key_Right: return editor::vbKeyRight;
    case Qt::Key_Down: return editor::vbKeyDown;
    default:
        // F1 to F12 map in order onto consecutive codes; F5, for example, gives vbKeyF1 + 4.
        if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
            return static_cast<int16_t>(editor::vbKeyF1 + (qtKey - Qt::Key_F1));
        return 0;
    }
}

// One toolbar entry: caption, key (also the action's object name) and whether it is checkable; tip
// is the LangText number of the tooltip.
struct ButtonDef {
    const char* caption;
    const char* key;
    bool toggle;
    int16_t tip; // 0: a separator
};
// In toolbar order; the separators have no key.
const ButtonDef kButtons[] = {
    {"F1", "vcc", false, 40}, {"F2", "na", false, 41}, {"F3", "nc", false, 42},
    {"F4", "hor", false, 43}, {"F5", "ver", false, 44}, {"F6", "bob", false, 45},
    {nullptr, nullptr, false, 0},
    {"F7", "F7", false, 29}, {"F8", "F8", false, 30}, {nullptr, nullptr, false, 0},
    {"F9", "F9", false, 34}, {"F10", "F10", false, 36}, {"F11", "F11", false, 39},
    {nullptr, nullptr, false, 0},
    {"F12", "F12", false, 673}, {nullptr, nullptr, false, 0},
    {"Des.", "F13", true, 686}, {"Font", "F14", true, 687}, {"D/Off", "F15", true, 688},
};
} // namespace

// Runs a handler and turns any vb::Error it throws into a logged and shown failure named by
// procedure, so no such error leaves a Qt slot; other exception types pass through.
template <class Handler>
void FormSheet::guarded(const char* procedure, Handler&& handler)
{
    try {
        handler();
    } catch (const vb::Error& e) {
        reportFailure(procedure, e);
    }
}

FormSheet::FormSheet()
{
    ToolbarSheet = new QToolBar(this);
    ToolbarSheet->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolbarSheet->setMovable(false);
    ToolbarSheet->setFloatable(false);
    ToolbarSheet->setFocusPolicy(Qt::NoFocus);
    ToolbarSheet->setMouseTracking(true);
    // A toolbar of its own colour over whatever background the sheet has.
    ToolbarSheet->setAutoFillBackground(true);
    for (const ButtonDef& b : kButtons) {
        // An entry without a key becomes a separator and gets no action.
        if (!b.key) {
            ToolbarSheet->addSeparator();
            continue;
        }
        QAction* a = ToolbarSheet->addAction(QString::fromLatin1(b.caption));
        // The key is the action's object name, which onToolbarTriggered passes to
        // ToolbarSheet_ButtonClick, and also the buttons_ key that ToolbarButton looks up.
        a->setObjectName(QString::fromLatin1(b.key));
        // Only Des., Font and D/Off are checkable, and buttonPressed reads their checked state.
        a->setCheckable(b.toggle);
        connect(a, &QAction::triggered, this, &FormSheet::onToolbarTriggered);
        buttons_[QString::fromLatin1(b.key)] = a;
    }

    // Three picture sets: light and dark feed the NT-family writers, chosen by ChiaroScuro, and
    // the Win9x set feeds the old-system writers.
    render::addElementPictures(ImageListSheetWhite, render::PictureSet::Light);
    render::addElementPictures(ImageListNeg, render::PictureSet::Dark);
    render::addElementPictures(ImageListSheet, render::PictureSet::Win9x);
    ImgDr_wire = imagelist::Picture{QImage(imgdr_wire), QStringLiteral("ImgDr_wire")};
    ImgDr_cont = imagelist::Picture{QImage(imgdr_cont), QStringLiteral("ImgDr_cont")};
    ImgEraser = imagelist::Picture{QImage(imgeraser), QStringLiteral("ImgEraser")};

    Grid = new render::SheetGrid(this);
    PageScrol = new QScrollBar(Qt::Vertical, this);
    PageScrol->setMinimum(0);
    PageScrol->setSingleStep(1);
    // A page step of 11 rows; the maximum is set later in Form_Resize from fitSheet.
    PageScrol->setPageStep(11);
    // It takes the focus at each selection, so that the page keys scroll.
    PageScrol->setFocusPolicy(Qt::StrongFocus);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // The grid keeps its fixed size at the top left, with the scroll bar beside it.
    body->addWidget(Grid, 0, Qt::AlignLeft | Qt::AlignTop);
    body->addWidget(PageScrol);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(ToolbarSheet);
    outer->addLayout(body, 1);

    // The window sees every key before the control that has the focus.
    installEventFilter(this);
    // findChildren runs only here, so the filter goes to the children that exist at construction;
    // toolbar buttons also lose the focus and track moves so the pointer can be reset over them.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->installEventFilter(this);
        if (child->parentWidget() == ToolbarSheet) {
            child->setFocusPolicy(Qt::NoFocus);
            child->setMouseTracking(true);
        }
    }

    connect(PageScrol, &QScrollBar::valueChanged, this, &FormSheet::onScrollValueChanged);
    // Each grid signal narrows its index, button and shift to int16_t and runs its handler under
    // guarded, with the handler's name as the procedure for the log.
    connect(Grid, &render::SheetGrid::imageMouseDown, this, [this](int index, int button, int shift, float x, float y) {
        guarded("Casella_MouseDown", [&] { Casella_MouseDown(int16_t(index), int16_t(button), int16_t(shift), x, y); });
    });
    connect(Grid, &render::SheetGrid::imageMouseMove, this, [this](int index, int button, int shift, float x, float y) {
        guarded("Casella_MouseMove", [&] { Casella_MouseMove(int16_t(index), int16_t(button), int16_t(shift), x, y); });
    });
    connect(Grid, &render::SheetGrid::imageMouseUp, this, [this](int index, int button, int shift, float x, float y) {
        guarded("Casella_MouseUp", [&] { Casella_MouseUp(int16_t(index), int16_t(button), int16_t(shift), x, y); });
    });
    connect(Grid, &render::SheetGrid::imageClick, this,
            [this](int index) { guarded("Casella_Click", [&] { Casella_Click(int16_t(index)); }); });
    connect(Grid, &render::SheetGrid::imageDblClick, this,
            [this](int index) { guarded("Casella_DblClick", [&] { Casella_DblClick(int16_t(index)); }); });
    connect(Grid, &render::SheetGrid::labelMouseDown, this, [this](int index, int button, int shift, float x, float y) {
        guarded("CasellaText_MouseDown", [&] { CasellaText_MouseDown(int16_t(index), int16_t(button), int16_t(shift), x, y); });
    });
    connect(Grid, &render::SheetGrid::labelMouseMove, this, [this](int index, int button, int shift, float x, float y) {
        guarded("CasellaText_MouseMove", [&] { CasellaText_MouseMove(int16_t(index), int16_t(button), int16_t(shift), x, y); });
    });
    connect(Grid, &render::SheetGrid::labelDblClick, this,
            [this](int index) { guarded("CasellaText_DblClick", [&] { CasellaText_DblClick(int16_t(index)); }); });
}

int32_t FormSheet::MediaRGB(int32_t color)
{
    // Averages the three channels of a 0x00BBGGRR colour and rounds with CLng; white 0xFFFFFF
    // gives 255, which counts as light above 100, while pure blue 0xFF0000 gives 85, which counts
    // as dark.
    const int32_t r = color & 0xFF;
    const int32_t g = (color >> 8) & 0xFF;
    const int32_t b = (color >> 16) & 0xFF;
    return vb::CLng((r + g + b) / 3.0);
}

QString FormSheet::CreaStringa(int32_t row, int16_t col)
{
    return render::CreaStringa(row, col);
}

QAction* FormSheet::ToolbarButton(const QString& key) const
{
    const auto it = buttons_.find(key);
    // Returns nullptr for a key not in kButtons.
    return it == buttons_.end() ? nullptr : it->second;
}

double FormSheet::twipsPerPixel() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen 96 dpi is assumed, and a conversion of zero or less falls back to 15 twips
    // per pixel, the value for 1440 twips per inch at 96 dpi.
    const double tpp = shell::twipsPerPixel(screen ? screen->logicalDotsPerInchX() : 96.0);
    return tpp > 0 ? tpp : 15.0;
}

// ---------------------------------------------------------------------------------------------
// Creation

void FormSheet::Form_Initialize()
{
    core::Settings& s = core::settings();
    Undo.ResetUndo();
    // Zero counts as unset, so all five colours receive defaults together; a stored background of
    // 0 is replaced by white along with the rest.
    if (s.SheetBackColor == 0) {
        s.SheetBackColor = kWhite;
        s.DescriptionColor = vbRgb(255, 0, 0);
        s.BookmarkColor = vbRgb(0, 40, 0);
        s.FunctionColor = vbRgb(0, 0, 255);
        s.AreaTitleColor = vbRgb(0, 0, 0);
    }
    // A blank font name resets the whole cell font to a default face, size 8 and no styles.
    if (s.CellFontName.trimmed().isEmpty()) {
        s.CellFontName = QStringLiteral("MS Sans Serif");
        s.CellFontSize = 8;
        s.CellFontBold = s.CellFontItalic = s.CellFontStrike = s.CellFontUnderline = false;
    }
}

void FormSheet::Form_Load()
{
    GridReady = false;
    Top = 0;
    Left = 70;
    // Width in twips is the scroll bar's width plus 32 pixels per column, converted, plus 150; at
    // 15 twips per pixel a 17-pixel bar with 10 columns gives (17 + 320)·15 + 150 = 5205.
    Width = qRound((PageScrol->sizeHint().width() + core::SheetColumns * 32) * twipsPerPixel()) + 150;
    // NtFs selects the writer family: true uses the light and dark lists, false the Win9x list on
    // a yellow back.
    NtFs = !shell::isWin9xSystem();
    if (!NtFs) {
        setBackColor(kYellow);
        PictureSfondo = imagelist::Picture{render::plainPicture(render::colorOf(kYellow)), QString()};
        ToolbarSheet->update();
        editor::mainLink().disableWin9xMenus();
    }

    // What follows the load as the window is first created.
    const core::Settings& s = core::settings();
    // The stored back colour replaces the yellow set just above; PutBlankPicture, called from
    // DispongoCaselle, rebuilds PictureSfondo from the settings colour as well.
    setBackColor(s.SheetBackColor);
    ToolbarButton(QStringLiteral("F14"))->setChecked(true);
    // ChiaroScuro must be set before DispongoCaselle, which picks the image list for the blank
    // picture by it.
    ChiaroScuro = MediaRGB(s.SheetBackColor) > 100;
    InizializzaMenus();
    CaricoCaselle();
    DispongoCaselle();
    // GridReady turns true only after the cells are laid out, so this Form_Resize is the first to
    // set VisibleRows and the scroll range and to draw the page.
    GridReady = true;
    Form_Resize();
    editor::mainLink().rebuildProjectTree();
    ToolbarSheet->update();
    core::sheetView().HideComments = false;
}

void FormSheet::setBackColor(int32_t color)
{
    BackColor = color;
    Grid->setBackColor(render::colorOf(color));
    update();
}

void FormSheet::paintEvent(QPaintEvent* event)
{
    // The window's own colour, not its palette's: the toolbar and the scroll bar keep theirs.
    QPainter(this).fillRect(event->rect(), render::colorOf(BackColor));
}

void FormSheet::CaricoCaselle()
{
    // The grid's controls exist with the grid; the first layout covers all its rows.
    core::sheetView().VisibleRows = render::PageRows;
}

void FormSheet::DispongoCaselle()
{
    // PutBlankPicture must come before the loop, which reads kNewBlank back from the list it has
    // just refilled.
    const double tpp = twipsPerPixel();
    core::sheetView().LastStepRight = true;
    // GridTop is the toolbar's height in twips, so the first row of cells starts just below the
    // toolbar.
    GridTop = qRound(ToolbarSheet->sizeHint().height() * tpp);
    Grid->setTwipsPerPixel(tpp);
    Grid->setOrigin(0, GridTop);

    PutBlankPicture();

    const imagelist::Picture& blank = (ChiaroScuro ? ImageListSheetWhite : ImageListNeg).Item(kNewBlank);
    const int32_t cell = render::cellSize();
    const QFont font = cellFont();
    for (int i = 0; i < core::sheetView().VisibleRows; ++i) {
        for (int j = 0; j < core::SheetColumns; ++j) {
            // Cells are indexed row-major; on a sheet 10 columns wide, row 2 column 3 is index 23.
            const int k = i * core::SheetColumns + j;
            render::GridImage& image = Casella(k);
            image.setPicture(blank);
            image.setTop(GridTop + i * cell);
            image.setLeft(j * cell);
            image.setSide(cell);
            image.setVisible(true);
            render::GridLabel& label = CasellaText(k);
            label.setTop(GridTop + i * cell);
            // Labels sit 100 twips right of their cell's left and stay hidden until showCellLabel.
            label.setLeft(100 + j * cell);
            label.setCaption(QString());
            label.setFont(font);
            label.setVisible(false);
        }
    }
}

void FormSheet::PutBlankPicture()
{
    PictureSfondo = imagelist::Picture{render::plainPicture(render::colorOf(core::settings().SheetBackColor)), QString()};
    imagelist::ImageList& list = ChiaroScuro ? ImageListSheetWhite : ImageListNeg;
    // A second set-up (a new window size) replaces the picture rather than failing on its key.
    if (list.Contains(kNewBlank))
        list.Remove(kNewBlank);
    list.Add(kNewBlank, PictureSfondo);
}

void FormSheet::InizializzaMenus()
{
    for (const ButtonDef& b : kButtons)
        if (b.key)
            ToolbarButton(QString::fromLatin1(b.key))->setToolTip(Variabili_A::LangText(b.tip));
}

void FormSheet::Form_QueryUnload(int& Cancel, int)
{
    if (!core::project().SheetModified)
        return;
    const int answer = dialogs::current().MsgBox(Variabili_A::LangText(115), dialogs::vbOKCancel, Variabili_A::LangText(114));
    if (answer != dialogs::vbOK)
        Cancel = 1;
}

void FormSheet::Form_Unload(int&)
{
    // Cleared on unload so that a later check finds no pending changes.
    core::project().SheetModified = false;
}

// ---------------------------------------------------------------------------------------------
// Fitting

void FormSheet::Form_Resize()
{
    const double tpp = twipsPerPixel();
    const int32_t cellSize = render::cellSize();
    const int toolbarPx = ToolbarSheet->sizeHint().height();
    const int32_t toolbarTwips = qRound(toolbarPx * tpp);
    // Outside an MDI client the height falls back to the toolbar plus 28 cells plus 35 twips.
    const int32_t inner = mainScaleHeight() > 0 ? mainScaleHeight() : toolbarTwips + 28 * cellSize + 35;
    // The fourth argument is 32 pixels in twips, 480 at 15 twips per pixel.
    const editor::SheetFit fit = editor::fitSheet(inner, toolbarTwips, cellSize, qRound(32 * tpp), core::sheet().SheetRows);

    // Cell side in pixels, at least 1; a 480-twip cell at 15 twips per pixel gives 32.
    const int cellPx = qMax(1, qRound(cellSize / tpp));
    Width = qRound((PageScrol->sizeHint().width() + core::SheetColumns * 32) * tpp) + 35;
    Height = fit.height;

    bool cursorMoved = false;
    // Before GridReady only the sizes change, and VisibleRows stays as CaricoCaselle left it.
    if (GridReady) {
        core::sheetView().VisibleRows = fit.visibleRows;
        cursorMoved = editor::keepCursorOnPage(*this);
    }
    // The grid holds exactly VisibleRows whole cells in height and SheetColumns cells in width.
    Grid->setFixedSize(core::SheetColumns * cellPx, core::sheetView().VisibleRows * cellPx);
    setFixedSize(qRound(Width / tpp), qRound(Height / tpp));
    if (GridReady) {
        PageScrol->setMaximum(fit.scrollMax);
        DispongoScrollBar();
        WritePage();
        VisualizzoCaselle();
        // The mark follows a cursor the shrink moved off the hidden rows.
        if (cursorMoved)
            MostraCursore();
    }
    // placeChanged is emitted on every fit, whether the grid is ready or not.
    emit placeChanged();
}

int32_t FormSheet::mainScaleHeight() const
{
    // The window's parent is its MDI sub-window frame, and the client area's height in twips is
    // used; the result is 0 when the window is not in an MDI area.
    const QMdiSubWindow* frame = qobject_cast<const QMdiSubWindow*>(parentWidget());
    const QMdiArea* client = frame ? frame->mdiArea() : nullptr;
    return client ? int32_t(qRound(client->height() * twipsPerPixel())) : 0;
}

void FormSheet::DispongoScrollBar()
{
    // The scroll bar matches the grid's pixel height, never less than 1.
    PageScrol->setFixedHeight(qMax(1, Grid->height()));
}

// ---------------------------------------------------------------------------------------------
// Page writers

const imagelist::ImageList& FormSheet::backgroundList() const
{
    return ChiaroScuro ? ImageListSheetWhite : ImageListNeg;
}

void FormSheet::WritePage()
{
    // While the monitor runs its writer is the only one: a fit or an edit draws the live page.
    if (editor::mainLink().debugPressed()) {
        editor::sheetMonitor().writePage(NtFs);
        return;
    }
    const bool symbols = core::sheetView().ShowSymbolNames;
    // ShowSymbolNames chooses the Symbolic view over the Code view, and NtFs chooses the family.
    if (symbols)
        NtFs ? WritePageVar() : WritePageVar_OldSys();
    else
        NtFs ? WritePageNor() : WritePageNor_OldSys();
}

void FormSheet::WritePageNor()
{
    render::writeEditorPage(*Grid, PageScrol->value(), render::View::Code, render::Family::Nt, backgroundList());
    // On a dark background the redraw has replaced the highlighted picture, so PageRefresh tells
    // EvidenziaCasella not to put back its saved picture.
    if (!ChiaroScuro)
        PageRefresh = true;
    ToolbarSheet->update();
}

void FormSheet::WritePageVar()
{
    render::writeEditorPage(*Grid, PageScrol->value(), render::View::Symbolic, render::Family::Nt, backgroundList());
    if (!ChiaroScuro)
        PageRefresh = true;
    ToolbarSheet->update();
}

void FormSheet::WritePageNor_OldSys()
{
    // The old-system writers use ImageListSheet whatever ChiaroScuro is, and never set
    // PageRefresh.
    render::writeEditorPage(*Grid, PageScrol->value(), render::View::Code, render::Family::Win9x, ImageListSheet);
    ToolbarSheet->update();
}

void FormSheet::WritePageVar_OldSys()
{
    render::writeEditorPage(*Grid, PageScrol->value(), render::View::Symbolic, render::Family::Win9x, ImageListSheet);
    ToolbarSheet->update();
}

void FormSheet::VisualizzoCaselle()
{
    const int visible = core::sheetView().VisibleRows;
    // Runs over all PageRows, so rows beyond VisibleRows that a shrink left behind are hidden
    // along with their labels; in visible rows the labels keep whatever visibility the writer gave
    // them.
    for (int i = 0; i < render::PageRows; ++i) {
        for (int j = 0; j < core::SheetColumns; ++j) {
            const int k = i * core::SheetColumns + j;
            if (i >= visible) {
                Casella(k).setVisible(false);
                CasellaText(k).setVisible(false);
            } else {
                Casella(k).setVisible(true);
            }
        }
    }
}

void FormSheet::EvidenziaCasella(int16_t index)
{
    // The cell marked last is read from the sheet view before the new index is marked.
    render::GridImage& previous = Casella(core::sheetView().HighlightedCellIndex);
    if (previous.borderStyle() == 1) {
        // A frame left from a light background.
        previous.setBorderStyle(0);
        MemPicture = previous.picture();
    }
    // The saved picture goes back only while the previous cell still shows the mark: a redraw
    // since then (a scroll, an edit) drew that cell anew, and its saved picture is out of date.
    if (PageRefresh)
        PageRefresh = false;
    else if (!markedPicture_.isNull() && previous.picture() == markedPicture_)
        previous.setPicture(MemPicture);
    render::GridImage& cell = Casella(index);
    MemPicture = cell.picture();
    // The cell's picture is held under kIndex only long enough for Overlay to combine it with
    // SELECTED, then removed; MemPicture keeps the unmarked picture for the next call to put back.
    ImageListNeg.Add(kIndex, cell.picture());
    markedPicture_ = ImageListNeg.Overlay(kIndex, QStringLiteral("SELECTED"));
    ImageListNeg.Remove(kIndex);
    cell.setPicture(markedPicture_);
}

void FormSheet::highlight(int16_t index)
{
    // A light background marks a cell with a border, a dark one by overlaying the selection
    // picture.
    if (ChiaroScuro) {
        Casella(core::sheetView().HighlightedCellIndex).setBorderStyle(0);
        Casella(index).setBorderStyle(1);
    } else {
        EvidenziaCasella(index);
    }
}

// ---------------------------------------------------------------------------------------------
// Cursor and scrolling

void FormSheet::SelezionaCasella_Click(int16_t Index) { editor::SelezionaCasella_Click(*this, Index); }
void FormSheet::MostraCursore() { editor::MostraCursore(*this); }
void FormSheet::CursoreDestra() { editor::CursoreDestra(*this); }
void FormSheet::CursoreSinistra() { editor::CursoreSinistra(*this); }
void FormSheet::CursoreSu() { editor::CursoreSu(*this); }
void FormSheet::CursoreGiu() { editor::CursoreGiu(*this); }

void FormSheet::PageScrolMaxRaised(int addedRows)
{
    // The scroll range grows by the number of rows added, so the new rows can be scrolled to.
    PageScrol->setMaximum(PageScrol->maximum() + addedRows);
}

void FormSheet::PageScrol_Change()
{
    editor::PageScrol_Change(*this);
}

void FormSheet::onScrollValueChanged()
{
    // Runs under guarded because Qt's valueChanged calls it directly.
    guarded("PageScrol_Change", [this] { PageScrol_Change(); });
}

int32_t FormSheet::firstRow() const
{
    // The scroll value is the first sheet row shown; a value of 40 shows the page from row 40.
    return PageScrol->value();
}

int32_t FormSheet::firstRowMax() const
{
    return PageScrol->maximum();
}

void FormSheet::setFirstRow(int32_t row)
{
    PageScrol->setValue(row);
}

void FormSheet::setScrollEnabled(bool enabled)
{
    if (!enabled) {
        // Qt moves the focus off a widget that is switched off; it comes back below.
        if (PageScrol->window()->focusWidget() == PageScrol)
            scrollHadFocus_ = true;
        PageScrol->setEnabled(false);
        return;
    }
    PageScrol->setEnabled(true);
    // The focus goes back only if the scroll bar held it when it was disabled.
    if (scrollHadFocus_) {
        scrollHadFocus_ = false;
        PageScrol->setFocus(Qt::OtherFocusReason);
    }
}

void FormSheet::focusScrollBar()
{
    PageScrol->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------------------------
// Keys, toolbar and pointer

const QWidget* FormSheet::keyReceiver() const
{
    const QWidget* focus = window()->focusWidget();
    // When the focus is outside this form, the form itself counts as the receiver.
    return focus && (focus == this || isAncestorOf(focus)) ? focus : this;
}

bool FormSheet::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the form and all its children, so acting only on the key's receiver
    // handles each press once.
    if (event->type() == QEvent::KeyPress && watched == static_cast<const QObject*>(keyReceiver()))
        return keyPress(static_cast<QKeyEvent*>(event));
    // Moving over the toolbar or any of its buttons resets the pointer.
    if (event->type() == QEvent::MouseMove && (watched == ToolbarSheet || watched->parent() == ToolbarSheet))
        guarded("ToolbarSheet_MouseMove", [this] { ToolbarSheet_MouseMove(); });
    return QWidget::eventFilter(watched, event);
}

bool FormSheet::keyPress(QKeyEvent* event)
{
    int16_t keyCode = keyCodeOf(event->key());
    // Keys that keyCodeOf does not map reach the control untouched.
    if (keyCode == 0)
        return false;
    const int16_t shift = static_cast<int16_t>(render::shiftCode(event->modifiers()));
    guarded("Form_KeyDown", [&] { Form_KeyDown(keyCode, shift); });
    // Form_KeyDown sets KeyCode to 0 to claim the key; a nonzero code afterwards lets the focused
    // control handle the key as well.
    if (keyCode != 0)
        return false;
    event->accept();
    return true;
}

void FormSheet::Form_KeyDown(int16_t& KeyCode, int16_t Shift)
{
    editor::Form_KeyDown(*this, KeyCode, Shift);
}

void FormSheet::onToolbarTriggered()
{
    // The sender is the triggered action, whose object name is its kButtons key.
    if (auto* a = qobject_cast<QAction*>(sender()))
        guarded("ToolbarSheet_ButtonClick", [&] { ToolbarSheet_ButtonClick(a->objectName()); });
}

void FormSheet::ToolbarSheet_ButtonClick(const QString& key)
{
    editor::ToolbarSheet_ButtonClick(*this, key);
}

void FormSheet::ToolbarSheet_MouseMove()
{
    // The default pointer over the toolbar.
    setMousePointer(0);
}

void FormSheet::IncrSheetSize()
{
    editor::IncrSheetSize(*this);
}

void FormSheet::setCellPicture(int16_t index, const QString& key, bool composite)
{
    // A plain picture comes straight from the Win9x list; a composite one overlays key on the
    // blank of the current light or dark list.
    if (!composite) {
        Casella(index).setPicture(ImageListSheet.Item(key));
        return;
    }
    const imagelist::Picture picture = backgroundList().Overlay(kNewBlank, key);
    // On a dark background MemPicture takes the new picture, so the next EvidenziaCasella restores
    // this one rather than an older picture.
    if (!ChiaroScuro)
        MemPicture = picture;
    Casella(index).setPicture(picture);
}

void FormSheet::showCellLabel(int16_t index, const QString& caption, int32_t leftOffset)
{
    render::GridLabel& label = CasellaText(index);
    label.setCaption(caption);
    label.setTop(Casella(index).top());
    // leftOffset is in twips from the cell's left, and the label shares the cell's top.
    label.setLeft(Casella(index).left() + leftOffset);
    label.setVisible(true);
}

void FormSheet::hideCellLabel(int16_t index, bool clearCaption)
{
    render::GridLabel& label = CasellaText(index);
    if (clearCaption)
        label.setCaption(QString());
    label.setVisible(false);
}

void FormSheet::F1Vcc() { editor::F1Vcc(*this); }
void FormSheet::F2ContattoNA() { editor::F2ContattoNA(*this); }
void FormSheet::F3ContattoNC() { editor::F3ContattoNC(*this); }
void FormSheet::F4Orizzontale() { editor::F4Orizzontale(*this); }
void FormSheet::F5Verticale() { editor::F5Verticale(*this); }
void FormSheet::F6Bobina() { editor::F6Bobina(*this); }
void FormSheet::CancellaCasella() { editor::CancellaCasella(*this); }

void FormSheet::GetStillPage(int16_t numRighe, int16_t numColonne, int32_t inizio)
{
    // Copies the page region into the undo memory before the edit changes it.
    Undo.keep(editor::StillPage::copy(numRighe, numColonne, inizio));
}

void FormSheet::keepStillPage(editor::StillPage&& page) { Undo.keep(std::move(page)); }

void FormSheet::InsertButton()
{
    // Undo learns of a row shift only when the insert took place; DeleteButton follows the same
    // rule.
    if (editor::InsertButton(*this))
        Undo.rowsMoved();
}

void FormSheet::DeleteButton()
{
    if (editor::DeleteButton(*this))
        Undo.rowsMoved();
}
void FormSheet::F9Taglia() { Clip.F9Taglia(*this); }
void FormSheet::F10Copia() { Clip.F10Copia(*this); }
void FormSheet::F11Incolla() { Clip.F11Incolla(*this); }
void FormSheet::CopiaBlocco(int32_t first, int32_t last) { Clip.CopiaBlocco(first, last); }
void FormSheet::CancellaBlocco(int32_t first, int32_t last) { Clip.CancellaBlocco(*this, first, last); }
void FormSheet::UnFa() { Undo.UnFa(*this); }
void FormSheet::ResetUndo() { Undo.ResetUndo(); }

bool FormSheet::buttonPressed(const QString& key) const
{
    const QAction* a = ToolbarButton(key);
    return a && a->isChecked();
}

void FormSheet::setMousePointer(int16_t style)
{
    MousePointer = style;
    switch (style) {
    case 11:
        setCursor(Qt::WaitCursor);
        break;
    case 14:
        setCursor(Qt::WhatsThisCursor);
        break;
    case 99:
        // With no icon set, style 99 falls back to the default pointer; any unknown style does
        // too.
        if (MouseIcon.isNull())
            unsetCursor();
        else
            setCursor(QCursor(QPixmap::fromImage(MouseIcon.image)));
        break;
    default:
        unsetCursor();
        break;
    }
}

void FormSheet::CambiaFont(const QString& SelectedFont, int16_t SelectedSize, bool SelectedBold, bool SelectedItalic,
                           bool SelectedStrike, bool SelectedUnderline)
{
    const QFont font = labelFont(SelectedFont, SelectedSize, SelectedBold, SelectedItalic, SelectedStrike, SelectedUnderline);
    const int rows = core::sheetView().VisibleRows;
    // Every label of the visible rows is hidden and given the new font; rows below VisibleRows
    // keep their old font.
    for (int k = 0; k < rows * core::SheetColumns; ++k) {
        render::GridLabel& label = CasellaText(k);
        label.setVisible(false);
        label.setFont(font);
    }
}

// ---------------------------------------------------------------------------------------------
// Cells

void FormSheet::Casella_Click(int16_t)
{
    editor::Casella_Click(*this);
}

void FormSheet::Casella_DblClick(int16_t Index) { Mouse.Casella_DblClick(*this, Index); }

void FormSheet::Casella_MouseDown(int16_t Index, int16_t Button, int16_t Shift, float X, float Y)
{
    Mouse.Casella_MouseDown(*this, Index, Button, Shift, X, Y);
}

void FormSheet::Casella_MouseMove(int16_t Index, int16_t Button, int16_t Shift, float X, float Y)
{
    Mouse.Casella_MouseMove(*this, Index, Button, Shift, X, Y);
}

void FormSheet::Casella_MouseUp(int16_t Index, int16_t Button, int16_t Shift, float X, float Y)
{
    Mouse.Casella_MouseUp(*this, Index, Button, Shift, X, Y);
}

void FormSheet::StartErase() { Mouse.StartErase(*this); }
void FormSheet::DragCell() { Drag.DragCell(*this); }
void FormSheet::OverCell(int16_t previousRow, int16_t previousCol) { Drag.OverCell(*this, previousRow, previousCol); }
void FormSheet::DropCell() { Drag.DropCell(*this); }
void FormSheet::CrossCell(int16_t X) { Drag.CrossCell(*this, X); }

void FormSheet::setMouseIcon(const QString& image)
{
    // Any name other than the wire and contact pictures selects the eraser.
    if (image == QLatin1String("ImgDr_wire"))
        MouseIcon = ImgDr_wire;
    else if (image == QLatin1String("ImgDr_cont"))
        MouseIcon = ImgDr_cont;
    else
        MouseIcon = ImgEraser;
    setMousePointer(99);
}

void FormSheet::setMemPicture(const QString& key)
{
    // Pictures come from the dark list whatever ChiaroScuro is, since MemPicture is put back only
    // on the dark-background path.
    MemPicture = key == kNewBlank ? ImageListNeg.Item(kNewBlank) : ImageListNeg.Overlay(kNewBlank, key);
}

void FormSheet::takeDragPicture(int16_t index)
{
    // The image at DragImageIndex takes the dragged cell's picture and side; showDragImage later
    // places it over a cell.
    render::GridImage& drag = Casella(render::DragImageIndex);
    drag.setPicture(Casella(index).picture());
    drag.setSide(Casella(index).side());
}

void FormSheet::showDragImage(int16_t index)
{
    render::GridImage& drag = Casella(render::DragImageIndex);
    drag.setLeft(Casella(index).left());
    drag.setTop(Casella(index).top());
    drag.setVisible(true);
}

void FormSheet::hideDragImage()
{
    Casella(render::DragImageIndex).setVisible(false);
}

void FormSheet::CasellaText_MouseDown(int16_t Index, int16_t Button, int16_t Shift, float X, float Y)
{
    editor::CasellaText_MouseDown(*this, Index, Button, Shift, X, Y);
}

void FormSheet::CasellaText_MouseMove(int16_t Index, int16_t Button, int16_t Shift, float X, float Y)
{
    editor::CasellaText_MouseMove(*this, Index, Button, Shift, X, Y);
}

void FormSheet::CasellaText_DblClick(int16_t Index)
{
    editor::CasellaText_DblClick(*this, Index);
}

// ---------------------------------------------------------------------------------------------
// Failures

void FormSheet::reportFailure(const char* procedure, const vb::Error& error)
{
    // Err holds the failure while LogError runs and is then cleared; if logging itself fails, that
    // goes only to qWarning, and the user still sees the message box.
    vb::Err().Set(error);
    try {
        C_File::LogError(QString::fromLatin1(procedure));
    } catch (const vb::Error& logError) {
        qWarning("LogErr.txt cannot take the failure of %s: %s", procedure, qPrintable(logError.description()));
    }
    vb::Err().Clear();
    dialogs::current().MsgBox(Variabili_A::LangText(942) + QLatin1Char(' ') + error.description(),
                              dialogs::vbOKOnly | dialogs::vbExclamation);
}
