#include "platform/dialogs/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>

namespace dialogs {

// ---------------------------------------------------------------------------------------------
// The installed implementation

namespace {

std::unique_ptr<Dialogs>& installed()
{
    static std::unique_ptr<Dialogs> slot;
    return slot;
}

QtDialogs& defaultDialogs()
{
    static QtDialogs qt;
    return qt;
}

QWidget* owner()
{
    return QApplication::activeWindow();
}

QString titleOr(const QString& title)
{
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

} // namespace

Dialogs& current()
{
    auto& slot = installed();
    return slot ? *slot : static_cast<Dialogs&>(defaultDialogs());
}

std::unique_ptr<Dialogs> exchange(std::unique_ptr<Dialogs> d)
{
    std::swap(installed(), d);
    return d;
}

void install(std::unique_ptr<Dialogs> d)
{
    exchange(std::move(d));
}

// ---------------------------------------------------------------------------------------------
// Helpers

int buttonsOf(int buttonsAndIcon)
{
    const int buttons = buttonsAndIcon & 0x0F;
    return buttons <= vbRetryCancel ? buttons : vbOKOnly;
}

int iconOf(int buttonsAndIcon)
{
    const int icon = buttonsAndIcon & 0x70;
    return icon <= vbInformation ? icon : 0;
}

int cancelResultOf(int buttonsAndIcon)
{
    return buttonsOf(buttonsAndIcon) == vbOKOnly ? vbOK : vbCancel;
}

QString normalizeLineBreaks(const QString& text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

QStringList qtNameFilters(const QString& windowsFilter)
{
    QStringList filters;
    const QStringList parts = windowsFilter.split(QLatin1Char('|'));
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        description.remove(trailingPatterns);
        QStringList patterns;
        for (QString pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            pattern = pattern.trimmed();
            // "*.*" means every file there; on Linux names need not have a dot.
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
            if (!pattern.isEmpty())
                patterns << pattern;
        }
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        if (description.isEmpty())
            description = patterns.join(QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
    }
    return filters;
}

// ---------------------------------------------------------------------------------------------
// QtDialogs

int QtDialogs::MsgBox(const QString& prompt, int buttonsAndIcon, const QString& title)
{
    QMessageBox box(owner());
    box.setWindowModality(Qt::WindowModal);
    box.setWindowTitle(titleOr(title));
    box.setTextFormat(Qt::PlainText); // message texts are never markup
    box.setText(normalizeLineBreaks(prompt));
    switch (iconOf(buttonsAndIcon)) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    struct Choice { QMessageBox::StandardButton button; int result; };
    std::vector<Choice> choices;
    switch (buttonsOf(buttonsAndIcon)) {
    case vbOKCancel: choices = {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}}; break;
    case vbAbortRetryIgnore:
        choices = {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
        break;
    case vbYesNoCancel:
        choices = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
        break;
    case vbYesNo: choices = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}}; break;
    case vbRetryCancel: choices = {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}}; break;
    default: choices = {{QMessageBox::Ok, vbOK}}; break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice& c : choices)
        buttons |= c.button;
    box.setStandardButtons(buttons);
    // Default button 1 to 3 in bits 8 and 9, as the button code carries it.
    const size_t defaultIndex = size_t((buttonsAndIcon >> 8) & 0x3);
    box.setDefaultButton(choices[defaultIndex < choices.size() ? defaultIndex : 0].button);
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    if (clicked) {
        const QMessageBox::StandardButton pressed = box.standardButton(const_cast<QAbstractButton*>(clicked));
        for (const Choice& c : choices)
            if (c.button == pressed)
                return c.result;
    }
    return cancelResultOf(buttonsAndIcon);
}

std::optional<QString> QtDialogs::InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    QInputDialog dialog(owner());
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setWindowTitle(titleOr(title));
    dialog.setLabelText(normalizeLineBreaks(prompt));
    dialog.setTextValue(defaultText);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

namespace {

std::optional<QString> runFileDialog(const FileRequest& request, bool save)
{
    QFileDialog dialog(owner(), request.title, request.initDir);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = qtNameFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        const qsizetype index = request.filterIndex - 1;
        dialog.selectNameFilter(filters[index >= 0 && index < filters.size() ? index : 0]);
    }
    QString ext = request.defaultExt;
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    if (!ext.isEmpty())
        dialog.setDefaultSuffix(ext);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

} // namespace

std::optional<QString> QtDialogs::ShowOpen(const FileRequest& request)
{
    return runFileDialog(request, false);
}

std::optional<QString> QtDialogs::ShowSave(const FileRequest& request)
{
    return runFileDialog(request, true);
}

std::optional<QColor> QtDialogs::ShowColor(const QColor& initial)
{
    const QColor color = QColorDialog::getColor(initial, owner());
    if (!color.isValid())
        return std::nullopt;
    return color;
}

std::optional<FontChoice> QtDialogs::ShowFont(const FontChoice& initial)
{
    QFont font(initial.name, initial.size);
    font.setBold(initial.bold);
    font.setItalic(initial.italic);
    font.setStrikeOut(initial.strike);
    font.setUnderline(initial.underline);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, owner());
    if (!ok)
        return std::nullopt;
    FontChoice choice;
    choice.name = chosen.family();
    choice.size = chosen.pointSize() > 0 ? chosen.pointSize() : initial.size;
    choice.bold = chosen.bold();
    choice.italic = chosen.italic();
    choice.strike = chosen.strikeOut();
    choice.underline = chosen.underline();
    return choice;
}

bool QtDialogs::ShowPrinter(QPrinter& printer)
{
    QPrintDialog dialog(&printer, owner());
    dialog.setWindowModality(Qt::WindowModal);
    return dialog.exec() == QDialog::Accepted;
}

void QtDialogs::Beep()
{
    QApplication::beep();
}

// ---------------------------------------------------------------------------------------------
// ScriptedDialogs

void ScriptedDialogs::answerMsgBox(int result) { msgBoxAnswers_.push_back(result); }
void ScriptedDialogs::answerInput(std::optional<QString> text) { inputAnswers_.push_back(std::move(text)); }
void ScriptedDialogs::answerFile(std::optional<QString> path) { fileAnswers_.push_back(std::move(path)); }
void ScriptedDialogs::answerColor(std::optional<QColor> color) { colorAnswers_.push_back(color); }
void ScriptedDialogs::answerFont(std::optional<FontChoice> font) { fontAnswers_.push_back(std::move(font)); }
void ScriptedDialogs::answerPrinter(bool ok) { printerAnswers_.push_back(ok); }

const std::vector<ScriptedDialogs::Call>& ScriptedDialogs::calls() const { return calls_; }
const std::vector<ScriptedDialogs::Call>& ScriptedDialogs::unexpected() const { return unexpected_; }
int ScriptedDialogs::beeps() const { return beeps_; }
const FileRequest& ScriptedDialogs::lastFileRequest() const { return lastFileRequest_; }

int ScriptedDialogs::pendingAnswers() const
{
    return int(msgBoxAnswers_.size() + inputAnswers_.size() + fileAnswers_.size() + colorAnswers_.size()
               + fontAnswers_.size() + printerAnswers_.size());
}

void ScriptedDialogs::record(const Call& call, bool answered)
{
    calls_.push_back(call);
    if (!answered)
        unexpected_.push_back(call);
}

namespace {

// Pops the next scripted answer into out; false when the script has none left.
template <typename T> bool take(std::deque<T>& queue, T& out)
{
    if (queue.empty())
        return false;
    out = std::move(queue.front());
    queue.pop_front();
    return true;
}

} // namespace

int ScriptedDialogs::MsgBox(const QString& prompt, int buttonsAndIcon, const QString& title)
{
    int answer = cancelResultOf(buttonsAndIcon);
    record({QStringLiteral("MsgBox"), prompt, title, buttonsAndIcon}, take(msgBoxAnswers_, answer));
    return answer;
}

std::optional<QString> ScriptedDialogs::InputBox(const QString& prompt, const QString& title, const QString&)
{
    std::optional<QString> answer;
    record({QStringLiteral("InputBox"), prompt, title, 0}, take(inputAnswers_, answer));
    return answer;
}

std::optional<QString> ScriptedDialogs::ShowOpen(const FileRequest& request)
{
    lastFileRequest_ = request;
    std::optional<QString> answer;
    record({QStringLiteral("ShowOpen"), request.fileName, request.title, 0}, take(fileAnswers_, answer));
    return answer;
}

std::optional<QString> ScriptedDialogs::ShowSave(const FileRequest& request)
{
    lastFileRequest_ = request;
    std::optional<QString> answer;
    record({QStringLiteral("ShowSave"), request.fileName, request.title, 0}, take(fileAnswers_, answer));
    return answer;
}

std::optional<QColor> ScriptedDialogs::ShowColor(const QColor& initial)
{
    std::optional<QColor> answer;
    record({QStringLiteral("ShowColor"), initial.name(), QString(), 0}, take(colorAnswers_, answer));
    return answer;
}

std::optional<FontChoice> ScriptedDialogs::ShowFont(const FontChoice& initial)
{
    std::optional<FontChoice> answer;
    record({QStringLiteral("ShowFont"), initial.name, QString(), 0}, take(fontAnswers_, answer));
    return answer;
}

bool ScriptedDialogs::ShowPrinter(QPrinter&)
{
    bool answer = false;
    record({QStringLiteral("ShowPrinter"), QString(), QString(), 0}, take(printerAnswers_, answer));
    return answer;
}

void ScriptedDialogs::Beep()
{
    ++beeps_;
    calls_.push_back({QStringLiteral("Beep"), QString(), QString(), 0});
}

// ---------------------------------------------------------------------------------------------
// ScopedScriptedDialogs

ScopedScriptedDialogs::ScopedScriptedDialogs()
{
    auto scripted = std::make_unique<ScriptedDialogs>();
    scripted_ = scripted.get();
    previous_ = exchange(std::move(scripted));
}

ScopedScriptedDialogs::~ScopedScriptedDialogs()
{
    exchange(std::move(previous_));
}

ScriptedDialogs& ScopedScriptedDialogs::operator*() { return *scripted_; }
ScriptedDialogs* ScopedScriptedDialogs::operator->() { return scripted_; }

} // namespace dialogs
