#pragma once
// The data-table window as far as the model selection and the main window need it now: its
// off-line switch, the user-data database it shows, the database it holds open and its place
// beside the sheet. Its tables come with the data-table window itself; until then it is the
// empty place beside the sheet.
#include "platform/forms/form.h"

#include <QFrame>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>

namespace dao { class Database; }

class FormLeggiDatiPLC : public forms::Form<FormLeggiDatiPLC, QFrame> {
    Q_OBJECT
public:
    FormLeggiDatiPLC();
    ~FormLeggiDatiPLC() override;

    // Stops polling and marks the window off-line, then reads which user-data database the
    // project's model has (NomeDatabase, "" when none) and marks the window shown.
    void SetOffLine();

    // True while the window does not poll the controller.
    bool OfflineFlag = true;
    // File name (no folder) of the user-data database of the model the window shows, in the
    // FileInc folder; "" when there is none.
    QString NomeDatabase;
    // The database the window holds open for its tables.
    std::unique_ptr<dao::Database> dbsOrig;
    // True while the window is shown.
    bool isOpen = false;

    // Place and height in the main window, in twips.
    int32_t Top = 0;
    int32_t Height = 0;
    // The window's place or size changed: the project tree ends above it again.
    void Form_Resize();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The MDI frame the main window put the window in; the window itself when it has none.
    QWidget* frame();
    QPointer<QWidget> watchedFrame_;
};
