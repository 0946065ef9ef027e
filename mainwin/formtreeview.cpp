#include "mainwin/formtreeview.h"

#include "core/model_state.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "editor/formsheet.h"
#include "link/formleggidatiplc.h"
#include "link/link_services.h"
#include "mainwin/mdiformmain.h"
#include "mainwin/toolbaricons.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int KeyRole = Qt::UserRole;
constexpr int IndexRole = Qt::UserRole + 1;
constexpr int32_t MinHeight = 400; // twips

// The comment of column 0 written back without its leading blanks; the trimmed text.
QString trimComment(int row)
{
    core::Sheet& s = core::sheet();
    const QString text = s.TestoDescrizioneCella_RC(row, 0).str();
    int lead = 0;
    while (lead < text.size() && text.at(lead) == QLatin1Char(' '))
        ++lead;
    if (lead > 0)
        s.TestoDescrizioneCella_RC(row, 0) = text.mid(lead);
    return text.trimmed();
}

// A number as the tree writes it: a blank before the digits, or the minus sign in its place.
QString withLeadingBlank(int value)
{
    return value < 0 ? QString::number(value) : QLatin1Char(' ') + QString::number(value);
}

// The frame of the docked tree: edges to drag and no title bar.
class DockFrameStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_TitleBarHeight)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};
} // namespace

FormTreeView::FormTreeView()
{
    for (int n = 0; n < int(pictures_.size()); ++n)
        pictures_[size_t(n)] = mainwin::treePicture(n);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    TreeView1->setVisible(false); // until the first rebuild
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TreeView1);
    connect(TreeView1, &QTreeWidget::itemClicked, this, &FormTreeView::TreeView1_NodeClick);
    // A double click counts anywhere on the tree, also below its last node; a move without a
    // button brings a displaced window back.
    TreeView1->viewport()->setMouseTracking(true);
    TreeView1->viewport()->installEventFilter(this);
}

bool FormTreeView::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        takeFrame(qobject_cast<QMdiSubWindow*>(parentWidget()));
    return forms::Form<FormTreeView>::event(event);
}

bool FormTreeView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TreeView1->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            // A double click's second press comes as the double click itself: a press starts
            // a new gesture.
            clickDetected_ = false;
            inDoubleClick_ = false;
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            // One double click is one detection: its first click may have run it already, and
            // the release that ends it is no click of its own.
            inDoubleClick_ = true;
            if (!clickDetected_)
                TreeView1_DblClick();
        } else if (event->type() == QEvent::MouseMove) {
            const auto* move = static_cast<QMouseEvent*>(event);
            const double tpp = forms::screenTwipsPerPixel();
            TreeView1_MouseMove(int(move->buttons()), int(move->modifiers()), move->position().x() * tpp,
                                move->position().y() * tpp);
        }
    } else if (watched == frame_ && event->type() == QEvent::Resize && !placing_) {
        takePlaceFromFrame();
        Form_Resize();
    }
    return QWidget::eventFilter(watched, event);
}

QTreeWidgetItem* FormTreeView::add(QTreeWidgetItem* parent, const QString& key, const QString& text, int pic)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView1);
    item->setText(0, text);
    item->setIcon(0, pictures_[size_t(pic)]);
    item->setData(0, KeyRole, key);
    item->setData(0, IndexRole, ++nodeCount_);
    return item;
}

int FormTreeView::NodeIndex(const QTreeWidgetItem* node)
{
    return node ? node->data(0, IndexRole).toInt() : 0;
}

QTreeWidgetItem* FormTreeView::NodeByKey(const QString& key) const
{
    QTreeWidgetItemIterator it(TreeView1);
    for (; *it; ++it)
        if ((*it)->data(0, KeyRole).toString() == key)
            return *it;
    return nullptr;
}

void FormTreeView::SetTreeView()
{
    const core::ModelState& m = core::model();
    core::Sheet& sheet = core::sheet();

    TreeView1->setVisible(true);
    TreeView1->clear();
    nodeCount_ = 0;

    QTreeWidgetItem* conn = add(nullptr, QStringLiteral("ConnPLC"),
                                Variabili_A::LangText(317) + QString::number(core::settings().ComPortNumber)
                                    + Variabili_A::LangText(318),
                                18);
    conn->setExpanded(true);
    plclink::DetectionResult& found = plclink::detection();
    if (!found.DetectedModel.isEmpty() && found.DeviceDetected)
        addDetectedController(conn);
    add(nullptr, QString(), QString(), 0); // spacer

    QTreeWidgetItem* project = add(nullptr, QStringLiteral("F"),
                                   Variabili_A::LangText(323) + core::ShownProjectFile(core::project().ProjectFile.trimmed())
                                       + core::project().ProgramChecksumText, 15);
    QTreeWidgetItem* type = add(project, QStringLiteral("L"), m.PlcDescription, 11);
    QTreeWidgetItem* protocols = add(type, QStringLiteral("S"), Variabili_A::LangText(427), 3);
    QTreeWidgetItem* areas = add(type, QStringLiteral("P"), Variabili_A::LangText(428), 1);
    for (QTreeWidgetItem* n : {project, type, protocols, areas})
        n->setExpanded(true);

    const bool anyLabel = !m.PortLabelSer[0].isEmpty() || !m.PortLabelSer[1].isEmpty() || !m.PortLabelSer[2].isEmpty();
    if (anyLabel) {
        // SER1, SER3, SER2: the order the controller's ports are listed in.
        const int order[3] = {0, 2, 1};
        const int pics[3] = {8, 10, 10};
        for (int i = 0; i < 3; ++i) {
            const int port = order[i];
            if (!m.ProtocolSer[port].isEmpty())
                add(protocols, QString(), m.PortLabelSer[port] + QLatin1Char(' ') + m.ProtocolSer[port], pics[i]);
        }
    }

    // The area and bookmark nodes go in at once: one by one, the view would follow each.
    QList<QTreeWidgetItem*> rows;
    MainNodeIndex = 0;
    if (sheet.TreeNodeRow.size() < size_t(sheet.SheetRows) + 1)
        sheet.TreeNodeRow.resize(size_t(sheet.SheetRows) + 1, 0);
    for (int row = 0; row < sheet.SheetRows; ++row) {
        const int16_t kind = sheet.IndiceBitMapCella_RC(row, 0);
        if (kind != core::BLANK && kind != core::SEPA)
            continue;
        const QString text = trimComment(row);
        if (kind == core::BLANK && text.isEmpty())
            continue;
        auto* node = new QTreeWidgetItem;
        node->setText(0, text);
        node->setIcon(0, pictures_[kind == core::SEPA ? 2 : 12]);
        if (kind == core::BLANK)
            node->setForeground(0, QColor(0, 40, 0));
        const int index = ++nodeCount_;
        node->setData(0, IndexRole, index);
        rows.append(node);
        // The fixed nodes come first, so a sheet of nothing but areas has more nodes than rows.
        if (size_t(index) >= sheet.TreeNodeRow.size())
            sheet.TreeNodeRow.resize(size_t(index) + 1, 0);
        sheet.TreeNodeRow[size_t(index)] = int16_t(row);
        if (kind == core::SEPA && text.left(6) == QLatin1String("(Main)"))
            MainNodeIndex = index;
    }
    areas->addChildren(rows);
    RigaMain = sheet.TreeNodeRow[size_t(MainNodeIndex)];
}
void FormTreeView::addDetectedController(QTreeWidgetItem* conn)
{
    const plclink::DetectionResult& a = plclink::detection();
    const QString text = a.DeviceInBootSoftware
        ? a.DetectedDescription + Variabili_A::LangText(319)
        : a.DetectedDescription + Variabili_A::LangText(320) + withLeadingBlank(a.DeviceRegister5);
    QTreeWidgetItem* device = add(conn, QStringLiteral("G"), text, 11);
    device->setExpanded(false);
    add(device, QString(), Variabili_A::LangText(321) + withLeadingBlank(a.DeviceBootVersion), 16);
    if (!a.DeviceRunsMainProgram)
        return;
    add(device, QString(), QStringLiteral("Ver.Firmware") + withLeadingBlank(a.DeviceFirmwareVersion), 16);
    add(device, QString(), a.DetectedProgramName.trimmed(), 2);
    // SER1, SER3, SER2, as in the project's list; SER3 also shows the line's settings.
    if (!a.DeviceProtocolSer[0].isEmpty())
        add(device, QString(), a.DevicePortLabelSer[0] + QLatin1Char(' ') + a.DeviceProtocolSer[0], 3);
    if (!a.DeviceProtocolSer[2].isEmpty())
        add(device, QString(),
            a.DevicePortLabelSer[2] + QLatin1Char(' ') + a.DeviceProtocolSer[2] + Variabili_A::LangText(322)
                + core::project().SerialSettings,
            3);
    if (!a.DeviceProtocolSer[1].isEmpty())
        add(device, QString(), a.DevicePortLabelSer[1] + QLatin1Char(' ') + a.DeviceProtocolSer[1], 3);
}

void FormTreeView::TreeView1_NodeClick(QTreeWidgetItem* node)
{
    if (!node)
        return;
    MDIFormMain* main = MDIFormMain::instance();
    const bool monitorRuns = main && main->DebugButtonValue() == 1;
    const QString key = node->data(0, KeyRole).toString();
    const QString parentKey = node->parent() ? node->parent()->data(0, KeyRole).toString() : QString();

    if (parentKey == QLatin1String("P")) {
        const size_t index = size_t(NodeIndex(node));
        const core::Sheet& sheet = core::sheet();
        if (index < sheet.TreeNodeRow.size() && FormSheet::IsLoaded()) {
            QScrollBar* scroll = FormSheet::instance()->PageScrol;
            scroll->setValue(qMin<int>(sheet.TreeNodeRow[index], scroll->maximum()));
        }
        return;
    }
    if (monitorRuns || !main)
        return;
    if (key == QLatin1String("ConnPLC")) {
        if (!inDoubleClick_) {
            detectAndRebuild();
            clickDetected_ = true;
        }
        return;
    }
    if (key == QLatin1String("F") || parentKey == QLatin1String("F") || parentKey == QLatin1String("L")
        || parentKey == QLatin1String("S"))
        main->MenuTipoPLC_Click();
}

void FormTreeView::TreeView1_DblClick()
{
    MDIFormMain* main = MDIFormMain::instance();
    if (!main || main->DebugButtonValue() == 1)
        return;
    detectAndRebuild();
}

void FormTreeView::detectAndRebuild()
{
    // The detection under way gives the answer; a second one would take its port.
    if (plclink::services().detectionRunning())
        return;
    FormLeggiDatiPLC::Load().SetOffLine();
    plclink::services().detectDevice();
    SetTreeView();
}

// ---------------------------------------------------------------------------------------------
// Docking

void FormTreeView::Form_Load()
{
    const FormSheet& sheet = FormSheet::Load();
    Top = sheet.Top;
    Left = sheet.Left + sheet.Width;
    DockLeft = Left;
    Width = core::app().LayoutWidth;
    Height = core::app().LayoutHalfHeight + 2000;
    applyPlace();
}

void FormTreeView::Form_Resize()
{
    if (TreeDisplaced)
        return;
    const FormSheet& sheet = FormSheet::Load();
    if (Top > DockTop || Left != DockLeft) {
        // Sized at the top or left edge: the place comes back at once, the docked width and
        // height when the mouse next moves over the tree.
        Top = sheet.Top;
        Left = DockLeft;
        Height = DockHeight;
        TreeDisplaced = true;
        applyPlace();
        return;
    }
    Top = sheet.Top;
    Left = sheet.Left + sheet.Width;
    Width = scaleWidth() - Left;
    const FormLeggiDatiPLC* tables = FormLeggiDatiPLC::instance();
    if (tables && tables->isOpen && tables->Top - Top < Height)
        Height = tables->Top - Top;
    Height = qMax(Height, MinHeight);
    applyPlace();
    DockTop = Top;
    DockHeight = Height;
    DockWidth = Width;
    DockLeft = Left;
}

void FormTreeView::TreeView1_MouseMove(int Button, int, double, double)
{
    if (Button != 0 || !TreeDisplaced)
        return;
    const FormSheet& sheet = FormSheet::Load();
    Top = sheet.Top;
    Left = sheet.Left + sheet.Width;
    Height = DockHeight;
    Width = DockWidth;
    applyPlace();
    TreeDisplaced = false;
}

void FormTreeView::takeFrame(QWidget* frame)
{
    if (frame_)
        frame_->removeEventFilter(this);
    frame_ = frame;
    auto* sub = qobject_cast<QMdiSubWindow*>(frame);
    if (!sub)
        return;
    if (!dynamic_cast<DockFrameStyle*>(sub->style())) {
        auto* style = new DockFrameStyle;
        style->setParent(sub);
        sub->setStyle(style);
    }
    // A drag shows as a rubber band and is applied once when it ends, so the docking rules
    // never fight a drag in progress.
    sub->setOption(QMdiSubWindow::RubberBandResize);
    // No control box: nothing closes the tree, which lives until the program ends.
    sub->setSystemMenu(nullptr);
    sub->installEventFilter(this);
    applyPlace();
}

void FormTreeView::applyPlace()
{
    if (!frame_)
        return;
    // A client narrower than the sheet leaves no width at all, never a negative one.
    const QRect place = forms::pixelRect(Left, Top, Width, Height);
    placing_ = true;
    frame_->setGeometry(place);
    placing_ = false;
}

void FormTreeView::takePlaceFromFrame()
{
    // Only the edges the user moved change.
    forms::takeChangedEdges(frame_->geometry(), Left, Top, Width, Height);
}

int32_t FormTreeView::scaleWidth() const
{
    const auto* sub = qobject_cast<const QMdiSubWindow*>(frame_.data());
    const QMdiArea* client = sub ? sub->mdiArea() : nullptr;
    return client ? qRound(client->width() * forms::screenTwipsPerPixel()) : core::app().LayoutWidth;
}
