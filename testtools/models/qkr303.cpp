// TestQKR303: the QKR303's monitor and calibration tables and the program's start.
#include "testtools/models/models.h"

#ifndef TESTTOOLS_TABLES_ONLY
#include "testtools/frame/program.h"
#endif

namespace testtools {

// Built once, on the first call, through a function-local static like the other tables.
const MonitorModel& qkr303MonitorModel()
{
    static const MonitorModel model = [] {
        // Starts from a copy of the table that kr470MonitorModel returns, so every field not
        // reassigned below keeps that model's value. The call also builds that table first if it
        // does not exist yet.
        MonitorModel m = kr470MonitorModel();
        m.programTitle = QStringLiteral("TestQKR303");
        m.versionMajor = 1;
        m.versionMinor = 2;
        m.defaultBaudIndex = 2; // 19200
        // Eighteen entries, each starting with its own index from 0 to 17.
        m.analogInputTypes = {
            QStringLiteral("0 - Disable"),  QStringLiteral("1 - 0..1 V"),      QStringLiteral("2 - 0..20 mV"),
            QStringLiteral("3 - 0..20 mA"), QStringLiteral("4 - 4..20 mA"),    QStringLiteral("5 - TC-K"),
            QStringLiteral("6 - TC-S"),     QStringLiteral("7 - TC-T"),        QStringLiteral("8 - TC-R"),
            QStringLiteral("9 - TC-J"),     QStringLiteral("10 - TC-E"),       QStringLiteral("11 - TC-B"),
            QStringLiteral("12 - PT100"),   QStringLiteral("13 - NI100"),      QStringLiteral("14 - Compensazione"),
            QStringLiteral("15 - NTC-10K"), QStringLiteral("16 - LUX FI"),     QStringLiteral("17 - LUX RS"),
        };
        // One mask word: the second mask stays 0 and is never written.
        m.maskWords = 1;

        using K = StepKind;
        // Uses the same step kinds as the MT560 cycle, with registers in the 2000 range and
        // single-word output readbacks at 2009 to 2011. Both mask steps use 2008, AnalogOutputs
        // reuses 2011, and the command word step is the read-back kind.
        m.cycle = {
            {K::ReadAnalogInputs, 2060, 4},  {K::InputTypes, 2040, 4},       {K::ReadDigitalInputs, 100, 2},
            {K::ReadDigitalOutputs, 110, 1}, {K::ReadEncoders, 2020, 4}  , {K::FirstCycleMask, 2008, 1},
            {K::CommandWordReadBack, 2000, 1}, {K::ChangedMask, 2008, 1},    {K::RefreshDisplays},
            {K::Outputs, 110, 1},            {K::ReadOutputZeros, 2009, 1},  {K::ReadOutputGains, 2010, 1},
            {K::ReadOutputRaws, 2011, 1},    {K::AnalogOutputs, 2011, 1},    {K::ReadDiagnosticWord, 2001, 1},
        };
        // A failed read of the command word writes the word built from zero, RUN on.
        m.failurePolicy = {true, false};
        m.tickIntervalMs = 100;

        m.minMaxDisplay = true;
        m.addressFrameCaption = QStringLiteral("QKR303 address");
        // Only the first output is set up, matching an analogOutputCount of 1. Its limit of 500
        // fits the prompt's 5.00 Volt read in hundredths, and the full scale and readback limit
        // take the same value.
        AnalogOutput& out = m.analogOutputs[0];
        out.label = QStringLiteral("AQ1 0-5V");
        out.prompt = QStringLiteral("Input the AQ1 value between 0.00 to 5.00 Volt");
        out.title = QStringLiteral("AQ1 0..5V output value");
        out.limit = 500;
        m.analogOutputCount = 1;
        m.analogOutputFullScale = 500;
        m.analogOutputs[0].readbackLimit = 500;
        m.editableTypeLists = true;

        // These fields also replace values inherited from the KR470 table.
        m.inputCount = 16;
        m.inputsFrameCaption = QStringLiteral("Digital inputs I1..I16");
        m.enableTestCaption = QStringLiteral("ENABLE TEST INPUT");
        m.disableTestCaption = QStringLiteral("DISABLE TEST INPUT");
        m.trGauges = false;
        m.analogInputCaptions = {QStringLiteral("AI1"), QStringLiteral("AI2"), QStringLiteral("AI3"), QStringLiteral("AI4")};
        return m;
    }();
    return model;
}

namespace {

// The point grid: rows 1 to 15 from the top, columns 1 to 4 (AI1 to AI4) and 5 (all four), in
// twips.
constexpr int kGridTop = 600;
// Rows are 360 apart and buttons 330 high, leaving 30 between rows; columns are 2880 apart and
// 2800 wide, leaving 80.
constexpr int kRowPitch = 360;
constexpr int kButtonHeight = 330;
constexpr int kColumnPitch = 2880;
constexpr int kColumnWidth = 2800;
// 120 + 5 * 2880 + 40 = 14560: a 120 left margin, five columns and 40 on the right.
constexpr int kWidth = 120 + 5 * kColumnPitch + 40;
// Hidden points, hidden boxes and the variant options are all placed below this height.
constexpr int kHeight = 9200;

// Rows and columns count from 1: cell(13, 4) is at x = 120 + 3 * 2880 = 8760 and y = 600 + 12 *
// 360 = 4920.
QRect cell(int row, int column)
{
    return QRect(120 + (column - 1) * kColumnPitch, kGridTop + (row - 1) * kRowPitch, kColumnWidth, kButtonHeight);
}

// One point of the table: where points() puts it and the text it shows.
struct PointRow {
    // Also the point's index in the vector that points() returns.
    int code;
    const char* caption;
    int row; // 0: outside the visible area
    // 1 to 4 for AI1 to AI4, and 5 for the all-four column; unused when row is 0.
    int column;
    const char* first; // nullptr: no instruction
    const char* second; // nullptr: the first line alone
};

// Second lines shared by many rows.
constexpr const char* kOpen = "tutti i jumper aperti";
constexpr const char* kJp234 = "JP2,JP3,JP4 chiusi";

// Visible points come first; hidden ones follow, and their order here sets their place below the
// window. Together the rows name each code from 0 to kHighestCode exactly once.
const PointRow kPoints[] = {
    {0, "NO TARATURA", 1, 1, "", nullptr},
    {1, "I1..I3 - GAIN 10 V 10 bit", 2, 5, "Applicare 10.00 V tra la massa digitale e [I1]-[I2]-[I3]", nullptr},
    {2, "AI1 - OFFSET 20 mA", 9, 1, "Applicare 0.00 mA tra [AI1] e la massa analogica", "JP7 chiuso"},
    {6, "AI1 - GAIN 20 mA", 10, 1, "Applicare 20.00 mA tra [AI1] e la massa analogica", "JP7 chiuso"},
    {10, "AI1 - OFFSET TC", 5, 1, "Applicare 0.00 mV tra [AI1] e la massa analogica", kOpen},
    {11, "AI2 - OFFSET TC", 5, 2, "Applicare 0.00 mV tra [AI2] e la massa analogica", kOpen},
    {12, "AI3 - OFFSET TC", 5, 3, "Applicare 0.00 mV tra [AI3] e la massa analogica", kOpen},
    {14, "AI1 - GAIN TC", 6, 1, "Applicare 40.00 mV tra [AI1] e la massa analogica", kOpen},
    {15, "AI2 - GAIN TC", 6, 2, "Applicare 40.00 mV tra [AI2] e la massa analogica", kOpen},
    {16, "AI3 - GAIN TC", 6, 3, "Applicare 40.00 mV tra [AI3] e la massa analogica", kOpen},
    {18, "AI1 - OFFSET PT100 3 FILI", 13, 1,
     "Applicare 100.0 ohm tra [AI1] e la massa analogica e collegare [AI2] alla massa analogica", "JP2 chiuso"},
    {19, "AI2 - OFFSET PT100 3 FILI", 13, 2,
     "Applicare 100.0 ohm tra [AI1] e la massa analogica e collegare [AI2] alla massa analogica", "JP2 chiuso"},
    {20, "AI3 - OFFSET PT100 3 FILI", 13, 3,
     "Applicare 100.0 ohm tra [AI4] e la massa analogica e collegare [AI3] alla massa analogica", kOpen},
    {21, "AI4 - OFFSET PT100 3 FILI", 13, 4,
     "Applicare 100.0 ohm tra [AI4] e la massa analogica e collegare [AI3] alla massa analogica", kOpen},
    {22, "AI1 - GAIN PT100 3 FILI", 14, 1,
     "Applicare 300.0 ohm tra [AI1] e la massa analogica e collegare [AI2] alla massa analogica", "JP2 chiuso"},
    {25, "AI4 - GAIN PT100 3 FILI", 14, 4,
     "Applicare 300.0 ohm tra [AI4] e la massa analogica e collegare [AI3] alla massa analogica", kOpen},
    {26, "AI1 - OFFSET 1 V", 7, 1, "Applicare 0.00 mV tra [AI1] e la massa analogica", kOpen},
    {27, "AI2 - OFFSET 1 V", 7, 2, "Applicare 0.00 mV tra [AI2] e la massa analogica", kOpen},
    {28, "AI3 - OFFSET 1 V", 7, 3, "Applicare 0.00 mV tra [AI3] e la massa analogica", kOpen},
    {29, "AI4 - OFFSET 1 V", 7, 4, "Applicare 0.00 mV tra [AI4] e la massa analogica", kOpen},
    {30, "AI1 - GAIN 1 V", 8, 1, "Applicare 1.000 V tra [AI1] e la massa analogica", kOpen},
    {31, "AI2 - GAIN 1 V", 8, 2, "Applicare 1.000 V tra [AI2] e la massa analogica", kOpen},
    {32, "AI3 - GAIN 1 V", 8, 3, "Applicare 1.000 V tra [AI3] e la massa analogica", kOpen},
    {33, "AI4 - GAIN 1 V", 8, 4, "Applicare 1.000 V tra [AI4] e la massa analogica", kOpen},
    {34, "AI1 - OFFSET 20 mV", 3, 1, "Applicare 0.00 mV tra [AI1] e la massa analogica", kOpen},
    {35, "AI2 - OFFSET 20 mV", 3, 2, "Applicare 0.00 mV tra [AI2] e la massa analogica", kOpen},
    {36, "AI3 - OFFSET 20 mV", 3, 3, "Applicare 0.00 mV tra [AI3] e la massa analogica", kOpen},
    {37, "AI4 - OFFSET 20 mV", 3, 4, "Applicare 0.00 mV tra [AI4] e la massa analogica", kOpen},
    {38, "AI1 - GAIN 20 mV", 4, 1, "Applicare 20.00 mV tra [AI1] e la massa analogica", kOpen},
    {39, "AI2 - GAIN 20 mV", 4, 2, "Applicare 20.00 mV tra [AI2] e la massa analogica", kOpen},
    {40, "AI3 - GAIN 20 mV", 4, 3, "Applicare 20.00 mV tra [AI3] e la massa analogica", kOpen},
    {41, "AI4 - GAIN 20 mV", 4, 4, "Applicare 20.00 mV tra [AI4] e la massa analogica", kOpen},
    {42, "GIUNTO FREDDO", 1, 5, "Tarare la temperatura del giunto freddo con decimale", "JP5 chiuso"},
    {47, "AI1 - OFFSET PT100 2 FILI", 11, 1, "Applicare 100.0 ohm tra [AI1] e la massa analogica", kJp234},
    {48, "AI2 - OFFSET PT100 2 FILI", 11, 2, "Applicare 100.0 ohm tra [AI2] e la massa analogica", kJp234},
    {49, "AI3 - OFFSET PT100 2 FILI", 11, 3, "Applicare 100.0 ohm tra [AI3] e la massa analogica", kJp234},
    {50, "AI4 - OFFSET PT100 2 FILI", 11, 4, "Applicare 100.0 ohm tra [AI4] e la massa analogica", kJp234},
    {51, "AI1 - GAIN PT100 2 FILI", 12, 1, "Applicare 300.0 ohm tra [AI1] e la massa analogica", kJp234},
    {52, "AI2 - GAIN PT100 2 FILI", 12, 2, "Applicare 300.0 ohm tra [AI2] e la massa analogica", kJp234},
    {53, "AI3 - GAIN PT100 2 FILI", 12, 3, "Applicare 300.0 ohm tra [AI3] e la massa analogica", kJp234},
    {54, "AI4 - GAIN PT100 2 FILI", 12, 4, "Applicare 300.0 ohm tra [AI4] e la massa analogica", kJp234},
    {71, "AI1 - OFFSET NTC", 15, 1, "Applicare 10.00 Kohm tra [AI1] e la massa analogica", kJp234},
    {72, "AI2 - OFFSET NTC", 15, 2, "Applicare 10.00 Kohm tra [AI2] e la massa analogica", kJp234},
    {73, "AI3 - OFFSET NTC", 15, 3, "Applicare 10.00 Kohm tra [AI3] e la massa analogica", kJp234},
    {74, "AI4 - OFFSET NTC", 15, 4, "Applicare 10.00 Kohm tra [AI4] e la massa analogica", kJp234},
    {75, "AI1..AI4 - OFFSET 20 mV", 3, 5, "Applicare 0.00 mV tra la massa analogica e [AI1]-[AI2]-[AI3]-[AI4]", kOpen},
    {76, "AI1..AI4 - GAIN 20 mV", 4, 5, "Applicare 20.00 mV tra la massa analogica e [AI1]-[AI2]-[AI3]-[AI4]", kOpen},
    {77, "AI1..AI4 - OFFSET TC", 5, 5, "Applicare 0.00 mV tra la massa analogica e [AI1]-[AI2]-[AI3]-[AI4]", kOpen},
    {78, "AI1..AI4 - GAIN TC", 6, 5, "Applicare 40.00 mV tra la massa analogica e [AI1]-[AI2]-[AI3]-[AI4]", kOpen},
    {79, "AI1..AI4 - OFFSET 1 V", 7, 5, "Applicare 0.00 mV tra la massa analogica e [AI1]-[AI2]-[AI3]-[AI4]", kOpen},
    {80, "AI1..AI4 - GAIN 1 V", 8, 5, "Applicare 1.000 V tra la massa analogica e [AI1]-[AI2]-[AI3]-[AI4]", kOpen},
    {85, "AI1..AI4 - OFFS PT100 2 FILI", 11, 5,
     "Applicare 100.0 ohm tra ciascuno dei canali [AI1],[AI2],[AI3],[AI4] e la massa analogica", kJp234},
    {86, "AI1..AI4 - GAIN PT100 2 FILI", 12, 5,
     "Applicare 300.0 ohm tra ciascuno dei canali [AI1],[AI2],[AI3],[AI4] e la massa analogica", kJp234},
    {87, "AI1..AI4 - OFFS PT100 3 FILI", 13, 5,
     "Applicare 100.0 ohm tra [AI1] e la massa analogica e collegare [AI2] alla massa analogica",
     "Applicare 100.0 ohm tra [AI4] e la massa analogica e collegare [AI3] alla massa analogica    JP2 chiuso"},
    {88, "AI1..AI4 - GAIN PT100 3 FILI", 14, 5,
     "Applicare 300.0 ohm tra [AI1] e la massa analogica e collegare [AI2] alla massa analogica",
     "Applicare 300.0 ohm tra [AI4] e la massa analogica e collegare [AI3] alla massa analogica    JP2 chiuso"},
    {91, "AI1..AI4 - OFFSET NTC", 15, 5,
     "Applicare 10.00 Kohm tra ciascuno dei canali [AI1],[AI2],[AI3],[AI4] e la massa analogica", kJp234},
    // Outside the visible area: they select their point and give no instruction.
    {3, "AI2 - OFFSET 20 mA", 0, 0, nullptr, nullptr},
    {4, "AI3 - OFFSET 20 mA", 0, 0, nullptr, nullptr},
    {5, "AI4 - OFFSET 20 mA", 0, 0, nullptr, nullptr},
    {7, "AI2 - GAIN 20 mA", 0, 0, nullptr, nullptr},
    {8, "AI3 - GAIN 20 mA", 0, 0, nullptr, nullptr},
    {9, "AI4 - GAIN 20 mA", 0, 0, nullptr, nullptr},
    {13, "AI4 - OFFSET TC", 0, 0, nullptr, nullptr},
    {17, "AI4 - GAIN TC", 0, 0, nullptr, nullptr},
    {23, "23", 0, 0, nullptr, nullptr},
    {24, "AI3 - GAIN PT100 3 FILI", 0, 0, nullptr, nullptr},
    {43, "AI1 - GAIN 20 mA", 0, 0, nullptr, nullptr},
    {44, "AI2 - GAIN 20 mA", 0, 0, nullptr, nullptr},
    {45, "AI3 - GAIN 20 mA", 0, 0, nullptr, nullptr},
    {46, "AI4 - GAIN 20 mA", 0, 0, nullptr, nullptr},
    {55, "AI1 - OFFSET PT100 PREC.", 0, 0, nullptr, nullptr},
    {56, "AI2 - OFFSET PT100 PREC.", 0, 0, nullptr, nullptr},
    {57, "AI3 - OFFSET PT100 PREC.", 0, 0, nullptr, nullptr},
    {58, "AI4 - OFFSET PT100 PREC.", 0, 0, nullptr, nullptr},
    {59, "AI1 - GAIN PT100 PREC.", 0, 0, nullptr, nullptr},
    {60, "60", 0, 0, nullptr, nullptr},
    {61, "AI3 - GAIN PT100 PREC.", 0, 0, nullptr, nullptr},
    {62, "62", 0, 0, nullptr, nullptr},
    {63, "AI1 - OFFSET 10V 16 bit", 0, 0, nullptr, nullptr},
    {64, "AI2 - OFFSET 10V 16 bit", 0, 0, nullptr, nullptr},
    {65, "AI3 - OFFSET 10V 16 bit", 0, 0, nullptr, nullptr},
    {66, "AI4 - OFFSET 10V 16 bit", 0, 0, nullptr, nullptr},
    {67, "AI1 - GAIN 10V 16 bit", 0, 0, nullptr, nullptr},
    {68, "AI2 - GAIN 10V 16 bit", 0, 0, nullptr, nullptr},
    {69, "AI3 - GAIN 10V 16 bit", 0, 0, nullptr, nullptr},
    {70, "AI4 - GAIN 10V 16 bit", 0, 0, nullptr, nullptr},
    {81, "AI1..AI4 - OFFSET 10V 16 bit", 0, 0, nullptr, nullptr},
    {82, "AI1..AI4 - GAIN 10V 16 bit", 0, 0, nullptr, nullptr},
    {83, "AI1..AI4 - OFFSET 20 mA", 0, 0, nullptr, nullptr},
    {84, "AI1..AI4 - GAIN 20 mA", 0, 0, nullptr, nullptr},
    {89, "AI1..AI4 - OFFS PT100 PREC.", 0, 0, nullptr, nullptr},
    {90, "AI1..AI4 - GAIN PT100 PREC.", 0, 0, nullptr, nullptr},
};
// The vector in points() and the enabled-code loop of sixteenBits both run up to this code.
constexpr int kHighestCode = 91;

std::vector<CalibrationPoint> points()
{
    // 92 slots, one per code, so a code above kHighestCode in kPoints would index past the end.
    std::vector<CalibrationPoint> p(size_t(kHighestCode + 1));
    // Counts hidden points in table order; the count fixes each one's place.
    int unshown = 0;
    for (const PointRow& row : kPoints) {
        CalibrationPoint& point = p[size_t(row.code)];
        point.code = row.code;
        point.caption = QString::fromLatin1(row.caption);
        if (row.row > 0) {
            point.place = cell(row.row, row.column);
        } else {
            // Hidden points go sixteen to a line, 660 apart, starting 1200 below the client
            // height. The seventeenth hidden row, code 57, gets x = 120 and y = 9200 + 1200 + 360
            // = 10760.
            point.place = QRect(120 + 660 * (unshown % 16), kHeight + 1200 + 360 * (unshown / 16), 615, kButtonHeight);
            point.visible = false;
            ++unshown;
        }
        // A null first leaves the instruction unassigned, while point 0's "" assigns an empty
        // text. A second line is appended after CR LF.
        if (row.first) {
            point.instruction = QString::fromLatin1(row.first);
            if (row.second)
                *point.instruction += QStringLiteral("\r\n") + QString::fromLatin1(row.second);
        }
    }
    return p;
}

// The status bit n of the six words from 265 (bit n % 16 of register 265 + n / 16); `width`
// bits from n.
PointStatusBits statusBits(int point, int n, int width = 1)
{
    return {point, 265 + n / 16, uint16_t(((1u << width) - 1u) << (n % 16))};
}

CalibrationVariant sixteenBits()
{
    CalibrationVariant v;
    v.caption = QStringLiteral("KR480-x1 (Analogical Input 16BIT)");
    // Codes 0 to 91 start enabled except 43 to 46, which also get no status bit in this variant.
    for (int code = 0; code <= kHighestCode; ++code)
        if (code < 43 || code > 46)
            v.enabledOnEntry.insert(code);
    v.statusRegisters = {265, 266, 267, 268, 269, 270};
    // Point 1 takes bits 0 to 3 of register 265.
    v.status.push_back(statusBits(1, 0, 4));
    // Point p uses bit p + 2: point 2 is bit 4 of 265, and point 42 is bit 44, which is bit 12 of
    // 267.
    for (int point = 2; point <= 42; ++point)
        v.status.push_back(statusBits(point, point + 2));
    // From 47 the offset drops to one: point 47 is bit 48, bit 0 of 268, and point 74 is bit 75,
    // bit 11 of 269. Bits 45 to 47 stay unused.
    for (int point = 47; point <= 74; ++point)
        v.status.push_back(statusBits(point, point + 1));
    // Each point of all four channels: the first of its four channel bits.
    const std::pair<int, int> allChannels[] = {{75, 36}, {76, 40}, {77, 12}, {78, 16}, {79, 28}, {80, 32},
                                               {81, 64}, {82, 68}, {83, 4},  {84, 8},  {85, 48}, {86, 52},
                                               {87, 20}, {88, 24}, {89, 56}, {90, 60}, {91, 72}};
    // {75, 36} covers bits 36 to 39, which are points 34 to 37; {85, 48} covers bits 48 to 51,
    // which are points 47 to 50 under the offset of one.
    for (auto [point, first] : allChannels)
        v.status.push_back(statusBits(point, first, 4));
    return v;
}

// Only points 0, 1 and the hidden 43 to 46 start enabled. All status comes from register 10058:
// point 1 from its low four bits, and points 43 to 46 from bits 4 to 7.
CalibrationVariant tenBits()
{
    CalibrationVariant v;
    v.caption = QStringLiteral("KR480-x0 (Analogical Input 10BIT)");
    v.enabledOnEntry = {0, 1, 43, 44, 45, 46};
    v.statusRegisters = {10058};
    v.status = {{1, 10058, 0x000F}, {43, 10058, 0x0010}, {44, 10058, 0x0020}, {45, 10058, 0x0040}, {46, 10058, 0x0080}};
    return v;
}

} // namespace

// Built once and shared, like the monitor table.
const CalibrationModel& qkr303CalibrationModel()
{
    static const CalibrationModel model = [] {
        CalibrationModel m;
        m.width = kWidth;
        m.height = kHeight;
        // half = (14560 - 360) / 2 = 7100. With 120 margins on both sides and between, the leave
        // button starts at 7340 and ends at 14440.
        const int half = (kWidth - 360) / 2;
        m.enterButton = QRect(120, 120, half, 375);
        m.leaveButton = QRect(240 + half, 120, half, 375);
        m.points = points();
        // 600 + 15 * 360 + 120 = 6120, which is 120 below the pitch of the fifteenth row.
        const int underGrid = kGridTop + 15 * kRowPitch + 120;
        m.infoBox = QRect(120, underGrid, kWidth - 240, 540);
        // Four live boxes at 6780, 900 high, under columns 1 to 4; the legend takes the fifth
        // column at the same height.
        for (int column = 1; column <= 4; ++column)
            m.liveBoxes.push_back(QRect(120 + (column - 1) * kColumnPitch, underGrid + 660, kColumnWidth, 900));
        m.liveRegisters = {64, 65, 66, 67};
        m.legend = QRect(120 + 4 * kColumnPitch, underGrid + 660, kColumnWidth, 800);
        // Centred: x = (14560 - 7000) / 2 = 3780 and y = 7800, ending at 9000, inside the 9200
        // height.
        m.actionButtons = QRect((kWidth - 7000) / 2, underGrid + 1680, 7000, 1200);
        m.hiddenBoxes = QRect(120, kHeight + 400, 3600, 300); // below the client area
        // The 10-bit variant is at index 0 and the 16-bit one at index 1, the indices that
        // selectedAtOpen and enabledAtOpen use.
        m.variants = {tenBits(), sixteenBits()};
        m.commandsSetReplyTimeout = false;
        // The variant options lie below the client area too; the 16-bit one is chosen and the
        // 10-bit one stays disabled until the first leaving.
        m.variantOptions.places = {QRect(120, kHeight + 2400, 5165, 330), QRect(5345, kHeight + 2400, 5165, 330)};
        // The options sit at 11600, below the last line of hidden points, which ends at 11120 +
        // 330 = 11450.
        m.variantOptions.visible = false;
        m.variantOptions.selectedAtOpen = 1;
        m.variantOptions.enabledAtOpen = {1};
        m.pictureCaption = QString();
        m.failedAccessWriteAbandonsEntry = true;
        return m;
    }();
    return model;
}

} // namespace testtools

#ifndef TESTTOOLS_TABLES_ONLY
// Compiled only when TESTTOOLS_TABLES_ONLY is not defined, like the MT560 entry point.
int main(int argc, char** argv)
{
    return testtools::runTestProgram(argc, argv, testtools::qkr303MonitorModel(), testtools::qkr303CalibrationModel());
}
#endif
