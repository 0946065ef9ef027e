#pragma once
// The memory backup window: reads the V or EEPROM area of the connected controller into a grid,
// saves it to a .df file, loads such a file and sends its values back. It has a Modbus master of
// its own that holds the port only for one transfer; the transfers and the file are window-free
// (datablocks.h, datafile.h).
#include "link/datablocks.h"
#include "link/datafile.h"
#include "platform/forms/form.h"
#include "platform/smrx/smrx.h"

#include <QDialog>
#include <QString>
#include <array>
#include <optional>
#include <cstdint>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace grid {
class FlexGrid;
}

class FormDataSave : public forms::Form<FormDataSave, QDialog> {
    Q_OBJECT
public:
    FormDataSave();

    void Form_Load() override;
    void Option1_Click(int Index);
    void cmdLeggiPLC_Click();
    void cmdSendPLC_Click();
    void cmdSalvaFile_Click();
    void cmdReadFile_Click();

    // "1200 bps" .. "57600 bps" as port settings ("19200,N,8,1"); any other text "".
    static QString PortSettings(const QString& speedText);
    QString PortSettings() const;
    // The number after the first three characters of ComboID's text, 0 when there is none.
    int16_t SlaveAddress() const;

    void ClearGrid();
    void FillGrid(int count);

    // The current block: read from the controller or loaded from a file; empty until then, after
    // a failed read and after a refused file.
    plclink::DataPairs BlockData;
    bool ReadFailed = false;
    int32_t RITARDOTRASMISSIONE = 0;
    smrx::SMRX SMRX1;

    grid::FlexGrid* MSFlexGrid_princ = nullptr;
    QGroupBox* Frame1 = nullptr;
    std::array<QRadioButton*, 2> Option1{};
    QGroupBox* Frame2 = nullptr;
    QPushButton* cmdLeggiPLC = nullptr;
    QPushButton* cmdSendPLC = nullptr;
    QPushButton* cmdSalvaFile = nullptr;
    QPushButton* cmdReadFile = nullptr;
    QGroupBox* Frame3 = nullptr;
    QComboBox* ComboSpeed = nullptr;
    QComboBox* ComboID = nullptr;
    QLabel* lblAvvertimenti = nullptr;
    // The area settings, hidden: start register, number of registers, block length.
    QLineEdit* txtAddInizio = nullptr;
    QLineEdit* txtNumeroWord = nullptr;
    QLineEdit* txtBlockLen = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The port number, the speed and the slave the lists give now, for one transfer.
    plclink::BackupLink link();
    // Read and Send only while the chosen area is usable.
    void enableTransfers();
    std::optional<plclink::MemoryArea> chosenArea_;
    plclink::BackupAreas areas_;
    bool centred_ = false;
};
