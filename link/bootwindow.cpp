#include "link/bootwindow.h"

#include "core/texts.h"
#include "platform/dialogs/dialogs.h"
#include "platform/shell/paths.h"

#include <QLabel>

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

} // namespace plclink
