// TestRCQ900: the RCQ900's monitor with forcing, its calibration table and the program's start.
// The analog inputs, encoders, outputs and calibration points are the KR470's; the RCQ900 forces
// inputs and outputs instead of testing them, and calibrates AI1's 10 V range besides.
#include "testtools/models/models.h"

#ifndef TESTTOOLS_TABLES_ONLY
#include "testtools/frame/program.h"
#endif

namespace testtools {

const MonitorModel& rcq900MonitorModel()
{
    // Built once on first call from a copy of the KR470's model, so every field not set below
    // keeps the KR470's value; later calls return the same object.
    static const MonitorModel model = [] {
        MonitorModel m = kr470MonitorModel();
        m.programTitle = QStringLiteral("TestRCQ900");
        m.versionMajor = 1;
        m.versionMinor = 0;
        m.defaultBaudIndex = 2; // 19200
        // Appends a type to the KR470's list rather than replacing the list.
        m.analogInputTypes << QStringLiteral("15 - 0..10V (16 bit)");
        m.maskWords = 1;

        using K = StepKind;
        m.cycle = {
            {K::ReadAnalogInputs, 2060, 4},   {K::InputTypes, 2040, 4},         {K::ReadDigitalInputs, 100, 1},
            {K::ReadDigitalOutputs, 30, 1},   {K::ReadEncoders, 2020, 2}  , {K::ForcingMasks},
            {K::RefreshDisplays},             {K::ReadOutputPoints, 2010, 6},   {K::AnalogOutputs, 2014, 1},
            {K::ReadDiagnosticWord, 2001, 1},
        };
        // A failed forcing or output write ends the cycle; the next writes the output again,
        // never the mask.
        m.failurePolicy = {true, true, true, true};
        m.tickIntervalMs = 10;

        m.addressFrameCaption = QStringLiteral("RCQ900 address");
        const char* const titles[] = {"Valore uscita 0UT-0..12V", "Valore uscita 0UT-0..25V"};
        // Both outputs get the same prompt and differ only in their titles; analogOutputs must
        // hold at least two entries.
        for (int n = 0; n < 2; ++n) {
            AnalogOutput& out = m.analogOutputs[size_t(n)];
            out.prompt = QStringLiteral("Digitare il valore dell'uscita da 0.00 a 10.00 Volt");
            out.title = QString::fromLatin1(titles[n]);
        }
        m.inputCount = 16;
        m.inputsFrameCaption = QStringLiteral("Digital inputs I1..I16");
        m.trGauges = false;
        m.forcing = true;
        m.forcingRegisters = {20, 22, 24, 28};
        return m;
    }();
    return model;
}

namespace {

// The point grid: rows 0 to 10 from the top, columns 1 to 4 (AI1 to AI4), in twips.
constexpr int kGridTop = 600;
constexpr int kRowPitch = 360;
constexpr int kButtonHeight = 330;
constexpr int kColumnPitch = 2640;
constexpr int kColumnWidth = 2530;
constexpr int kWidth = 10690;
constexpr int kHeight = 9800;

// Gives the rectangle of a grid button in twips. For example, row 2, column 3 gives x = 120 + 2 *
// 2640 = 5400 and y = 600 + 2 * 360 = 1320. With a width of 2530 and a height of 330, that leaves
// 110 twips between columns and 30 between rows.
QRect cell(int row, int column)
{
    return QRect(120 + (column - 1) * kColumnPitch, kGridTop + row * kRowPitch, kColumnWidth, kButtonHeight);
}

// Code, grid row and column of every shown point.
struct Place {
    int code;
    int row;
    int column;
};

// Together with kUnshownCodes, every code from 0 to 52 appears exactly once, so points() sets the
// place and visibility of each entry of its 53-point vector.
constexpr Place kGrid[] = {
    {0, 0, 1},   {26, 1, 1},  {27, 1, 2},  {28, 1, 3},  {29, 1, 4},  {30, 2, 1}, {31, 2, 2}, {32, 2, 3},
    {33, 2, 4},  {34, 3, 1},  {35, 3, 2},  {36, 3, 3},  {37, 3, 4},  {38, 4, 1}, {39, 4, 2}, {40, 4, 3},
    {41, 4, 4},  {18, 5, 1},  {19, 5, 2},  {20, 5, 3},  {21, 5, 4},  {22, 6, 1}, {23, 6, 2}, {24, 6, 3},
    {25, 6, 4},  {45, 7, 1},  {11, 7, 2},  {12, 7, 3},  {42, 7, 4},  {49, 8, 1}, {15, 8, 2}, {16, 8, 3},
    {2, 9, 1},   {3, 9, 2},   {6, 10, 1},  {7, 10, 2},  {1, 10, 4},
};

constexpr int kUnshownCodes[] = {4, 5, 8, 9, 10, 13, 14, 17, 43, 44, 46, 47, 48, 50, 51, 52};
constexpr int kHighestCode = 52;

std::vector<CalibrationPoint> points()
{
    // Captions, instructions and pictures of the KR470's points; places of this window.
    std::vector<CalibrationPoint> p = kr470CalibrationModel().points;
    // Makes room for codes 0 to 52, so every index used below is in range. Missing entries are
    // default-constructed and any entries beyond 52 are dropped.
    p.resize(size_t(kHighestCode + 1));
    for (const Place& place : kGrid) {
        CalibrationPoint& point = p[size_t(place.code)];
        point.code = place.code;
        point.place = cell(place.row, place.column);
        point.visible = true;
    }
    // Codes 45 and 49 are the points of AI1's 10 V range; these texts replace the KR470's captions
    // and instructions at those indices.
    p[45].caption = QStringLiteral("AI1 - OFFSET 10 V");
    p[45].instruction = QStringLiteral("Applicare 0.00 mV tra [AI1] e la massa analogica");
    p[49].caption = QStringLiteral("AI1 - GAIN 10 V");
    p[49].instruction = QStringLiteral("Applicare 10.00 V tra [AI1] e la massa analogica");
    p[45].picture = p[49].picture = QStringLiteral("\\SW1-10V.bmp");
    int n = 0;
    for (int code : kUnshownCodes) {
        CalibrationPoint& point = p[size_t(code)];
        point.code = code;
        point.caption = QString::number(code);
        // Hidden points sit in one row below the window's height at y = 11000. Because n runs from
        // 0 to 15, x goes from 120 to 120 + 660 * 15 = 10020.
        point.place = QRect(120 + 660 * (n % 16), kHeight + 1200, 615, kButtonHeight);
        point.visible = false;
        point.instruction = QString();
        point.picture.reset();
        ++n;
    }
    return p;
}

// Registers 353 to 356 as one 64-bit mask: point 1 from bits 0 to 3, point b from bit b + 2.
CalibrationVariant onlyVariant()
{
    CalibrationVariant v;
    for (int code = 0; code <= kHighestCode; ++code)
        v.enabledOnEntry.insert(code);
    v.statusRegisters = {353, 354, 355, 356};
    v.status.push_back({1, 353, 0x000F});
    for (int point = 2; point <= kHighestCode; ++point) {
        // Point 2 takes bit 4 of register 353 and point 13 takes bit 15 of 353. Point 14 takes bit
        // 0 of 354, and point 52 takes bit 54 - 48 = 6 of 356.
        const int bit = point + 2;
        v.status.push_back({point, 353 + bit / 16, uint16_t(1u << (bit % 16))});
    }
    return v;
}

} // namespace

const CalibrationModel& rcq900CalibrationModel()
{
    static const CalibrationModel model = [] {
        CalibrationModel m = kr470CalibrationModel();
        m.width = kWidth;
        m.height = kHeight;
        m.variantOptions = {};
        m.enterButton = QRect(120, 120, 5165, 375);
        m.leaveButton = QRect(5405, 120, 5165, 375);
        m.points = points();
        // Row 10 ends at 600 + 10 * 360 + 330 = 4530, and underGrid = 600 + 11 * 360 + 120 = 4680.
        // The boxes below are stacked downward from there; the lowest, liveBoxes, ends at 4680 +
        // 3980 + 900 = 9560, inside kHeight.
        const int underGrid = kGridTop + 11 * kRowPitch + 120;
        m.legend = QRect(120, underGrid + 300, 5000, 800);
        m.legendCalibratedFirst = true;
        // Spans the area of columns 3 and 4: x = 5400, width 2 * 2530 = 5060.
        m.pictureBox = QRect(120 + 2 * kColumnPitch, underGrid, 2 * kColumnWidth, 1900);
        m.infoBox = QRect(120, underGrid + 2000, 10450, 540);
        m.actionButtons = QRect(2000, underGrid + 2660, 6680, 1200);
        m.traceBoxes = QRect(120, underGrid + 3980, 5000, 660);
        m.liveBoxes = {QRect(6400, underGrid + 3980, 4170, 900)};
        // Placed at y = 10200, below the window's height, like the hidden points.
        m.hiddenBoxes = QRect(120, kHeight + 400, 3600, 300);
        m.variants = {onlyVariant()};
        m.pictureCaption = QStringLiteral("SW1");
        m.sizeable = true;
        return m;
    }();
    return model;
}

} // namespace testtools

#ifndef TESTTOOLS_TABLES_ONLY
int main(int argc, char** argv)
{
    // Hands both models, each built on first use, to the shared test program runner and returns
    // its result as the exit code.
    return testtools::runTestProgram(argc, argv, testtools::rcq900MonitorModel(), testtools::rcq900CalibrationModel());
}
#endif
