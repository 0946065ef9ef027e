#include "platform/dialogs/qtdialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace dialogs {
namespace {

// Where a box is placed. Whatever its owner, a box holds the whole program: the window active
// when it opens may not be the one the user clicks next (at the start, or just after a file
// dialog closed, before the window system has given the activation back).
QWidget* owner()
{
    return QApplication::activeWindow();
}

QString titleOr(const QString& title)
{
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

} // namespace

int QtDialogs::MsgBox(const QString& prompt, int buttonsAndIcon, const QString& title)
{
    QMessageBox box(owner());
    box.setWindowModality(Qt::ApplicationModal);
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
    // The box sizes itself to its text and would cut a longer title off: it gets the title's
    // width, bold as title bars draw it, with room for the bar's icon and buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont titleFont = box.font();
        titleFont.setBold(true);
        const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + 130;
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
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
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setWindowTitle(titleOr(title));
    dialog.setLabelText(normalizeLineBreaks(prompt));
    dialog.setTextValue(defaultText);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

namespace {

// Qt's own file dialog reads a typed name that holds double quotes as a list of quoted names and
// keeps the first of them ('Pump "A".lxp' gave "A"). A save has one name: the text as typed, in
// the dialog's folder.
class FileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // The name typed for a save, when the dialog's own reading would differ from it.
    QString typedName() const { return typed_; }

    void accept() override
    {
        const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString text = edit ? edit->text() : QString();
        if (acceptMode() != AcceptSave || !text.contains(QLatin1Char('"'))) {
            QFileDialog::accept();
            return;
        }
        const QString path = directory().absoluteFilePath(text);
        const QFileInfo info(path);
        if (info.isDir()) {
            setDirectory(path);
            return;
        }
        if (info.exists() && !testOption(DontConfirmOverwrite)) {
            const QString question = QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(info.fileName());
            if (QMessageBox::warning(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                != QMessageBox::Yes)
                return;
        }
        typed_ = path;
        QDialog::accept();
    }

private:
    QString typed_;
};

std::optional<QString> runFileDialog(const FileRequest& request, bool save)
{
    FileDialog dialog(owner(), request.title, request.initDir);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (save && !request.confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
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
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    if (!dialog.typedName().isEmpty())
        return dialog.typedName();
    if (dialog.selectedFiles().isEmpty())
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
    QFont font(initial.name);
    if (initial.size > 0)
        font.setPointSizeF(initial.size);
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
    choice.size = chosen.pointSizeF() > 0 ? chosen.pointSizeF() : initial.size;
    choice.bold = chosen.bold();
    choice.italic = chosen.italic();
    choice.strike = chosen.strikeOut();
    choice.underline = chosen.underline();
    return choice;
}

bool QtDialogs::ShowPrinter(QPrinter& printer)
{
    QPrintDialog dialog(&printer, owner());
    dialog.setWindowModality(Qt::ApplicationModal);
    // A print job always prints the whole document.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    return dialog.exec() == QDialog::Accepted;
}

void QtDialogs::Beep()
{
    QApplication::beep();
}

} // namespace dialogs
