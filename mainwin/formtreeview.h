#pragma once
// The project tree: the connection, the project file, the controller type with its serial
// protocols, and the program areas and bookmarks of the sheet. Rebuilt whole by SetTreeView.
#include "platform/forms/form.h"

#include <QWidget>
#include <cstdint>

class QTreeWidget;
class QTreeWidgetItem;

class FormTreeView : public forms::Form<FormTreeView> {
    Q_OBJECT
public:
    FormTreeView();

    void SetTreeView();
    void TreeView1_NodeClick(QTreeWidgetItem* node);
    // A double click anywhere on the tree.
    void TreeView1_DblClick();

    // The node with a key ("ConnPLC", "F", "L", "S", "P"), nullptr when absent.
    QTreeWidgetItem* NodeByKey(const QString& key) const;
    // The node's index: nodes count from 1 in the order they were added.
    static int NodeIndex(const QTreeWidgetItem* node);

    // Sheet row of the area whose title begins "(Main)", 0 when none.
    int16_t RigaMain = 0;
    int16_t MainNodeIndex = 0;

    QTreeWidget* TreeView1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Node "G" under the connection node, with its children.
    void addDetectedController(QTreeWidgetItem* conn);
    // Off-line data table, a detection of the connected controller, then the tree anew.
    void detectAndRebuild();
    QTreeWidgetItem* add(QTreeWidgetItem* parent, const QString& key, const QString& text, int picture);
    int nodeCount_ = 0;
};
