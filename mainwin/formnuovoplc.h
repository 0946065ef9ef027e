#pragma once
// The controller model dialog: the user chooses a model of the catalogue and a protocol for each
// serial port the model has. OK sets the project's protocol data and serial settings and carries
// the user's own table to the new model's user-data database (or empties it for a new project);
// closing the window is the cancel and changes nothing. Loaded without being shown (silent
// mode) it applies the model and protocols of the open project and unloads itself 1000 ms later.
//
// Callers set core::model().SilentPlcSetup (and DeleteUserTable) first. Interactive use:
// ShowChoice(), then ChosenPlcType "" means cancelled. Silent use: LoadAfresh().
#include "platform/forms/form.h"

#include <QDialog>
#include <array>
#include <vector>

namespace ModuloFS {
class ReplacedFiles;
}

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

class FormNuovoPlc : public forms::Form<FormNuovoPlc, QDialog> {
    Q_OBJECT
public:
    FormNuovoPlc();

    // The file name of the user-data database of a model ("" when it has none).
    static QString GetPlcDatabaseNameOf(const QString& model);
    // Shown modally for the user's choice; changedFiles (null: none) learns each database OK
    // changes before it changes it.
    static void ShowChoice(ModuloFS::ReplacedFiles* changedFiles);
    // Loads the dialog with a load of its own, for the choice or the silent use callers set up:
    // a dialog still loaded from an earlier silent use is unloaded first.
    static FormNuovoPlc& LoadAfresh();

    // Errors reach the caller of Load and leave the dialog unloaded.
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;
    // The model choice, run at every change of the selection of ComboTipoPlc.
    void ComboTipoPlc_Click();
    // Copies the current selection into the shared model and protocol data.
    void SettaDatiProtocolliPlc();
    // OK. A failure while carrying the user table reaches the caller with nothing of the
    // shared state changed.
    void Command1_Click();
    void CmdInternalUse_Click();
    void TimerExit_Timer();

    struct Port {
        bool enabled = false;
        QString table;   // its protocol table
        QString caption; // shown in its label
    };
    struct Entry {
        QString folder;      // NomeDIRPlc
        QString description; // DescrizionePLC
        std::array<Port, 3> ports;
    };
    struct Protocol {
        QString type; // TipoProtocollo
        QString library;
        QString destination;
        QString coil; // ID_Bobina_Da_Abilitare as text, "" when empty
    };

    // The listed models, in list order.
    std::vector<Entry> Entries;
    // The protocols of each shown port of the chosen model, in table order.
    std::array<std::vector<Protocol>, 3> Protocols;
    // Whether each port's label and list are shown.
    std::array<bool, 3> PortShown{false, false, false};
    // Set at the end of the load; the first model choice applies the project's protocols.
    bool Loading = false;
    // Told of each database OK changes, while the dialog is shown for a choice.
    ModuloFS::ReplacedFiles* ChangedFiles = nullptr;
    // The protocol each port's list preselects: the project's at load, MODBUS-SLAVE once the
    // user picks a model. Kept here, so a cancelled dialog leaves the project's protocols alone.
    std::array<QString, 3> PreselectProtocol;

    QLabel* Label1 = nullptr;
    QComboBox* ComboTipoPlc = nullptr;
    std::array<QLabel*, 3> LabelSER{};
    std::array<QComboBox*, 3> ComboProtocolloSER{};
    QPushButton* Command1 = nullptr;
    QPushButton* CmdInternalUse = nullptr;
    QTimer* TimerExit = nullptr;

protected:
    // Leaving the modal showing without OK is the close box.
    bool unloadsWhenModalEnds() const override { return true; }

private:
    void onCommand1Clicked();
    void onComboTipoPlcChanged();
};
