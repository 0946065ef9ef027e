/*
 * Dialogs answered from a script: each kind of dialog takes its answer from its own queue, which
 * the answer functions fill in order. Every call is logged, and it is logged a second time when no
 * answer was waiting. ShowOpen and ShowSave share one file queue. An unanswered call returns the
 * box's cancel result, an empty optional or false. ScopedScriptedDialogs installs a fresh
 * ScriptedDialogs through exchange for its lifetime, keeps a pointer to it for tests to script and
 * inspect, and passes the previous dialogs back to exchange when destroyed.
 */
#include "tests/support/scripted_dialogs.h"

namespace dialogs {

// ---------------------------------------------------------------------------------------------
// ScriptedDialogs

void ScriptedDialogs::answerMsgBox(int result) { msgBoxAnswers_.push_back(result); }
// An empty optional queued here still counts as an answer: the call is not unexpected, yet it
// returns as a cancel would.
void ScriptedDialogs::answerInput(std::optional<QString> text) { inputAnswers_.push_back(std::move(text)); }
void ScriptedDialogs::answerFile(std::optional<QString> path) { fileAnswers_.push_back(std::move(path)); }
void ScriptedDialogs::answerColor(std::optional<QColor> color) { colorAnswers_.push_back(color); }
void ScriptedDialogs::answerFont(std::optional<FontChoice> font) { fontAnswers_.push_back(std::move(font)); }
void ScriptedDialogs::answerPrinter(bool ok) { printerAnswers_.push_back(ok); }

const std::vector<ScriptedDialogs::Call>& ScriptedDialogs::calls() const { return calls_; }
const std::vector<ScriptedDialogs::Call>& ScriptedDialogs::unexpected() const { return unexpected_; }
// Only the message boxes, taken from the full call log in call order, whether answered or not.
QStringList ScriptedDialogs::msgBoxPrompts() const
{
    QStringList out;
    for (const Call& call : calls_)
        if (call.kind == QLatin1String("MsgBox"))
            out << call.prompt;
    return out;
}

int ScriptedDialogs::beeps() const { return beeps_; }
const FileRequest& ScriptedDialogs::lastFileRequest() const { return lastFileRequest_; }

// What the script still holds across all six queues; a test can expect 0 once every scripted
// dialog has been reached.
int ScriptedDialogs::pendingAnswers() const
{
    return int(msgBoxAnswers_.size() + inputAnswers_.size() + fileAnswers_.size() + colorAnswers_.size()
               + fontAnswers_.size() + printerAnswers_.size());
}

// Every call goes into calls_, and unexpected_ gets those with no scripted answer.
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
    // out is written only when an answer exists, so otherwise the caller's default stays in place.
    if (queue.empty())
        return false;
    out = std::move(queue.front());
    queue.pop_front();
    return true;
}

} // namespace

int ScriptedDialogs::MsgBox(const QString& prompt, int buttonsAndIcon, const QString& title)
{
    // The default is the cancel result for these buttons; take overwrites it only when an answer
    // is scripted.
    int answer = cancelResultOf(buttonsAndIcon);
    // Recorded before the hook runs, so the hook already sees this box in calls().
    record({QStringLiteral("MsgBox"), prompt, title, buttonsAndIcon}, take(msgBoxAnswers_, answer));
    // The flag keeps a box raised from inside the hook from running the hook again, which would
    // otherwise recurse.
    if (whileMsgBoxShown && !inMsgBoxHook_) {
        inMsgBoxHook_ = true;
        whileMsgBoxShown();
        inMsgBoxHook_ = false;
    }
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
    // Kept even when no answer is scripted, so a test can inspect the fields of a refused request.
    lastFileRequest_ = request;
    std::optional<QString> answer;
    // The file queue is shared with ShowSave, so answers are used up in call order across both.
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
    // The colour is logged by its name() text in the prompt field, as the font is logged by its
    // name.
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
    // A beep is logged but never counted as unexpected, since it takes no answer.
    calls_.push_back({QStringLiteral("Beep"), QString(), QString(), 0});
}

// ---------------------------------------------------------------------------------------------
// ScopedScriptedDialogs

ScopedScriptedDialogs::ScopedScriptedDialogs()
{
    auto scripted = std::make_unique<ScriptedDialogs>();
    // The raw pointer is taken before ownership moves away, so the object stays reachable while it
    // is installed.
    scripted_ = scripted.get();
    // exchange receives the new dialogs, and what it returns is kept so it can be put back.
    previous_ = exchange(std::move(scripted));
}

ScopedScriptedDialogs::~ScopedScriptedDialogs()
{
    // The previous dialogs go back and the returned object is not kept, so scripted_ must not be
    // used after this.
    exchange(std::move(previous_));
}

ScriptedDialogs& ScopedScriptedDialogs::operator*() { return *scripted_; }
ScriptedDialogs* ScopedScriptedDialogs::operator->() { return scripted_; }

} // namespace dialogs
