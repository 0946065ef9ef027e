#pragma once
// What one test program's calibration window takes from its model: the point buttons with their
// places, instructions and pictures, the analog input variants with the points each enables and
// the status words that colour them, the live values, and the reply time-out rule of commands.
// The window's code is the same for every model; testtools/models/<model>.cpp fills one table.
#include <QRect>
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

struct CalibrationModel {
    // Client area and the places of the window's own controls, in twips.
    int width = 0;
    int height = 0;
    QRect enterButton;
    QRect leaveButton;
    QRect infoBox;
    std::vector<QRect> liveBoxes;  // one per live register
    QRect actionButtons;           // two columns of three rows
    QRect legend;                  // two rows: swatch and label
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

    // Options of the later programs; the defaults keep the first program's window.
    // The variants' option buttons, side by side in this rectangle (none when empty), the one
    // selected each time the window opens and whether they can be used before the first leaving.
    QRect variantOptions;
    int variantAtOpen = 0;
    bool variantOptionsEnabledAtOpen = true;
    QString pictureCaption = QStringLiteral("POSIZIONE DIP");
    int liveBoxFontPoints = 24;
    // The live boxes show "-----" while the window is out of calibration.
    bool noValueOutsideCalibration = false;
    // The two trace boxes with their captions, side by side in this rectangle (none when empty).
    QRect traceBoxes;
    // The user may make the window larger than its client area (never smaller, no maximize).
    bool sizeable = false;
};

} // namespace testtools
