#pragma once
// The real dialogs: Qt message boxes, input boxes and common dialogs. Each program installs
// them when it starts: dialogs::install(std::make_unique<dialogs::QtDialogs>()).
#include "platform/dialogs/dialogs.h"

namespace dialogs {

// Real Qt dialogs, placed on the active window and modal to the whole program.
class QtDialogs : public Dialogs {
public:
    int MsgBox(const QString& prompt, int buttonsAndIcon = vbOKOnly, const QString& title = QString()) override;
    std::optional<QString> InputBox(const QString& prompt, const QString& title = QString(),
                                    const QString& defaultText = QString()) override;
    std::optional<QString> ShowOpen(const FileRequest& request) override;
    std::optional<QString> ShowSave(const FileRequest& request) override;
    std::optional<QColor> ShowColor(const QColor& initial) override;
    std::optional<FontChoice> ShowFont(const FontChoice& initial) override;
    bool ShowPrinter(QPrinter& printer) override;
    void Beep() override;
};

} // namespace dialogs
