// TestKR470: the KR470's monitor and calibration tables and the program's start.
#include "testtools/models/models.h"

#include <array>

#ifndef TESTTOOLS_TABLES_ONLY
#include "testtools/frame/program.h"
#endif

namespace testtools {

const MonitorModel& kr470MonitorModel()
{
    // Built from scratch rather than from another model's tables; the lambda runs once, on the
    // first call.
    static const MonitorModel model = [] {
        MonitorModel m;
        m.programTitle = QStringLiteral("TestKR470");
        m.versionMajor = 1;
        m.versionMinor = 6;
        m.defaultBaudIndex = 2; // 19200
        m.analogInputTypes = {
            QStringLiteral("0 - Digital Input"), QStringLiteral("1 - 0..10V (10 bit)"), QStringLiteral("2 - 0..20 mA"),
            QStringLiteral("3 - 4..20 mA"),      QStringLiteral("4 - 0..1 V"),          QStringLiteral("5 - 0..20 mV"),
            QStringLiteral("6 - TC-K"),          QStringLiteral("7 - TC-S"),            QStringLiteral("8 - TC-T"),
            QStringLiteral("9 - TC-R"),          QStringLiteral("10 - TC-J"),           QStringLiteral("11 - TC-E"),
            QStringLiteral("12 - TC-B"),         QStringLiteral("13 - PT100"),          QStringLiteral("14 - NI100"),
        };
        m.firmwareVersionRegister = 1;
        // Two mask words match the count of 2 in the FirstCycleMask and ChangedMask steps at 2008.
        m.maskWords = 2;
        m.commandWordTestInputs = 33;
        m.commandWordNormal = 1;

        using K = StepKind;
        // Unlike the version 1.02 cycle, this one reads the command word back with
        // CommandWordReadBack and reads two digital-input registers at 100.
        m.cycle = {
            {K::ReadAnalogInputs, 2060, 4},    {K::InputTypes, 2040, 4},       {K::ReadTrValues, 2069, 2},
            {K::ReadDigitalInputs, 100, 2},    {K::ReadDigitalOutputs, 110, 1}, {K::ReadEncoders, 2020, 4},
            {K::FirstCycleMask, 2008, 2},      {K::CommandWordReadBack, 2000, 1}, {K::ChangedMask, 2008, 2},
            {K::RefreshDisplays},              {K::Outputs, 110, 1},           {K::ReadOutputPoints, 2010, 6},
            {K::AnalogOutputs, 2014, 1},       {K::ReadDiagnosticWord, 2001, 1},
        };
        m.failurePolicy = {true, false};
        // A word built from zero would clear every other bit of the controller's SM0, RUN too.
        m.failurePolicy.failedCommandReadSkipsWrite = true;
        // The version 1.02 model shortens this to 10 ms.
        m.tickIntervalMs = 100;

        m.minMaxDisplay = false;
        m.encoderFrameEnabled = true;
        m.encodersAsNumbers = true;
        m.encoder1Label = QStringLiteral("Encoder 1 (SM20-21)");
        m.encoder2Label = QStringLiteral("Encoder 2 (SM22-23)");
        m.addressFrameCaption = QStringLiteral("KR470 address");
        // Only AQ1 and AQ2 are set. Both take entries and read-backs limited to 1000, against a
        // prompt of 0.00 to 10.00 V.
        for (int n = 0; n < 2; ++n) {
            AnalogOutput& out = m.analogOutputs[size_t(n)];
            out.label = QStringLiteral("AQ%1 0-10V").arg(n + 1);
            out.prompt = QStringLiteral("Input the AQ%1 value between 0.00 to 10.00 Volt").arg(n + 1);
            out.title = QStringLiteral("AQ%1 0..10V output value").arg(n + 1);
            out.limit = 1000;
            out.readbackLimit = 1000;
        }
        // Sixteen captions, in the order of the diagnostic word's entries.
        m.diagnosticCaptions = {
            QStringLiteral("Special Marker SM Area"), QStringLiteral("Variable V Area"),
            QStringLiteral("Eeprom EEP Area"),        QStringLiteral("Tarature Data"),
            QStringLiteral("Reset, WatchDog"),        QStringLiteral("Stack Overflow"),
            QStringLiteral("Omitted Tarature"),       QStringLiteral("Eeprom Failure"),
            QStringLiteral("Clock Failure"),          QStringLiteral("ADC Failure"),
            QStringLiteral("Overflow Interval Interrupt"), QStringLiteral("Overflow Serial Interrupt"),
            QStringLiteral("Range AI1"),              QStringLiteral("Range AI2"),
            QStringLiteral("Range AI3"),              QStringLiteral("Range AI4"),
        };

        // Twenty inputs, read from two registers starting at 100.
        m.inputCount = 20;
        m.inputsFrameCaption = QStringLiteral("Digital inputs I1..I20");
        m.enableTestCaption = QStringLiteral("    ENABLE TEST INPUT");
        m.disableTestCaption = QStringLiteral("   DISABLE TEST INPUT");
        m.coldJunctionBox = false;
        m.analogOutputCount = 2;
        m.trGauges = true;
        m.analogInputCaptions = {QStringLiteral("AI1 (SM60)"), QStringLiteral("AI2 (SM61)"), QStringLiteral("AI3 (SM62)"),
                                 QStringLiteral("AI4 (SM63)")};
        return m;
    }();
    return model;
}

// Copies the 1.02-less KR470 model and then replaces the link, the tick, the failure policy and
// the cycle.
const MonitorModel& kr470v102MonitorModel()
{
    static const MonitorModel model = [] {
        MonitorModel m = kr470MonitorModel();
        m.versionMinor = 2;
        m.rtuLink = true;
        m.tickIntervalMs = 10;
        // One register per request; a failed read gives 0 and the cycle goes on, up to the
        // points where a stop ends it.
        m.failurePolicy = {false, false};
        using K = StepKind;
        // Each end step marks a point where a stop may end the cycle. FirstCycleMask, CommandWord
        // and ChangedMask have no end between them, so that group always runs to its end. The same
        // holds for RefreshDisplays and Outputs.
        const PollStep end{K::EndUnlessCommunicating};
        // It adds a firmware read at register 1 and reads one digital-input register instead of
        // two. It uses CommandWord rather than CommandWordReadBack.
        m.cycle = {
            {K::ReadFirmwareVersion, 1, 1}, end,
            {K::ReadAnalogInputs, 2060, 4}, end,
            {K::InputTypes, 2040, 4}, end,
            {K::ReadTrValues, 2069, 2}, end,
            {K::ReadDigitalInputs, 100, 1}, end,
            {K::ReadDigitalOutputs, 110, 1}, end,
            {K::ReadEncoders, 2020, 4}, end,
            {K::FirstCycleMask, 2008, 2}, {K::CommandWord, 2000, 1}, {K::ChangedMask, 2008, 2}, end,
            {K::RefreshDisplays}, {K::Outputs, 110, 1}, end,
            {K::ReadOutputPoints, 2010, 6}, end,
            {K::AnalogOutputs, 2014, 1}, {K::ReadDiagnosticWord, 2001, 1},
        };
        return m;
    }();
    return model;
}

namespace {

// The point grid: rows 0 to 11 from the top, columns 1 to 4 (AI1 to AI4), in twips.
constexpr int kGridTop = 1020;
constexpr int kRowPitch = 360;
constexpr int kButtonHeight = 330;
constexpr int kColumnPitch = 2640;
constexpr int kColumnWidth = 2530;
constexpr int kWidth = 10690;
constexpr int kHeight = 9300;

// Column 1 gives 120; column 4 gives 120 + 3 × 2640 = 8040.
int columnLeft(int column)
{
    return 120 + (column - 1) * kColumnPitch;
}

int rowTop(int row)
{
    // Row 0 gives 1020; row 11 gives 1020 + 11 × 360 = 4980.
    return kGridTop + row * kRowPitch;
}

// Both puts a point in both variants' enabled sets. Bits16 and Bits10 put it in just one.
enum Option { Both, Bits16, Bits10 };

struct PointRow {
    int code;
    const char* caption;
    int row;
    int column;
    const char* instruction; // nullptr: cleared
    const char* picture;     // nullptr: the picture shown stays
    Option option;
};

// "%1" stands for " e la massa analogica", the end of most instructions.
const PointRow kPoints[] = {
    {0, "NO TARATURA", 0, 1, nullptr, "SW1-V", Both},
    {1, "AI1..AI4 - GAIN 10 V ", 1, 4, "Applicare 10.00 V tra la massa analogica e [AI1]-[AI2]-[AI3]-[AI4]", "SW1-V", Both},
    {2, "AI1 - OFFSET 20 mA", 10, 1, "Applicare 0.00 mA tra [AI1]%1", "SW1-mA", Bits16},
    {3, "AI2 - OFFSET 20 mA", 10, 2, "Applicare 0.00 mA tra [AI2]%1", "SW1-mA", Bits16},
    {6, "AI1 - GAIN 20 mA", 11, 1, "Applicare 20.00 mA tra [AI1]%1", "SW1-mA", Bits16},
    {7, "AI2 - GAIN 20 mA", 11, 2, "Applicare 20.00 mA tra [AI2]%1", "SW1-mA", Bits16},
    {11, "AI2 - OFFSET TC", 8, 2, "Applicare 0.00 mV tra [AI2]%1", "SW1-TC", Bits16},
    {12, "AI3 - OFFSET TC", 8, 3, "Applicare 0.00 mV tra [AI3]%1", "SW1-TC", Bits16},
    {15, "AI2 - GAIN TC", 9, 2, "Applicare 40.00 mV tra [AI2]%1", "SW1-TC", Bits16},
    {16, "AI3 - GAIN TC", 9, 3, "Applicare 40.00 mV tra [AI3]%1", "SW1-TC", Bits16},
    {18, "AI1 - OFFSET PT100", 6, 1, "Applicare 100.0 ohm tra [AI1]-[AI2]%1", "SW1-PT", Bits16},
    {19, "AI2 - OFFSET PT100", 6, 2, "Applicare 100.0 ohm tra [AI1]-[AI2]%1", "SW1-PT", Bits16},
    {20, "AI3 - OFFSET PT100", 6, 3, "Applicare 100.0 ohm tra [AI3]-[AI4]%1", "SW1-PT", Bits16},
    {21, "AI4 - OFFSET PT100", 6, 4, "Applicare 100.0 ohm tra [AI3]-[AI4]%1", "SW1-PT", Bits16},
    {22, "AI1 - GAIN PT100", 7, 1, "Applicare 300.0 ohm tra [AI1]-[AI2]%1", "SW1-PT", Bits16},
    {23, "AI2 - GAIN PT100", 7, 2, "Applicare 300.0 ohm tra [AI1]-[AI2]%1", "SW1-PT", Bits16},
    {24, "AI3 - GAIN PT100", 7, 3, "Applicare 300.0 ohm tra [AI3]-[AI4]%1", "SW1-PT", Bits16},
    {25, "AI4 - GAIN PT100", 7, 4, "Applicare 300.0 ohm tra [AI3]-[AI4]%1", "SW1-PT", Bits16},
    {26, "AI1 - OFFSET 1 V", 2, 1, "Applicare 0.00 mV tra [AI1]%1", "SW1-V", Bits16},
    {27, "AI2 - OFFSET 1 V", 2, 2, "Applicare 0.00 mV tra [AI2]%1", "SW1-V", Bits16},
    {28, "AI3 - OFFSET 1 V", 2, 3, "Applicare 0.00 mV tra [AI3]%1", "SW1-V", Bits16},
    {29, "AI4 - OFFSET 1 V", 2, 4, "Applicare 0.00 mV tra [AI4]%1", "SW1-V", Bits16},
    {30, "AI1 - GAIN 1 V", 3, 1, "Applicare 1.000 V tra [AI1]%1", "SW1-V", Bits16},
    {31, "AI2 - GAIN 1 V", 3, 2, "Applicare 1.000 V tra [AI2]%1", "SW1-V", Bits16},
    {32, "AI3 - GAIN 1 V", 3, 3, "Applicare 1.000 V tra [AI3]%1", "SW1-V", Bits16},
    {33, "AI4 - GAIN 1 V", 3, 4, "Applicare 1.000 V tra [AI4]%1", "SW1-V", Bits16},
    {34, "AI1 - OFFSET 20 mV", 4, 1, "Applicare 0.00 mV tra [AI1]%1", "SW1-V", Bits16},
    {35, "AI2 - OFFSET 20 mV", 4, 2, "Applicare 0.00 mV tra [AI2]%1", "SW1-V", Bits16},
    {36, "AI3 - OFFSET 20 mV", 4, 3, "Applicare 0.00 mV tra [AI3]%1", "SW1-V", Bits16},
    {37, "AI4 - OFFSET 20 mV", 4, 4, "Applicare 0.00 mV tra [AI4]%1", "SW1-V", Bits16},
    {38, "AI1 - GAIN 20 mV", 5, 1, "Applicare 20.00 mV tra [AI1]%1", "SW1-V", Bits16},
    {39, "AI2 - GAIN 20 mV", 5, 2, "Applicare 20.00 mV tra [AI2]%1", "SW1-V", Bits16},
    {40, "AI3 - GAIN 20 mV", 5, 3, "Applicare 20.00 mV tra [AI3]%1", "SW1-V", Bits16},
    {41, "AI4 - GAIN 20 mV", 5, 4, "Applicare 20.00 mV tra [AI4]%1", "SW1-V", Bits16},
    {42, "GIUNTO FREDDO", 8, 4, "Tarare la temperatura del giunto freddo con decimale", "SW1-TC", Bits16},
    {43, "AI1 - GAIN 20 mA", 1, 1, "Applicare 20.00 mA tra [AI1]%1", nullptr, Bits10},
    {44, "AI2 - GAIN 20 mA", 1, 2, "Applicare 20.00 mA tra [AI2]%1", nullptr, Bits10},
};

// Codes with a button of their own but no place in the grid.
constexpr int kUnshownCodes[] = {4, 5, 8, 9, 10, 13, 14, 17, 45, 46, 47, 48, 49, 50, 51, 52};
// The vector in points() has kHighestCode + 1 = 53 slots. Between them, kPoints and kUnshownCodes
// cover every code from 0 to 52.
constexpr int kHighestCode = 52;

std::vector<CalibrationPoint> points()
{
    // Slot index equals code.
    std::vector<CalibrationPoint> p(size_t(kHighestCode + 1));
    for (const PointRow& row : kPoints) {
        CalibrationPoint& point = p[size_t(row.code)];
        point.code = row.code;
        point.caption = QString::fromLatin1(row.caption);
        point.place = QRect(columnLeft(row.column), rowTop(row.row), kColumnWidth, kButtonHeight);
        // A null instruction pointer gives a null string. The following replace then leaves it
        // unchanged.
        point.instruction = QString::fromLatin1(row.instruction);
        point.instruction->replace(QStringLiteral("%1"), QStringLiteral(" e la massa analogica"));
        // For example, "SW1-TC" becomes "\SW1-TC.bmp". A null picture leaves the point's optional
        // empty.
        if (row.picture)
            point.picture = QStringLiteral("\\%1.bmp").arg(QLatin1String(row.picture));
    }
    int n = 0;
    for (int code : kUnshownCodes) {
        CalibrationPoint& point = p[size_t(code)];
        point.code = code;
        point.caption = QString::number(code);
        // Sixteen hidden buttons, n from 0 to 15, span lefts 120 to 10020. They sit at top kHeight
        // + 1200 = 10500, below the window's height.
        point.place = QRect(120 + 660 * (n % 16), kHeight + 1200, 615, kButtonHeight);
        point.visible = false;
        point.instruction = QString();
        ++n;
    }
    return p;
}

// Bits10 yields codes 0, 1, 43 and 44. Bits16 yields the grid's shared and 16-bit points plus all
// sixteen unshown codes.
std::set<int> codesOf(Option option)
{
    std::set<int> out;
    for (const PointRow& row : kPoints)
        if (row.option == Both || row.option == option)
            out.insert(row.code);
    if (option == Bits16)
        for (int code : kUnshownCodes)
            if (code <= kHighestCode && code != 43 && code != 44)
                out.insert(code);
    return out;
}

// 16 bit: registers 245 to 248 as one 64-bit mask; point 1 from bits 0 to 3, point b from bit
// b + 2.
CalibrationVariant sixteenBits()
{
    // For example, point 2 sits at bit 4, giving 245 with mask 0x0010. Point 14 sits at bit 16,
    // giving 246 with mask 0x0001. Point 52 sits at bit 54, giving 248 with mask 0x0040. Every
    // code from 2 to 52 gets a bit, including codes not enabled in this variant.
    CalibrationVariant v;
    v.caption = QStringLiteral("KR470A-x1 (Analogical Input 16BIT)");
    v.enabledOnEntry = codesOf(Bits16);
    v.statusRegisters = {245, 246, 247, 248};
    v.status.push_back({1, 245, 0x000F});
    for (int point = 2; point <= kHighestCode; ++point) {
        const int bit = point + 2;
        v.status.push_back({point, 245 + bit / 16, uint16_t(1u << (bit % 16))});
    }
    return v;
}

// 10 bit: register 258, points 1, 43 and 44 only.
CalibrationVariant tenBits()
{
    CalibrationVariant v;
    v.caption = QStringLiteral("KR470A-x0 (Analogical Input 10BIT)");
    v.enabledOnEntry = codesOf(Bits10);
    v.statusRegisters = {258};
    // Point 1 shares its four low bits with nothing else. Points 43 and 44 take bits 4 and 5.
    v.status = {{1, 258, 0x000F}, {43, 258, 0x0010}, {44, 258, 0x0020}};
    return v;
}

} // namespace

const CalibrationModel& kr470CalibrationModel()
{
    // Built once; the variant index follows this vector's order, with 0 for 10 bit and 1 for 16
    // bit.
    static const CalibrationModel model = [] {
        CalibrationModel m;
        m.width = kWidth;
        m.height = kHeight;
        // The two options side by side at the top, the 10-bit one chosen at each open.
        m.variantOptions.places = {QRect(120, 120, 5165, 330), QRect(5345, 120, 5165, 330)};
        m.variantOptions.selectedAtOpen = 0;
        m.variantOptions.enabledAtOpen = {0, 1};
        m.enterButton = QRect(120, 540, 5165, 375);
        m.leaveButton = QRect(5405, 540, 5165, 375);
        m.points = points();
        // The jumper picture stands in column 4 under the cold junction's button.
        m.pictureBox = QRect(columnLeft(4), rowTop(9), kColumnWidth, 1900);
        m.legend = QRect(120, 5460, 5000, 800);
        m.infoBox = QRect(120, 6300, 10450, 540);
        m.actionButtons = QRect(2000, 6960, 6680, 1200);
        m.traceBoxes = QRect(120, 8280, 5000, 660);
        // One live box for the single live register, 62.
        m.liveBoxes = {QRect(6400, 8280, 4170, 900)};
        m.hiddenBoxes = QRect(120, kHeight + 400, 3600, 300); // below the client area
        m.variants = {tenBits(), sixteenBits()};
        m.liveRegisters = {62};
        m.commandsSetReplyTimeout = false;

        m.pictureCaption = QStringLiteral("JUMPER");
        m.liveBoxFontPoints = 36;
        m.noValueOutsideCalibration = true;
        // Applies when entering calibration, where the write to the access register fails.
        m.failedAccessWriteAbandonsEntry = true;
        return m;
    }();
    return model;
}

const CalibrationModel& kr470v102CalibrationModel()
{
    // Identical to the plain KR470 calibration model, except that the window can be resized.
    static const CalibrationModel model = [] {
        CalibrationModel m = kr470CalibrationModel();
        m.sizeable = true;
        return m;
    }();
    return model;
}

} // namespace testtools

#ifndef TESTTOOLS_TABLES_ONLY
int main(int argc, char** argv)
{
#ifdef KR470_VERSION_102
    // Defining KR470_VERSION_102 builds the 1.02 program with the RTU link; otherwise the plain
    // KR470 tables run.
    return testtools::runTestProgram(argc, argv, testtools::kr470v102MonitorModel(), testtools::kr470v102CalibrationModel());
#else
    return testtools::runTestProgram(argc, argv, testtools::kr470MonitorModel(), testtools::kr470CalibrationModel());
#endif
}
#endif
