#pragma once
// What one test program's calibration window takes from its model: the point buttons with their
// places, instructions and pictures, the analog input variants with the points each enables and
// the status words that colour them, the live values, and the reply time-out rule of commands.
// The window's code is the same for every model; testtools/models/<model>.cpp fills one table.
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace testtools {

// One point button; its index in the button array is its code.
struct CalibrationPoint {
    int code = 0;
    QString caption;
    QRect place;          // twips; below the client area for the buttons that are not shown
    bool visible = true;
    // What a selection shows; nullopt leaves what the box or the picture shows as it is.
    std::optional<QString> instruction; // lines joined by CR LF
    std::optional<QString> picture;     // file name beside the program, "\DIP-TC.bmp"
};

// The status bits of one point: it is not calibrated while any of them is set. No register:
// the point is always shown calibrated.
struct PointStatusBits {
    int point = 0;
    int reg = 0;       // 0: none
    uint16_t mask = 0;
};

// One analog input variant (an option of the window) or the model's only one.
struct CalibrationVariant {
    QString caption;                  // of its option; empty for a model with one variant
    std::set<int> enabledOnEntry;     // points enabled while calibrating
    std::vector<int> statusRegisters; // read one after another on every tick that keeps calibrating
    std::vector<PointStatusBits> status;
};

// The option buttons that choose the variant, one per variant in the order of the variants.
struct VariantOptions {
    std::vector<QRect> places; // twips; none: the model has no choice
    bool visible = true;       // false: they lie below the client area
    int selectedAtOpen = 0;
    std::set<int> enabledAtOpen; // leaving calibration enables every option
    double pointSize = 0;        // bold; 0: the window's own size
};

struct CalibrationModel {
    // Client area and the places of the window's own controls, in twips.
    int width = 0;
    int height = 0;
    QRect enterButton;
    QRect leaveButton;
    QRect infoBox;
    std::vector<QRect> liveBoxes;  // one per live register
    QRect actionButtons;           // two columns of three rows
    QRect legend;                  // two rows: swatch and label, not calibrated first
    bool legendCalibratedFirst = false; // the calibrated row on top
    QRect pictureBox;              // with its label at the top
    QRect hiddenBoxes;             // the mirror boxes; the none button under them
    // The mirror boxes and the none button stand in the window instead of below it.
    bool mirrorBoxesVisible = false;

    std::vector<CalibrationPoint> points; // indexed by code
    std::vector<CalibrationVariant> variants;

    // Live values: one register per box, read on every tick.
    std::vector<int> liveRegisters;

    // A command (execute or save) on one of these points waits longer for its replies, and so
    // does every later request until the next command on another point.
    std::set<int> longReplyPoints;
    int32_t longReplyTimeoutMs = 5000;
    int32_t commandReplyTimeoutMs = 100;
    bool commandsSetReplyTimeout = true;

    // Only the point buttons enabled while calibrating take a status colour.
    bool colourOnlyEnabledPoints = false;
    // The DIP-switch picture with its caption; without it a selection shows no picture.
    bool pictureShown = true;
    QString pictureCaption = QStringLiteral("POSIZIONE DIP");
    // KeyActionTar(0) to (6) one by one; empty: the two columns of actionButtons.
    std::vector<QRect> actionButtonPlaces;
    QSize legendSwatch{375, 375};
    VariantOptions variantOptions;
    int liveBoxFontPoints = 24;
    // The live boxes show "-----" while the window is out of calibration.
    bool noValueOutsideCalibration = false;
    // The two trace boxes with their captions, side by side in this rectangle (none when empty).
    QRect traceBoxes;
    // The user may make the window larger than its client area (never smaller, no maximize).
    bool sizeable = false;
    // A failed write of the access code leaves the window out of calibration, the port closed;
    // else the entry goes on, and a controller that wants the code refuses the ticks' writes.
    bool failedAccessWriteAbandonsEntry = false;
};

} // namespace testtools
