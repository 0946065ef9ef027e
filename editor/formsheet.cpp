#include "editor/formsheet.h"

#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "editor/sheet_monitor.h"
#include "platform/shell/system.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
QColor fromVbColor(int32_t c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t vbRgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// The grid of cells: the empty page until the page writers draw into it.
class SheetGrid : public QWidget {
public:
    explicit SheetGrid(FormSheet* sheet) : QWidget(sheet), sheet_(sheet) { setAttribute(Qt::WA_OpaquePaintEvent); }
    int cell = 32;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QColor back = fromVbColor(core::settings().SheetBackColor);
        p.fillRect(rect(), back);
        const QColor line = sheet_->ChiaroScuro ? back.darker(112) : back.lighter(160);
        p.setPen(QPen(line, 1, Qt::DotLine));
        const int rows = core::sheetView().VisibleRows;
        for (int c = 1; c < core::SheetColumns; ++c)
            p.drawLine(c * cell, 0, c * cell, rows * cell);
        for (int r = 1; r <= rows; ++r)
            p.drawLine(0, r * cell, core::SheetColumns * cell, r * cell);
    }

private:
    FormSheet* sheet_;
};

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

    Grid = new SheetGrid(this);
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

int FormSheet::MediaRGB(int32_t color)
{
    return ((color & 0xFF) + ((color >> 8) & 0xFF) + ((color >> 16) & 0xFF)) / 3;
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
    const int16_t cellSize = core::app().CellSize > 0 ? core::app().CellSize : 480;
    return qMax(1, qRound(cellSize / twipsPerPixel()));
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
}

void FormSheet::Form_Load()
{
    const core::Settings& s = core::settings();
    GridReady = false;
    Top = 0;
    Left = 70;
    NtFs = true;
    ToolbarButton(QStringLiteral("F14"))->setChecked(true);
    ChiaroScuro = MediaRGB(s.SheetBackColor) > 100;
    InizializzaMenus();
    core::sheetView().VisibleRows = 28;
    GridTop = qRound(ToolbarSheet->sizeHint().height() * twipsPerPixel());
    GridReady = true;
    Form_Resize();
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
    const int16_t cellSize = core::app().CellSize > 0 ? core::app().CellSize : 480;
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
    static_cast<SheetGrid*>(Grid)->cell = cell;
    Grid->setFixedSize(core::SheetColumns * cell, core::sheetView().VisibleRows * cell);
    setFixedSize(qRound(Width / tpp), qRound(Height / tpp));
    if (GridReady) {
        PageScrol->setMaximum(qMax(0, core::sheet().SheetRows - visible));
        DispongoScrollBar();
        WritePage();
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

void FormSheet::WritePage()
{
    Grid->update();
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
