#pragma once
// The program's real message boxes, shown as a user sees them and answered through the window
// system once the box is up; every other dialog is recorded and refused without showing, so a
// file dialog or an input box a command should never have reached cannot wait for a human.
#include "platform/dialogs/qtdialogs.h"
#include "tests/support/windowinput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <optional>

namespace testsupport {

class RealBoxes : public dialogs::QtDialogs {
public:
    // Runs once a box is up and holds the program, before the box is answered; given the box.
    std::function<void(QMessageBox&)> whileShown;
    // The button that answers each box (QMessageBox::NoButton: its default button).
    QMessageBox::StandardButton answer = QMessageBox::NoButton;

    // The answers of the open dialog, in order; with none left it is refused.
    QStringList filesToOpen;

    QStringList prompts;   // every message box, in order
    QStringList refused;   // every other dialog asked for, by kind

    int MsgBox(const QString& prompt, int buttonsAndIcon, const QString& title) override
    {
        prompts << prompt;
        // Polled from the box's own loop: the box is answered only once it is up.
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, &poll, [this, &poll] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed())
                return;
            poll.stop();
            if (whileShown)
                whileShown(*box);
            QAbstractButton* button = answer != QMessageBox::NoButton && box->button(answer)
                                          ? static_cast<QAbstractButton*>(box->button(answer))
                                          : static_cast<QAbstractButton*>(box->defaultButton());
            if (!button)
                button = box->buttons().value(0);
            if (!button)
                return;
            WindowInput input(*box);
            input.click(*button);
        });
        poll.start();
        return QtDialogs::MsgBox(prompt, buttonsAndIcon, title);
    }
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override
    {
        refused << QStringLiteral("InputBox");
        return std::nullopt;
    }
    std::optional<QString> ShowOpen(const dialogs::FileRequest&) override
    {
        if (!filesToOpen.isEmpty()) {
            // A window of its own that closes as the file is chosen, as the file dialog does:
            // the window system then gives the activation back in its own time.
            QDialog chooser(QApplication::activeWindow());
            chooser.setWindowModality(Qt::ApplicationModal);
            QTimer::singleShot(0, &chooser, [&chooser] {
                if (chooser.windowHandle())
                    (void)QTest::qWaitForWindowExposed(chooser.windowHandle());
                chooser.accept();
            });
            chooser.exec();
            return filesToOpen.takeFirst();
        }
        refused << QStringLiteral("ShowOpen");
        return std::nullopt;
    }
    std::optional<QString> ShowSave(const dialogs::FileRequest&) override
    {
        refused << QStringLiteral("ShowSave");
        return std::nullopt;
    }
    std::optional<QColor> ShowColor(const QColor&) override
    {
        refused << QStringLiteral("ShowColor");
        return std::nullopt;
    }
    std::optional<dialogs::FontChoice> ShowFont(const dialogs::FontChoice&) override
    {
        refused << QStringLiteral("ShowFont");
        return std::nullopt;
    }
    bool ShowPrinter(QPrinter&) override
    {
        refused << QStringLiteral("ShowPrinter");
        return false;
    }
};

} // namespace testsupport
