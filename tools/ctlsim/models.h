#pragma once
// The controller models the simulator can stand for, and the register map each one starts with.
#include <QString>
#include <cstdint>
#include <vector>

namespace ctlsim {

struct ModelInfo {
    int id = 0;            // the device identifier register 0 reports
    QString name;          // the model's folder name
    int commandRegister = -1; // command word (bit 0 = run); -1 none
    int clockBase = -1;       // seven clock registers; -1 none
};

// The known models, with the identifiers of the model catalogue (--id overrides).
const std::vector<ModelInfo>& knownModels();
// By identifier or by name (case-insensitive); nullptr when unknown.
const ModelInfo* findModel(int id);
const ModelInfo* findModel(const QString& name);

// A model not in the table: its identifier only.
ModelInfo genericModel(int id);

} // namespace ctlsim
