#pragma once
// The variable window: the variable table as a grid of name, address, description and a hidden
// number, a borderless editor laid over the current cell for names and descriptions, and a
// toolbar of filter buttons, one per memory area. It owns the rebuild of the table (its hidden
// button CmdUpdate) and docks right of the sheet window below the project tree. Its two public
// flags live in core::variableWindow(), readable while it is not loaded.
#include "core/vartable.h"
#include "platform/forms/form.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <vector>

class QAbstractButton;
class QLineEdit;
class QPushButton;
namespace grid { class FlexGrid; }
namespace formnomidescrizioni { class FilterBar; }

class FormNomiDescrizioni : public forms::Form<FormNomiDescrizioni> {
    Q_OBJECT
public:
    FormNomiDescrizioni();
    ~FormNomiDescrizioni() override;

    // How the other windows reach it.
    // The main toolbar's "Desc": shows the window in front, marks the table changed and
    // rebuilds it.
    static void ShowFromToolbar();
    // The sheet toolbar's "F13" going down: shows the window (marking the table changed when
    // it was not loaded) and rebuilds the table.
    static void ShowForSymbolView();
    // The value of CmdUpdate set: loads the window when it is not loaded, then the rebuild.
    static void CmdUpdate_Press();
    // After an edit of the sheet (VariabileModificata set): the rebuild, when the window is loaded.
    static void UpdateIfLoaded();

    void Form_Load() override;
    void Form_Unload(int& Cancel) override;
    void Form_Resize();
    void Form_Paint();

    // The rebuild of the variable table and the grid; nothing unless VariabileModificata.
    void CmdUpdate_Click();
    // The filter of a key of Toolbar1 ("ALL", "I", ..., "SPEC").
    void Toolbar1_ButtonClick(const QString& key);
    void Rename_All();
    void Place_Editor();
    void Sort_Grid();
    static bool Same_Area(const QString& a, const QString& b);
    void Refresh_Filter();

    void GridVariabili_EnterCell();
    // Button and Shift as the mouse reports them; X and Y in twips.
    void GridVariabili_MouseDown(int Button, int Shift, double X, double Y);
    void GridVariabili_Scroll();
    void TxtMobile_Change();
    // KeyCode as the keyboard numbers keys (37 Left, 38 Up, 40 Down).
    void TxtMobile_KeyUp(int KeyCode, int Shift);
    // KeyAscii 0 afterwards: the key does not reach the text.
    void TxtMobile_KeyPress(int& KeyAscii);
    void TxtMobile_Click();

    // The filter button of a key, nullptr when there is none.
    QAbstractButton* Toolbar1Button(const QString& key) const;
    // Height of Toolbar1 in twips: its rows of buttons at the window's present width.
    int32_t Toolbar1Height() const;

    // Place and size in the main window, in twips.
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;

    QString CurrentFilterKey;
    int16_t SavedGridRow = 1;
    bool LoadingLayout = false;
    bool LeftKeyPending = true;
    int32_t LastWidth = 0;

    // The filter buttons, in rows that wrap when the window is narrow.
    QWidget* Toolbar1 = nullptr;
    grid::FlexGrid* GridVariabili = nullptr;
    QLineEdit* TxtMobile = nullptr;
    QPushButton* CmdUpdate = nullptr;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onFilterClicked();
    // The rows after the heading row.
    void addRows(const std::vector<Modulo_SchedaVar::VarRow>& rows);
    // The MDI frame the window lives in (nullptr: none, the window is its own frame).
    void takeFrame(QWidget* frame);
    void applyPlace();
    void takePlaceFromFrame();
    int32_t scaleWidth() const;
    void layoutGrid();
    double twipsPerPixel() const;

    formnomidescrizioni::FilterBar* filterBar_ = nullptr;
    QPointer<QWidget> frame_;
    bool placing_ = false;
};
