// Loaded into an installed program (LD_PRELOAD) by the tests of tests/installed: it gives the
// program the input a user gives through its windows, and writes what the program showed to the
// report file named by LADRIX_DRIVER_REPORT, one line a step. The steps come from
// LADRIX_DRIVER_STEPS, comma-separated:
//   edit    a click on the sheet's first column and F2 (a contact: an edit of the project)
//   edit:K  the same at K eighths of the sheet's height, so that two runs can make two edits
//   edits:N N edits more, one a second, each changing the contact of the last edit (F3, F2, ...)
//   wait:T  until the file T holds the text of LADRIX_DRIVER_WAIT_TEXT (the program's log)
//   save    a click on the toolbar's Save button
// The main window's first showing is reported ("shown"). Every message box is reported ("box:"
// and its text) and answered with its default button, or with No where LADRIX_DRIVER_ANSWER is
// "no".
#include "tests/support/windowinput.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QAction>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

namespace {

class Driver : public QObject {
public:
    Driver()
    {
        steps_ = qEnvironmentVariable("LADRIX_DRIVER_STEPS").split(QLatin1Char(','), Qt::SkipEmptyParts);
        timer_.setInterval(200);
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start();
    }

private:
    static void report(const QString& line)
    {
        QFile file(qEnvironmentVariable("LADRIX_DRIVER_REPORT"));
        if (file.open(QIODevice::Append))
            file.write(line.toUtf8().replace('\n', ' ').replace('\r', ' ') + '\n');
    }

    static QWidget* mainWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("MDIFormMain") && w->isVisible())
                return w;
        return nullptr;
    }

    static QWidget* sheetGrid()
    {
        for (QWidget* w : QApplication::allWidgets())
            if (QByteArray(w->metaObject()->className()) == "render::SheetGrid" && w->isVisible())
                return w;
        return nullptr;
    }

    void tick()
    {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                report(QStringLiteral("box:") + box->text());
                QAbstractButton* button = box->defaultButton() ? static_cast<QAbstractButton*>(box->defaultButton())
                                                               : box->buttons().value(0);
                if (qEnvironmentVariable("LADRIX_DRIVER_ANSWER") == QLatin1String("no") && box->button(QMessageBox::No))
                    button = box->button(QMessageBox::No);
                if (button)
                    button->click();
                else
                    box->close();
            }
            return;
        }
        QWidget* main = mainWindow();
        if (main && shownTicks_ == 0)
            report(QStringLiteral("shown"));
        if (!main || steps_.isEmpty())
            return;
        // A second after the window shows: the start has opened the project.
        if (++shownTicks_ < 5)
            return;
        const QString step = steps_.first();
        if (step == QLatin1String("edit") || step.startsWith(QLatin1String("edit:"))) {
            QWidget* grid = sheetGrid();
            if (!grid)
                return;
            const int eighths = step == QLatin1String("edit") ? 4 : step.mid(5).toInt();
            editedAt_ = QPoint(12, grid->height() * eighths / 8);
            // Queued as the window system queues a user's click and key.
            main->activateWindow();
            testsupport::WindowInput input(*grid);
            input.moveTo(*grid, editedAt_);
            input.press();
            input.release();
            input.key(Qt::Key_F2);
            report(QStringLiteral("edited"));
        } else if (step.startsWith(QLatin1String("edits:"))) {
            QWidget* grid = sheetGrid();
            if (!grid || ++editTicks_ % 5 != 0)
                return;
            // The cell clicked again: a contact moves the cursor on.
            main->activateWindow();
            testsupport::WindowInput input(*grid);
            input.moveTo(*grid, editedAt_);
            input.press();
            input.release();
            input.key(editsMade_ % 2 == 0 ? Qt::Key_F3 : Qt::Key_F2);
            if (++editsMade_ < step.mid(6).toInt())
                return;
            report(QStringLiteral("edits done"));
        } else if (step.startsWith(QLatin1String("wait:"))) {
            QFile file(step.mid(5));
            if (!file.open(QIODevice::ReadOnly) || !file.readAll().contains(qgetenv("LADRIX_DRIVER_WAIT_TEXT")))
                return;
            report(QStringLiteral("waited"));
        } else if (step == QLatin1String("save")) {
            // The toolbar's Save button, clicked.
            auto* bar = main->findChild<QToolBar*>(QStringLiteral("ToolbarMDI"));
            QAction* save = main->findChild<QAction*>(QStringLiteral("Save"));
            QWidget* button = bar && save ? bar->widgetForAction(save) : nullptr;
            if (!button)
                return;
            main->activateWindow();
            testsupport::WindowInput input(*button);
            input.moveTo(*button);
            input.press();
            input.release();
            report(QStringLiteral("saving"));
        }
        steps_.removeFirst();
    }

    QStringList steps_;
    QTimer timer_;
    int shownTicks_ = 0;
    QPoint editedAt_;
    int editTicks_ = 0;
    int editsMade_ = 0;
};

void startDriver()
{
    new Driver; // lives as long as the program
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)
