#include "compiler/messages.h"

#include "core/texts.h"
#include "platform/dialogs/dialogs.h"

namespace B_Compiler {

bool ReportCell(int row, int col, int text, bool askGoOn)
{
    const QString prompt = Variabili_A::LangText(857) + QStringLiteral(": R") + QString::number(row)
        + QStringLiteral(" C") + QString::number(col) + QStringLiteral("\r\n") + Variabili_A::LangText(int16_t(text));
    const QString title = Variabili_A::LangText(114);
    if (askGoOn)
        return dialogs::current().MsgBox(prompt, dialogs::vbYesNo, title) == dialogs::vbYes;
    dialogs::current().MsgBox(prompt, dialogs::vbOKOnly, title);
    return false;
}

} // namespace B_Compiler
