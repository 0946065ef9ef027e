/*
 * Shows a frameless splash with the product name and version, then hands over to the main window.
 * Form_Load ends the process when another instance runs; otherwise it starts the timer at 2000 ms,
 * or 1 ms in development mode. The timer unloads the splash and loads the main window. If that
 * load throws, the error is logged, the main window discarded and the start reported failed. A key
 * press on the window or its labels unloads it.
 */
#include "mainwin/formsplash.h"

#include "core/c_file.h"
#include "core/state.h"
#include "mainwin/a_main.h"
#include "mainwin/mdiformmain.h"
#include "mainwin/version.h"
#include "platform/shell/windows.h"
#include "platform/vb/err.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

FormSplash::FormSplash()
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(420, 220);
    lblProductName = new QLabel(this);
    QFont big = lblProductName->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    lblProductName->setFont(big);
    lblProductName->setAlignment(Qt::AlignCenter);
    lblVersion = new QLabel(this);
    lblVersion->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(lblProductName);
    layout->addWidget(lblVersion);
    layout->addStretch(1);
    // Key presses sent to either label go through the dialog's own key handling in eventFilter.
    lblProductName->installEventFilter(this);
    lblVersion->installEventFilter(this);

    Timer1 = new QTimer(this);
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, &FormSplash::Timer1_Timer);
}

void FormSplash::Form_Unload(int&)
{
    Timer1->stop();
}

void FormSplash::Form_Load()
{
    if (A_Main::AnotherInstanceRunning()) {
        A_Main::EndProcess(0);
        return;
    }
    lblVersion->setText(QStringLiteral("Versione ") + mainwin::versionText());
    lblProductName->setText(QStringLiteral("Ladrix-") + mainwin::versionText());
    if (core::app().DevMode)
        Timer1->setInterval(1);
    Timer1->start();
}

void FormSplash::Form_KeyPress(int keyAscii)
{
    if (keyAscii != 0)
        Unload();
}

void FormSplash::Timer1_Timer()
{
    // Unloading stops the repeating timer through Form_Unload, so the main window is loaded once.
    Unload();
    try {
        MDIFormMain::Load();
    } catch (const vb::Error& e) {
        // Without its model database or template the program cannot show a sheet.
        vb::Err().Set(e);
        // A failing log write is reported on stderr and does not stop the cleanup that follows.
        try {
            C_File::LogError(QStringLiteral("MDIForm_Load"));
        } catch (const vb::Error& logError) {
            std::fprintf(stderr, "Ladrix40: the log cannot be written: %s\n", qPrintable(logError.description()));
        }
        MDIFormMain::Discard();
        A_Main::StartFailed(e.source(), e.description());
    }
}

void FormSplash::keyPressEvent(QKeyEvent* event)
{
    // Only keys that produce text count; Shift pressed alone, for one, has empty text.
    if (!event->text().isEmpty())
        Form_KeyPress(event->text().at(0).unicode());
}

bool FormSplash::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        // Consumed so the label does not handle the key as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FormSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(250, 250, 252));
    g.setColorAt(1, QColor(205, 214, 228));
    p.fillRect(rect(), g);
    p.setPen(QColor(120, 130, 150));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
