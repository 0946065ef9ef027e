#pragma once
// The rules that depend on the controller model, one function each, so that the compiler, the
// project commands, the project file and the model dialog all ask the same question the same
// way. Rules that only look alike stay apart (the model dialog's fast models are not the
// detection's fall-back speed models).
#include <QString>
#include <cstdint>

namespace core {

// An operator panel (MT560, MT640): its program has a Main area of its own and panel messages.
bool isPanelModel(const QString& plcType);

// Models whose link runs at 57600 bit/s (MT560, MT640, KR310), as the model dialog sets it.
bool usesFastLink(const QString& plcType);

// The serial settings the model dialog gives a project of the model.
QString serialSettingsOf(const QString& plcType);

// The speed index the exported program file gives the downloader for a model; the model folder
// name is compared exactly.
uint8_t lxbinSpeedIndexOf(const QString& plcType);

// What the main toolbar's test-program button does for a model: start one of the installed test
// programs with the port and serial settings, start the ZELTON program, switch the data-table
// window on-line or off-line (JB700), or nothing.
enum class TestProgramAction { None, InstalledProgram, ZeltonProgram, SwitchDataTable };
struct TestProgram {
    TestProgramAction action = TestProgramAction::None;
    QString file; // the installed program's file in the FileInc folder
};
// The model folder name is compared exactly.
TestProgram testProgramOf(const QString& plcType);

// The coil position a protocol row's ID_Bobina_Da_Abilitare enables: the field's number, 0 when
// it is empty, not a number or beyond 16 bits.
int16_t coilPositionOf(const QString& field);

// A serial port of the project enables the coil kind at catalogue position `position` (0-based,
// ID order): the port has a protocol, and that protocol's coil position is this one. A port whose
// protocol was cleared keeps its old position, which enables nothing.
bool portProtocolEnablesCoil(int position);

} // namespace core
