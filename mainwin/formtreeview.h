#pragma once
// The project tree: the connection, the project file, the controller type with its serial
// protocols, and the program areas and bookmarks of the sheet. Rebuilt whole by SetTreeView.
// It docks at the right of the sheet window above the data-table window; only its bottom edge
// stays where the user drags it.
#include "platform/forms/form.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>

class QTreeWidget;
class QTreeWidgetItem;

class FormTreeView : public forms::Form<FormTreeView> {
    Q_OBJECT
public:
    FormTreeView();

    void Form_Load() override;
    // The docking rules; also run when the main window or the data-table window changes size.
    void Form_Resize();
    void SetTreeView();
    void TreeView1_NodeClick(QTreeWidgetItem* node);
    // A double click anywhere on the tree.
    void TreeView1_DblClick();
    // Button and Shift as the mouse reports them (0: none pressed); X and Y in twips.
    void TreeView1_MouseMove(int Button, int Shift, double X, double Y);

    // The node with a key ("ConnPLC", "F", "L", "S", "P"), nullptr when absent.
    QTreeWidgetItem* NodeByKey(const QString& key) const;
    // The node's index: nodes count from 1 in the order they were added.
    static int NodeIndex(const QTreeWidgetItem* node);

    // Sheet row of the area whose title begins "(Main)", 0 when none.
    int16_t RigaMain = 0;
    int32_t MainNodeIndex = 0;

    // Place and size of the window in the main window, in twips.
    int32_t Top = 0;
    int32_t Left = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    // The user moved or sized the window away from its docked place.
    bool TreeDisplaced = false;
    // The place and size of the last docked resize.
    int32_t DockTop = 0;
    int32_t DockLeft = 0;
    int32_t DockWidth = 0;
    int32_t DockHeight = 0;

    QTreeWidget* TreeView1 = nullptr;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Node "G" under the connection node, with its children.
    void addDetectedController(QTreeWidgetItem* conn);
    // Off-line data table, a detection of the connected controller, then the tree anew.
    void detectAndRebuild();
    QTreeWidgetItem* add(QTreeWidgetItem* parent, const QString& key, const QString& text, int picture);

    // The MDI frame the main window put the tree in (nullptr: none yet). The frame gets edges
    // the user can drag and no title bar.
    void takeFrame(QWidget* frame);
    // The frame to Top, Left, Width and Height, and back after the user sized it.
    void applyPlace();
    void takePlaceFromFrame();
    // The main window's inner width in twips.
    int32_t scaleWidth() const;

    std::array<QIcon, 19> pictures_; // by number
    int nodeCount_ = 0;
    // The click of the gesture under way ran a detection, and the release to come ends a
    // double click.
    bool clickDetected_ = false;
    bool inDoubleClick_ = false;
    QPointer<QWidget> frame_;
    bool placing_ = false;
};
