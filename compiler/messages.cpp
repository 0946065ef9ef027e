/*
 * Builds the compiler's message boxes: positionPrompt joins a labelled row and column with a
 * numbered text, and ReportCell and ReportStop show that prompt titled with text 114 through the
 * current dialog provider.
 */
#include "compiler/messages.h"

#include "core/texts.h"
#include "platform/dialogs/dialogs.h"

namespace B_Compiler {
namespace {

// The label and body arrive as text numbers and are narrowed to int16_t for LangText; row and
// column are printed exactly as given, with no offset added.
QString positionPrompt(int label, int row, int col, int text)
{
    return Variabili_A::LangText(int16_t(label)) + QStringLiteral(": R") + QString::number(row) + QStringLiteral(" C")
        + QString::number(col) + QStringLiteral("\r\n") + Variabili_A::LangText(int16_t(text));
}

} // namespace

bool ReportCell(int row, int col, int text, bool askGoOn)
{
    const QString prompt = positionPrompt(857, row, col, text);
    const QString title = Variabili_A::LangText(114);
    if (askGoOn)
        return dialogs::current().MsgBox(prompt, dialogs::vbYesNo, title) == dialogs::vbYes;
    dialogs::current().MsgBox(prompt, dialogs::vbOKOnly, title);
    return false;
}

bool ReportStop(int row, int col, int text, const QString& detail)
{
    QString prompt = positionPrompt(TextStopped, row, col, text);
    if (!detail.isEmpty())
        prompt += QLatin1Char(' ') + detail;
    dialogs::current().MsgBox(prompt, dialogs::vbOKOnly, Variabili_A::LangText(114));
    return false;
}

} // namespace B_Compiler
