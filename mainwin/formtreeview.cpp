#include "mainwin/formtreeview.h"

#include "core/model_state.h"
#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "editor/formsheet.h"
#include "link/formleggidatiplc.h"
#include "link/link_services.h"
#include "mainwin/mdiformmain.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int KeyRole = Qt::UserRole;
constexpr int IndexRole = Qt::UserRole + 1;

// The tree's pictures by number.
QIcon picture(int n)
{
    QStyle* s = QApplication::style();
    switch (n) {
    case 1: return s->standardIcon(QStyle::SP_DirOpenIcon);
    case 2: return s->standardIcon(QStyle::SP_FileDialogListView);
    case 3: return s->standardIcon(QStyle::SP_DriveNetIcon);
    case 8:
    case 10: return s->standardIcon(QStyle::SP_ArrowRight);
    case 11: return s->standardIcon(QStyle::SP_DriveHDIcon);
    case 12: return s->standardIcon(QStyle::SP_DialogApplyButton);
    case 15: return s->standardIcon(QStyle::SP_FileIcon);
    case 16: return s->standardIcon(QStyle::SP_FileDialogInfoView);
    case 18: return s->standardIcon(QStyle::SP_ComputerIcon);
    default: return QIcon();
    }
}

// The comment of column 0 written back without its leading blanks; the trimmed text.
QString trimComment(int row)
{
    core::Sheet& s = core::sheet();
    const QString text = s.TestoDescrizioneCella_RC(row, 0).str();
    int lead = 0;
    while (lead < text.size() && text.at(lead) == QLatin1Char(' '))
        ++lead;
    s.TestoDescrizioneCella_RC(row, 0) = text.mid(lead);
    return text.trimmed();
}

// A number as the tree writes it: a blank before the digits, or the minus sign in its place.
QString withLeadingBlank(int value)
{
    return value < 0 ? QString::number(value) : QLatin1Char(' ') + QString::number(value);
}
} // namespace

FormTreeView::FormTreeView()
{
    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    TreeView1->setVisible(false); // until the first rebuild
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TreeView1);
    connect(TreeView1, &QTreeWidget::itemClicked, this, &FormTreeView::TreeView1_NodeClick);
    // A double click counts anywhere on the tree, also below its last node.
    TreeView1->viewport()->installEventFilter(this);
}

bool FormTreeView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TreeView1->viewport() && event->type() == QEvent::MouseButtonDblClick)
        TreeView1_DblClick();
    return QWidget::eventFilter(watched, event);
}

QTreeWidgetItem* FormTreeView::add(QTreeWidgetItem* parent, const QString& key, const QString& text, int pic)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView1);
    item->setText(0, text);
    item->setIcon(0, picture(pic));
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
    if (!found.DetectedModel.isEmpty()) {
        found.ModelMismatch = core::project().IdPlc != found.DeviceIdPlc;
        if (found.DeviceDetected)
            addDetectedController(conn);
    }
    add(nullptr, QString(), QString(), 0); // spacer

    QTreeWidgetItem* project = add(nullptr, QStringLiteral("F"),
                                   Variabili_A::LangText(323) + core::project().ProjectFile.trimmed() + core::project().ProgramChecksumText, 15);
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

    MainNodeIndex = 0;
    if (sheet.TreeNodeRow.size() < size_t(sheet.SheetRows) + 1)
        sheet.TreeNodeRow.resize(size_t(sheet.SheetRows) + 1, 0);
    for (int row = 0; row < sheet.SheetRows; ++row) {
        const int16_t kind = sheet.IndiceBitMapCella_RC(row, 0);
        if (kind == core::BLANK) {
            const QString text = trimComment(row);
            if (text.isEmpty())
                continue;
            QTreeWidgetItem* node = add(areas, QString(), text, 12);
            node->setForeground(0, QColor(0, 40, 0));
            if (size_t(NodeIndex(node)) < sheet.TreeNodeRow.size())
                sheet.TreeNodeRow[size_t(NodeIndex(node))] = int16_t(row);
        } else if (kind == core::SEPA) {
            const QString text = trimComment(row);
            QTreeWidgetItem* node = add(areas, QString(), text, 2);
            if (size_t(NodeIndex(node)) < sheet.TreeNodeRow.size())
                sheet.TreeNodeRow[size_t(NodeIndex(node))] = int16_t(row);
            if (text.left(6) == QLatin1String("(Main)"))
                MainNodeIndex = int16_t(NodeIndex(node));
        }
    }
    RigaMain = size_t(MainNodeIndex) < sheet.TreeNodeRow.size() ? sheet.TreeNodeRow[size_t(MainNodeIndex)] : 0;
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
        detectAndRebuild();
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
    FormLeggiDatiPLC::Load().SetOffLine();
    plclink::services().detectDevice();
    SetTreeView();
}
