#pragma once
// The data-table window as far as the model selection needs it: its off-line switch, the
// user-data database it shows and the database it holds open. The window itself comes later.
#include <QString>
#include <memory>

namespace dao { class Database; }

class FormLeggiDatiPLC {
public:
    // The program-wide instance.
    static FormLeggiDatiPLC& instance();
    // A new instance as after creation (tests).
    static void resetForTests();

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
};
