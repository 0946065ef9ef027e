#pragma once
// Calibration as a model's controller keeps it: the point selected in register 60, the commands
// of register 61, the live values the steps move, and the status words in which a set bit marks
// a point that is not calibrated yet, laid out per model as its test program reads them.
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace ctlsim {

struct ModelCalibration;
struct CalibrationStatusMap;

// Some models come with 10-bit or 16-bit analog inputs; each keeps its status in other words.
enum class AnalogInputs { Bits16, Bits10 };

// Whether the model (folder name) comes in both analog input variants.
bool hasInputVariants(const QString& model);

class Calibration {
public:
    // The calibration of a model by its folder name; a model without a table of its own only
    // moves the live values.
    Calibration(const QString& model, AnalogInputs inputs);

    // Register values at start: every point not calibrated, the analog outputs' factory zero
    // and gain points.
    const std::vector<std::pair<int, uint16_t>>& startValues() const { return startValues_; }

    // A command written to register 61 while the access code is in force.
    void command(uint16_t command, std::vector<uint16_t>& regs) const;

private:
    const ModelCalibration* model_ = nullptr;
    const CalibrationStatusMap* map_ = nullptr; // of the variant
    std::vector<std::pair<int, uint16_t>> startValues_;
};

} // namespace ctlsim
