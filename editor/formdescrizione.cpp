/*
 * Holds the comment dialog and the two helpers that split a comment of up to 80 characters over a
 * cell's comment and name texts and join it back. The load takes the selected cell and shows its
 * comment. OK snapshots the page for undo, then stores the box's text in that cell. It then
 * redraws, marks the project edited and rebuilds the tree before unloading.
 */
#include "editor/formdescrizione.h"

#include "core/sheet.h"
#include "core/state.h"
#include "core/texts.h"
#include "editor/formsheet.h"
#include "editor/main_link.h"
#include "platform/forms/cp1252text.h"
#include "platform/vb/fixedstring.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>

namespace editor {

QString cellComment(int32_t row, int16_t col)
{
    const core::Sheet& s = core::sheet();
    // Joined as stored: a blank at character 64 belongs to the comment, it is not an end.
    return vb::trimBlanks(s.TestoDescrizioneCella_RC(row, col).str() + s.TestoFunzioneLogicaEnumero_RC(row, col).str());
}

void storeCellComment(int32_t row, int16_t col, const QString& text)
{
    core::Sheet& s = core::sheet();
    // Characters 1 to 64 go to the comment text and the next 16 to the name text, so a comment of
    // 64 characters or fewer leaves the name part empty.
    s.TestoDescrizioneCella_RC(row, col) = text.left(FormDescrizione::FirstPartLength);
    s.TestoFunzioneLogicaEnumero_RC(row, col) =
        text.mid(FormDescrizione::FirstPartLength, FormDescrizione::MaxLength - FormDescrizione::FirstPartLength);
}

} // namespace editor

FormDescrizione::FormDescrizione()
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Text1 = new forms::Placed<QLineEdit>(this);
    // The cell keeps 80 characters; the box takes no more, so nothing typed is lost unseen.
    Text1->setMaxLength(MaxLength);
    forms::acceptOnlyCp1252(Text1);
    Text1->Move(60, 300, 6555, 375);
    CancelButton = new forms::Placed<QPushButton>(this);
    CancelButton->Move(6720, 90, 1215, 375);
    // OK is the default button and Cancel is not, so Enter in the box runs OK.
    CancelButton->setAutoDefault(false);
    OKButton = new forms::Placed<QPushButton>(this);
    OKButton->Move(6720, 510, 1215, 375);
    OKButton->setDefault(true);
    setTabOrder(Text1, OKButton);
    setTabOrder(OKButton, CancelButton);
    connect(OKButton, &QPushButton::clicked, this, &FormDescrizione::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &FormDescrizione::CancelButton_Click);
}

void FormDescrizione::Form_Load()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double tpp = forms::screenTwipsPerPixel();
    // The dialog is centred on the primary screen, or on 1024 × 768 pixels when there is none. At
    // 15 twips per pixel that puts it (15360 − 7965) / 2 = 3697 twips from the left.
    const QSize screenPixels = screen ? screen->geometry().size() : QSize(1024, 768);
    Left = (qRound(screenPixels.width() * tpp) - Width) / 2;
    Top = (qRound(screenPixels.height() * tpp) - Height) / 2;
    const QRect place = forms::pixelRect(Left, Top, Width, Height);
    setFixedSize(place.size());
    move(place.topLeft());

    setWindowTitle(Variabili_A::LangText(65));
    OKButton->setText(QStringLiteral("OK"));
    CancelButton->setText(Variabili_A::LangText(64));

    const core::SheetView& v = core::sheetView();
    CellRow = v.SelRow;
    CellCol = v.SelCol;
    Text1->setText(editor::cellComment(CellRow, CellCol));
    // The cursor goes to the start so that a long comment shows its beginning.
    Text1->setCursorPosition(0);
}

void FormDescrizione::Form_Activate()
{
    // Called on every window activation, so the box gets the keyboard back each time the dialog
    // becomes active.
    Text1->setFocus(Qt::ActiveWindowFocusReason);
}

bool FormDescrizione::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return Form::event(event);
}

void FormDescrizione::keyPressEvent(QKeyEvent* event)
{
    // QDialog's own handler would reject on Escape, so it is not called for a plain Escape.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FormDescrizione::OKButton_Click()
{
    FormSheet& sheet = FormSheet::Load();
    const core::SheetView& v = core::sheetView();
    const int32_t first = sheet.PageScrol->value();
    // The snapshot covers the visible page; a modeless dialog's cell the user has scrolled off
    // it gets the snapshot of its own page, so that undo still brings back its comment.
    int32_t snapshotFirst = first;
    // For example, with first row 0, 20 visible rows and the cell on row 50, the snapshot starts
    // at row 50, or at the scroll bar's maximum if that is lower.
    if (CellRow < first || CellRow >= first + v.VisibleRows)
        snapshotFirst = qMin(CellRow, sheet.PageScrol->maximum());
    // The snapshot is taken before the store, so it holds the old comment that undo brings back.
    sheet.GetStillPage(int16_t(v.VisibleRows - 1), int16_t(core::SheetColumns - 1), snapshotFirst);

    editor::storeCellComment(CellRow, CellCol, Text1->text());
    sheet.WritePage();
    editor::mainLink().setStatusText(Variabili_A::LangText(438));
    core::markProjectEdited();
    editor::mainLink().rebuildProjectTree();
    Unload();
}

void FormDescrizione::CancelButton_Click()
{
    Unload();
}
