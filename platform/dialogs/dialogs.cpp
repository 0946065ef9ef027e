#include "platform/dialogs/dialogs.h"

#include "platform/vb/programstate.h"

#include <QRegularExpression>

namespace dialogs {

// ---------------------------------------------------------------------------------------------
// The installed implementation

namespace {

// What answers while no program or test has installed dialogs: every box reports the missing
// installation and answers as if closed.
class NotInstalled : public Dialogs {
public:
    int MsgBox(const QString&, int buttonsAndIcon, const QString&) override
    {
        missing("MsgBox");
        return cancelResultOf(buttonsAndIcon);
    }
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override
    {
        missing("InputBox");
        return std::nullopt;
    }
    std::optional<QString> ShowOpen(const FileRequest&) override
    {
        missing("ShowOpen");
        return std::nullopt;
    }
    std::optional<QString> ShowSave(const FileRequest&) override
    {
        missing("ShowSave");
        return std::nullopt;
    }
    std::optional<QColor> ShowColor(const QColor&) override
    {
        missing("ShowColor");
        return std::nullopt;
    }
    std::optional<FontChoice> ShowFont(const FontChoice&) override
    {
        missing("ShowFont");
        return std::nullopt;
    }
    bool ShowPrinter(QPrinter&) override
    {
        missing("ShowPrinter");
        return false;
    }
    void Beep() override { missing("Beep"); }

private:
    static void missing(const char* member) { vb::reportMissingInterface("dialogs::Dialogs", member); }
};

struct Installed {
    std::unique_ptr<Dialogs> dialogs;
};

std::unique_ptr<Dialogs>& installed()
{
    return vb::programWide<Installed>(vb::ResetStage::Platform).dialogs;
}

} // namespace

Dialogs& current()
{
    static NotInstalled none;
    auto& slot = installed();
    return slot ? *slot : static_cast<Dialogs&>(none);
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
