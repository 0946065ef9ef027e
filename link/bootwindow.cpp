#include "link/bootwindow.h"

#include "core/texts.h"
#include "platform/dialogs/dialogs.h"
#include "platform/shell/paths.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using Variabili_A::LangText;

namespace plclink {

QString commFilePath(const QString& name)
{
    return shell::resolvePath(QStringLiteral("c:\\Ladrix40\\Vostek\\Comm\\") + name);
}

QString bootFailureText(comm::BootOutcome outcome, const QString& files)
{
    using comm::BootOutcome;
    switch (outcome) {
    case BootOutcome::Ok:
    case BootOutcome::Aborted:
    case BootOutcome::PortError: return {};
    case BootOutcome::SyncNotAnswered: return LangText(365);
    case BootOutcome::EraseRefused: return LangText(366);
    case BootOutcome::LengthNotEchoed: return LangText(2230);
    case BootOutcome::KernelNotAnswered: return LangText(2231);
    case BootOutcome::KernelRefused: return LangText(370);
    case BootOutcome::FrameNotAcknowledged: return LangText(2232);
    case BootOutcome::FrameRefused: return LangText(371);
    case BootOutcome::BadInput: return LangText(2233) + files;
    }
    return {};
}

void showBootPortError(QLabel* status)
{
    dialogs::current().MsgBox(LangText(367), dialogs::vbOKOnly, LangText(368));
    status->setText(LangText(369));
}

LoaderControls buildLoaderControls(QDialog& window)
{
    window.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window.setModal(true);
    LoaderControls c{};
    c.status = new QLabel(&window);
    c.status->setAlignment(Qt::AlignCenter);
    c.status->setWordWrap(true);
    c.status->setMinimumHeight(40);
    c.progress = new QProgressBar(&window);
    c.progress->setTextVisible(false);
    c.button = new QPushButton(&window);
    c.button->setDefault(true);
    auto* box = new QVBoxLayout(&window);
    box->addWidget(c.status);
    box->addWidget(c.progress);
    box->addWidget(c.button, 0, Qt::AlignHCenter);
    window.setMinimumWidth(420);
    c.start = new QTimer(&window);
    c.start->setInterval(50);
    c.start->setSingleShot(true);
    c.close = new QTimer(&window);
    c.close->setSingleShot(true);
    return c;
}

} // namespace plclink
