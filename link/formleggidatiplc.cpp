#include "link/formleggidatiplc.h"

#include "core/model_selection.h"
#include "core/modulo_db.h"
#include "core/state.h"
#include "link/link_services.h"
#include "link/link_ui.h"
#include "core/texts.h"
#include "platform/dao/dao.h"
#include "platform/dialogs/dialogs.h"
#include "platform/forms/graphicbutton.h"
#include "platform/grid/flexgrid.h"
#include "platform/sstab/sstab.h"
#include "platform/vb/err.h"

#include <QEvent>
#include <QMdiSubWindow>

FormLeggiDatiPLC::FormLeggiDatiPLC()
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    SSTabPrinc = new sstab::SSTab(this);
    SSTabPrinc->setTabHeight(250);
    SSTabPrinc->hide();
    connect(SSTabPrinc, &sstab::SSTab::Click, this, &FormLeggiDatiPLC::SSTabPrinc_Click);
    loadGrid(0)->hide();
    loadButton(0)->hide();
}

FormLeggiDatiPLC::~FormLeggiDatiPLC() = default;

void FormLeggiDatiPLC::Form_Initialize()
{
    OfflineFlag = true;
    CurrentTab = 0;
    GridLayout = {63, 0, 17, 0, 0};
    TablesReady = false;
    DisplayModeNames = plclink::DisplayModeNamesFromTexts();
}

void FormLeggiDatiPLC::SetOffLine()
{
    OfflineFlag = true;
    TablesReady = false;
    InitTabelleDataBase();
    if (core::project().IdPlc != 0) {
        CreaTabStreep();
        try {
            EditTableFromDatabase(core::fileIncPath(NomeDatabase), currentTableName());
        } catch (const vb::Error& e) {
            ReportTableError(QString(), e.description());
        }
        if (hasTables()) {
            SSTabPrinc->setTab(CurrentTab);
            hideGrids();
            mfgPrinc[size_t(CurrentTab)]->show();
            CalcolaEstremi(CurrentTab);
            AggNumcmdEditDatabase();
        }
    }
    isOpen = true;
    TablesReady = true;
    ClearGridValues(CurrentTab);
}

void FormLeggiDatiPLC::ReportTableError(const QString& titleSuffix, const QString& message)
{
    if (ReportingTableError)
        return;
    ReportingTableError = true;
    const QString text = message.isEmpty() ? Variabili_A::LangText(400) : message;
    dialogs::current().MsgBox(text, dialogs::vbOKOnly, Variabili_A::LangText(399) + titleSuffix);
    SetOffLine();
    ReportingTableError = false;
}

void FormLeggiDatiPLC::ClearGridValues(int16_t index)
{
    if (index < 0 || size_t(index) >= mfgPrinc.size())
        return;
    grid::FlexGrid* g = mfgPrinc[size_t(index)];
    if (g->Cols() < 2)
        return;
    for (int r = 0; r < g->Rows(); ++r)
        g->setTextMatrix(r, 1, QString());
}

void FormLeggiDatiPLC::SSTabPrinc_Click(int PreviousTab)
{
    if (!TablesReady)
        return;
    ClearGridValues(int16_t(PreviousTab));
    hideGrids();
    CurrentTab = int16_t(SSTabPrinc->Tab());
    if (size_t(CurrentTab) >= mfgPrinc.size())
        return;
    mfgPrinc[size_t(CurrentTab)]->show();
    try {
        EditTableFromDatabase(core::fileIncPath(NomeDatabase), currentTableName());
    } catch (const vb::Error& e) {
        ReportTableError(QString(), e.description());
        return;
    }
    CalcolaEstremi(CurrentTab);
    AggNumcmdEditDatabase();
    ClearGridValues(CurrentTab);
    TabChanged = true;
}

void FormLeggiDatiPLC::SetOnLine()
{
    if (plclink::detection().DeviceDetected)
        OfflineFlag = false;
}

void FormLeggiDatiPLC::Form_Resize()
{
    plclink::linkUi().resizeProjectTree();
}

QWidget* FormLeggiDatiPLC::frame()
{
    QWidget* parent = parentWidget();
    return qobject_cast<QMdiSubWindow*>(parent) ? parent : this;
}

bool FormLeggiDatiPLC::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange) {
        if (watchedFrame_)
            watchedFrame_->removeEventFilter(this);
        watchedFrame_ = frame() != this ? frame() : nullptr;
        if (watchedFrame_)
            watchedFrame_->installEventFilter(this);
    }
    return forms::Form<FormLeggiDatiPLC, QFrame>::event(event);
}

bool FormLeggiDatiPLC::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watchedFrame_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        // A move counts too: the tree ends where this window begins.
        const double tpp = forms::screenTwipsPerPixel();
        Top = qRound(watchedFrame_->y() * tpp);
        Height = qRound(watchedFrame_->height() * tpp);
        Form_Resize();
    }
    return QFrame::eventFilter(watched, event);
}
