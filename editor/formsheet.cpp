#include "editor/formsheet.h"

#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "editor/sheet_monitor.h"
#include "platform/shell/system.h"
#include "platform/vb/numeric.h"
#include "render/elementpictures.h"
#include "render/pagewriter.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t vbRgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

const QString kNewBlank = QStringLiteral("NEW_BLANK");
const QString kIndex = QStringLiteral("INDEX");

QFont cellFont()
{
    const core::Settings& s = core::settings();
    // The stored name stays as stored; where the machine lacks it, Qt draws its substitute, and
    // the labels measure themselves with the font actually drawn.
    QFont font(s.CellFontName.trimmed(), s.CellFontSize > 0 ? s.CellFontSize : 8);
    font.setBold(s.CellFontBold);
    font.setItalic(s.CellFontItalic);
    font.setStrikeOut(s.CellFontStrike);
    font.setUnderline(s.CellFontUnderline);
    return font;
}

struct ButtonDef {
    const char* caption;
    const char* key;
    bool toggle;
    int16_t tip; // 0: a separator
};
// In toolbar order; the separators have no key.
const ButtonDef kButtons[] = {
    {"F1", "vcc", false, 40}, {"F2", "na", false, 41}, {"F3", "nc", false, 42}, {"F4", "hor", false, 43},
    {"F5", "ver", false, 44}, {"F6", "bob", false, 45}, {nullptr, nullptr, false, 0},
    {"F7", "F7", false, 29}, {"F8", "F8", false, 30}, {nullptr, nullptr, false, 0},
    {"F9", "F9", false, 34}, {"F10", "F10", false, 36}, {"F11", "F11", false, 39}, {nullptr, nullptr, false, 0},
    {"F12", "F12", false, 673}, {nullptr, nullptr, false, 0},
    {"Des.", "F13", true, 686}, {"Font", "F14", true, 687}, {"D/Off", "F15", true, 688},
};
} // namespace

FormSheet::FormSheet()
{
    ToolbarSheet = new QToolBar(this);
    ToolbarSheet->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolbarSheet->setMovable(false);
    ToolbarSheet->setFloatable(false);
    for (const ButtonDef& b : kButtons) {
        if (!b.key) {
            ToolbarSheet->addSeparator();
            continue;
        }
        QAction* a = ToolbarSheet->addAction(QString::fromLatin1(b.caption));
        a->setObjectName(QString::fromLatin1(b.key));
        a->setCheckable(b.toggle);
        // The editing commands come with the editor.
        a->setEnabled(false);
        buttons_[QString::fromLatin1(b.key)] = a;
    }

    render::addElementPictures(ImageListSheetWhite, render::PictureSet::Light);
    render::addElementPictures(ImageListNeg, render::PictureSet::Dark);
    render::addElementPictures(ImageListSheet, render::PictureSet::Win9x);

    Grid = new render::SheetGrid(this);
    PageScrol = new QScrollBar(Qt::Vertical, this);
    PageScrol->setMinimum(0);
    PageScrol->setSingleStep(1);
    PageScrol->setPageStep(11);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(Grid, 0, Qt::AlignLeft | Qt::AlignTop);
    body->addWidget(PageScrol);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(ToolbarSheet);
    outer->addLayout(body, 1);

    connect(PageScrol, &QScrollBar::valueChanged, this, &FormSheet::PageScrol_Change);
}

int32_t FormSheet::MediaRGB(int32_t color)
{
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
    return it == buttons_.end() ? nullptr : it->second;
}

double FormSheet::twipsPerPixel() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double tpp = shell::twipsPerPixel(screen ? screen->logicalDotsPerInchX() : 96.0);
    return tpp > 0 ? tpp : 15.0;
}

int FormSheet::cellPixels() const
{
    return qMax(1, qRound(render::cellSize() / twipsPerPixel()));
}

void FormSheet::Form_Initialize()
{
    core::Settings& s = core::settings();
    ReadIndex = 0;
    WriteIndex = 0;
    EmptyBuffer = true;
    if (s.SheetBackColor == 0) {
        s.SheetBackColor = kWhite;
        s.DescriptionColor = vbRgb(255, 0, 0);
        s.BookmarkColor = vbRgb(0, 40, 0);
        s.FunctionColor = vbRgb(0, 0, 255);
        s.AreaTitleColor = vbRgb(0, 0, 0);
    }
    if (s.CellFontName.trimmed().isEmpty()) {
        s.CellFontName = QStringLiteral("MS Sans Serif");
        s.CellFontSize = 8;
        s.CellFontBold = s.CellFontItalic = s.CellFontStrike = s.CellFontUnderline = false;
    }
    Grid->setBackColor(render::colorOf(s.SheetBackColor));
    ChiaroScuro = MediaRGB(s.SheetBackColor) > 100;
    GridReady = false;
    core::sheetView().VisibleRows = 28;
    DispongoCaselle();
    ToolbarButton(QStringLiteral("F14"))->setChecked(true);
    GridReady = true;
    Form_Resize();
}

void FormSheet::Form_Load()
{
    Top = 0;
    Left = 70;
    NtFs = true;
    InizializzaMenus();
}

void FormSheet::DispongoCaselle()
{
    const double tpp = twipsPerPixel();
    GridTop = qRound(ToolbarSheet->sizeHint().height() * tpp);
    Grid->setTwipsPerPixel(tpp);
    Grid->setOrigin(0, GridTop);

    PictureSfondo = imagelist::Picture{render::plainPicture(render::colorOf(core::settings().SheetBackColor)), QString()};
    imagelist::ImageList& list = ChiaroScuro ? ImageListSheetWhite : ImageListNeg;
    // A second set-up (a new window size) replaces the picture rather than failing on its key.
    if (list.Contains(kNewBlank))
        list.Remove(kNewBlank);
    list.Add(kNewBlank, PictureSfondo);

    const imagelist::Picture& blank = list.Item(kNewBlank);
    const int32_t cell = render::cellSize();
    const QFont font = cellFont();
    for (int i = 0; i < core::sheetView().VisibleRows; ++i) {
        for (int j = 0; j < core::SheetColumns; ++j) {
            const int k = i * core::SheetColumns + j;
            render::GridImage& image = Casella(k);
            image.setPicture(blank);
            image.setTop(GridTop + i * cell);
            image.setLeft(j * cell);
            image.setSide(cell);
            image.setVisible(true);
            render::GridLabel& label = CasellaText(k);
            label.setTop(GridTop + i * cell);
            label.setLeft(100 + j * cell);
            label.setCaption(QString());
            label.setFont(font);
            label.setVisible(false);
        }
    }
}

void FormSheet::InizializzaMenus()
{
    for (const ButtonDef& b : kButtons)
        if (b.key)
            ToolbarButton(QString::fromLatin1(b.key))->setToolTip(Variabili_A::LangText(b.tip));
}

void FormSheet::Form_Resize()
{
    const double tpp = twipsPerPixel();
    const int32_t cellSize = render::cellSize();
    const int toolbarPx = ToolbarSheet->sizeHint().height();
    const int32_t toolbarTwips = qRound(toolbarPx * tpp);
    const int32_t inner = mainScaleHeight() > 0 ? mainScaleHeight() : toolbarTwips + 28 * cellSize + 35;
    int visible = (inner - toolbarTwips - 35) / cellSize;

    const int cell = cellPixels();
    const int scrollPx = PageScrol->sizeHint().width();
    Width = qRound((scrollPx + core::SheetColumns * cell) * tpp) + 35;
    Height = toolbarTwips + qRound(visible * cell * tpp) + 35;

    if (GridReady) {
        visible = qBound(1, visible, 28);
        core::sheetView().VisibleRows = static_cast<int16_t>(visible);
    }
    Grid->setFixedSize(core::SheetColumns * cell, core::sheetView().VisibleRows * cell);
    setFixedSize(qRound(Width / tpp), qRound(Height / tpp));
    if (GridReady) {
        PageScrol->setMaximum(qMax(0, core::sheet().SheetRows - visible));
        DispongoScrollBar();
        WritePage();
        VisualizzoCaselle();
    }
    emit placeChanged();
}

int32_t FormSheet::mainScaleHeight() const
{
    const QMdiSubWindow* frame = qobject_cast<const QMdiSubWindow*>(parentWidget());
    const QMdiArea* client = frame ? frame->mdiArea() : nullptr;
    return client ? int32_t(qRound(client->height() * twipsPerPixel())) : 0;
}

void FormSheet::DispongoScrollBar()
{
    PageScrol->setFixedHeight(qMax(1, Grid->height()));
}

const imagelist::ImageList& FormSheet::backgroundList() const
{
    return ChiaroScuro ? ImageListSheetWhite : ImageListNeg;
}

void FormSheet::WritePage()
{
    const bool symbols = core::sheetView().ShowSymbolNames;
    if (symbols)
        NtFs ? WritePageVar() : WritePageVar_OldSys();
    else
        NtFs ? WritePageNor() : WritePageNor_OldSys();
}

void FormSheet::WritePageNor()
{
    render::writeEditorPage(*Grid, PageScrol->value(), render::View::Code, render::Family::Nt, backgroundList());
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
    ImageListNeg.Add(kIndex, cell.picture());
    markedPicture_ = ImageListNeg.Overlay(kIndex, QStringLiteral("SELECTED"));
    ImageListNeg.Remove(kIndex);
    cell.setPicture(markedPicture_);
}

void FormSheet::PageScrolMaxRaised(int addedRows)
{
    PageScrol->setMaximum(PageScrol->maximum() + addedRows);
}

void FormSheet::PageScrol_Change()
{
    core::SheetView& view = core::sheetView();
    PageScrol->setEnabled(false);
    editor::sheetMonitor().pageScrolled(PageScrol->value());
    view.CurRow = PageScrol->value() + view.CurPageRow;
    view.CurCellIndex = static_cast<int16_t>(view.CurPageRow * core::SheetColumns + view.CurCol);
    view.SelRow = view.CurRow;
    WritePage();
    PageScrol->setEnabled(true);
}
