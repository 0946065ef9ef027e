#include "link/formleggidatiplc.h"

#include "core/model_selection.h"
#include "core/modulo_db.h"
#include "core/state.h"
#include "link/link_ui.h"
#include "platform/dao/dao.h"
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
}

FormLeggiDatiPLC::~FormLeggiDatiPLC() = default;

void FormLeggiDatiPLC::SetOffLine()
{
    OfflineFlag = true;
    dbsOrig.reset();
    NomeDatabase.clear();
    // The table list of the project's model: the TabellaGenerale row of IdPlc names the
    // database; a row without Dispositivo has none. A list that cannot be read leaves none.
    try {
        dbsOrig = dao::Database::Open(C_File::VarDatabasePath(), true);
        std::unique_ptr<dao::Recordset> rs = dbsOrig->OpenTable(QStringLiteral("TabellaGenerale"));
        while (!rs->EOF() && rs->Field(QStringLiteral("ID")).toInt() != core::project().IdPlc)
            rs->MoveNext();
        if (!rs->EOF() && !rs->Field(QStringLiteral("Dispositivo")).toString().isEmpty()) {
            const QString stem = rs->Field(QStringLiteral("Database")).toString();
            if (core::isPlainFileName(stem))
                NomeDatabase = stem + ModuloFS::DatabaseLanguageSuffix() + QStringLiteral(".mdb");
        }
    } catch (const vb::Error&) {
        NomeDatabase.clear();
    }
    isOpen = true;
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
