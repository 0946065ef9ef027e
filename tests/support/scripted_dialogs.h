#pragma once
// Dialogs for tests: every box answered from a script and recorded, so nothing waits for a human.
#include "platform/dialogs/dialogs.h"

#include <QStringList>
#include <deque>
#include <functional>

namespace dialogs {

// Test double: answers from a script; records every call. Nothing waits for a human.
class ScriptedDialogs : public Dialogs {
public:
    // kind: "MsgBox","InputBox","ShowOpen","ShowSave","ShowColor","ShowFont","ShowPrinter","Beep".
    // prompt and title: the box's texts; for ShowOpen/ShowSave the proposed file name and the
    // dialog title, for ShowColor the initial colour's name, for ShowFont the initial font name.
    // buttons: the button-and-icon code of a MsgBox.
    struct Call {
        QString kind;
        QString prompt;
        QString title;
        int buttons = 0;
    };
    void answerMsgBox(int result);
    void answerInput(std::optional<QString> text);
    void answerFile(std::optional<QString> path); // for ShowOpen and ShowSave, in call order
    void answerColor(std::optional<QColor> color);
    void answerFont(std::optional<FontChoice> font);
    void answerPrinter(bool ok);
    // Runs while each message box is up, as the box's own event loop runs timers (not inside a
    // box it opens itself).
    std::function<void()> whileMsgBoxShown;
    const std::vector<Call>& calls() const;
    int beeps() const;
    // The prompts of the message boxes shown, in order.
    QStringList msgBoxPrompts() const;
    // A call with no scripted answer is recorded as unexpected and answered Cancel (OK for
    // vbOKOnly); tests check unexpected().
    const std::vector<Call>& unexpected() const;
    // Scripted answers no call has used yet.
    int pendingAnswers() const;
    // The last file request seen by ShowOpen/ShowSave.
    const FileRequest& lastFileRequest() const;

    int MsgBox(const QString& prompt, int buttonsAndIcon = vbOKOnly, const QString& title = QString()) override;
    std::optional<QString> InputBox(const QString& prompt, const QString& title = QString(),
                                    const QString& defaultText = QString()) override;
    std::optional<QString> ShowOpen(const FileRequest& request) override;
    std::optional<QString> ShowSave(const FileRequest& request) override;
    std::optional<QColor> ShowColor(const QColor& initial) override;
    std::optional<FontChoice> ShowFont(const FontChoice& initial) override;
    bool ShowPrinter(QPrinter& printer) override;
    void Beep() override;

private:
    void record(const Call& call, bool answered);
    std::deque<int> msgBoxAnswers_;
    std::deque<std::optional<QString>> inputAnswers_;
    std::deque<std::optional<QString>> fileAnswers_;
    std::deque<std::optional<QColor>> colorAnswers_;
    std::deque<std::optional<FontChoice>> fontAnswers_;
    std::deque<bool> printerAnswers_;
    std::vector<Call> calls_;
    std::vector<Call> unexpected_;
    FileRequest lastFileRequest_;
    int beeps_ = 0;
    bool inMsgBoxHook_ = false;
};

// RAII helper for tests: installs a ScriptedDialogs and restores the previous one.
class ScopedScriptedDialogs {
public:
    ScopedScriptedDialogs();
    ~ScopedScriptedDialogs();
    ScopedScriptedDialogs(const ScopedScriptedDialogs&) = delete;
    ScopedScriptedDialogs& operator=(const ScopedScriptedDialogs&) = delete;
    ScriptedDialogs& operator*();
    ScriptedDialogs* operator->();

private:
    ScriptedDialogs* scripted_;
    std::unique_ptr<Dialogs> previous_;
};

} // namespace dialogs
