// TestKR310: the KR310's monitor and calibration tables, and the program's start.
#include "testtools/models/models.h"

#include <iterator>
#include <optional>

#ifndef TESTTOOLS_TABLES_ONLY
#include "testtools/frame/program.h"
#endif

namespace testtools {

const MonitorModel& kr310MonitorModel()
{
    // The lambda runs once, on the first call, and each later call returns the same object. It
    // starts from the KR480's monitor model and overrides only the fields below, so anything not
    // set here is inherited from it.
    static const MonitorModel model = [] {
        MonitorModel m = kr480MonitorModel();
        m.programTitle = QStringLiteral("TestKR310");
        m.versionMajor = 1;
        m.versionMinor = 1;
        m.defaultBaudIndex = 4; // 57600
        // Each input offers its own types; the others read "--------". Every entry is twelve
        // characters, trailing blanks included.
        const QString none = QStringLiteral("--------");
        // Builds the six entries of one input's type list: "0 - Disabled", then codes 1 to 5. An
        // empty text becomes the dashes. For example, list({}, "0..20 mA", ...) gives "1 -
        // --------" and then "2 - 0..20 mA".
        auto list = [&none](const QString& one, const QString& two, const QString& three, const QString& four,
                            const QString& five) {
            QStringList types{QStringLiteral("0 - Disabled")};
            const QString texts[] = {one, two, three, four, five};
            for (int code = 1; code <= 5; ++code)
                types << QStringLiteral("%1 - %2").arg(code).arg(texts[code - 1].isEmpty() ? none : texts[code - 1]);
            return types;
        };
        // The shared type list inherited from the KR480 is emptied. Each of the four inputs gets
        // its own list instead. AI1 offers only codes 2 and 3 (current), AI2 only code 1
        // (voltage), and AI3 and AI4 codes 4 and 5 (NTC, potentiometer).
        m.analogInputTypes.clear();
        m.channelInputTypes = {
            list({}, QStringLiteral("0..20 mA"), QStringLiteral("4..20 mA"), {}, {}),
            list(QStringLiteral("0..10V  "), {}, {}, {}, {}),
            list({}, {}, {}, QStringLiteral("NTC-10K "), QStringLiteral("POT-10K ")),
            list({}, {}, {}, QStringLiteral("NTC-10K "), QStringLiteral("POT-10K ")),
        };

        // No auxiliary values; one analog output.
        using K = StepKind;
        // The KR480's cycle differs in three ways. It has no ReadAuxValues step. The output zero
        // and gain reads take one register each, at 1060 and 1061, instead of four. The raw output
        // read takes one register at 19400 instead of four, matching the single analog output.
        m.cycle = {
            {K::ReadAnalogInputs, 19000, 4}, {K::InputTypes, 1040, 4},        {K::ReadDigitalInputs, 100, 2},
            {K::ReadDigitalOutputs, 150, 1}, {K::ReadEncoders, 1020, 4},      {K::FirstCycleMask, 1037, 1},
            {K::CommandWord, 1000, 1},       {K::ChangedMask, 1037, 1},       {K::RefreshDisplays},
            {K::Outputs, 150, 1},            {K::ReadOutputZeros, 1060, 1},   {K::ReadOutputGains, 1061, 1},
            {K::ReadOutputRaws, 19400, 1},   {K::AnalogOutputs, 19400, 1},    {K::ReadDiagnosticWord, 1001, 1},
        };
        m.addressFrameCaption = QStringLiteral("KR310 address");
        m.coldJunctionBox = false;
        m.analogOutputCount = 1;
        m.analogOutputFrameCaption = QStringLiteral("Analog output");
        // The extra width works out to 1440.
        m.inputFrameExtraWidth = 8415 - 6975; // against the MT560's frame
        m.testInputButtonAtRight = true;
        // Only the tenth inherited diagnostic caption is replaced; the other fifteen stay as the
        // KR480 has them.
        m.diagnosticCaptions[9] = QStringLiteral("-");
        return m;
    }();
    return model;
}

namespace {

// Left edges of the four channel columns, 2520 apart. The all-channel buttons stand further right,
// at kAllLeft.
constexpr int kChannelLeft[] = {120, 2640, 5160, 7680};
constexpr int kAllLeft = 10320;
constexpr int kButtonHeight = 375;

// One row of gain points: a button per channel and one for all four.
struct GainRow {
    int top;
    // Code of the row's AI1 point; input n (1 to 4) takes firstCode + n - 1.
    int firstCode;
    const char* channelCaption; // after "AIn - "
    const char* allCaption;
    // Builds the instruction text for input n, counted from 1.
    QString (*instruction)(int channel);
};

// Three rows 360 apart, holding codes 1 to 4, 5 to 8 and 9 to 12. The all-channel points take
// codes 13 to 15 in the same order.
const GainRow kRows[] = {
    {960, 1, "GAIN 10 V 10 bit", "AI1..AI4 - GAIN 10V 10 bit",
     [](int n) { return QStringLiteral("Applicare 10.00 V tra la massa analogica e [AI%1]").arg(n); }},
    {1320, 5, "GAIN 20mA 10 bit", "AI1..AI4 - GAIN 20mA 10 bit",
     [](int n) { return QStringLiteral("Applicare 20.00 mA tra [AI%1] e la massa analogica").arg(n); }},
    {1680, 9, "GAIN NTC 10 bit", "AI1..AI4 - GAIN NTC 10 bit",
     [](int n) { return QStringLiteral("Applicare 10 Kohm tra [AI%1] e la massa analogica").arg(n); }},
};

// Sixteen slots, each at the index equal to its code. Code 0 skips calibration, codes 1 to 12 are
// single-channel gains, and codes 13 to 15 cover all channels of one row. Every slot is filled.
std::vector<CalibrationPoint> points()
{
    std::vector<CalibrationPoint> p(16);
    // Point 0 stands above the grid at top 600. It is as wide as point 1, at 2535.
    p[0] = {0, QStringLiteral("NO TARATURA"), QRect(kChannelLeft[0], 600, 2535, kButtonHeight), true, QString(), std::nullopt};
    for (size_t r = 0; r < std::size(kRows); ++r) {
        const GainRow& row = kRows[r];
        for (int n = 0; n < 4; ++n) {
            const int code = row.firstCode + n;
            const int width = code == 1 ? 2535 : 2530;
            // For example, r = 1 and n = 2 give code 7, captioned "AI3 - GAIN 20mA 10 bit", at
            // left 5160 and top 1320. Its instruction is built for input 3.
            p[size_t(code)] = {code, QStringLiteral("AI%1 - %2").arg(n + 1).arg(QLatin1String(row.channelCaption)),
                               QRect(kChannelLeft[n], row.top, width, kButtonHeight), true, row.instruction(n + 1),
                               std::nullopt};
        }
        // The all-channel points leave the instruction box as it is.
        const int all = 13 + int(r);
        p[size_t(all)] = {all, QString::fromLatin1(row.allCaption), QRect(kAllLeft, row.top, 2775, kButtonHeight), true,
                          std::nullopt, std::nullopt};
    }
    return p;
}

// Status word 10020: bit c - 1 for point c; an all-channel point takes its row's four bits.
// 10021 is read but colours nothing.
CalibrationVariant variant()
{
    // Point c lights bit c - 1 of 10020; for example, code 5 gives mask 0x0010. Row r's
    // all-channel point takes mask 0xF << 4r. Row 1 gives 0x00F0, the same four bits as codes 5 to
    // 8, so that point reads as done only together with them.
    CalibrationVariant v;
    v.enabledOnEntry = {0, 2, 5, 11, 12, 13, 14, 15};
    v.statusRegisters = {10020, 10021};
    for (int code = 1; code <= 12; ++code)
        v.status.push_back({code, 10020, uint16_t(1u << (code - 1))});
    for (int r = 0; r < 3; ++r)
        v.status.push_back({13 + r, 10020, uint16_t(0xFu << (4 * r))});
    return v;
}

} // namespace

const CalibrationModel& kr310CalibrationModel()
{
    // Built once, like the monitor model.
    static const CalibrationModel model = [] {
        CalibrationModel m;
        m.width = 13230;
        m.height = 7605;
        m.enterButton = QRect(120, 120, 6495, 375);
        m.leaveButton = QRect(6600, 120, 6495, 375);
        m.infoBox = QRect(120, 2400, 12975, 615);
        // One live box per channel, each 120 to the right of its column's left edge in
        // kChannelLeft.
        for (int left : {240, 2760, 5280, 7800})
            m.liveBoxes.push_back(QRect(left, 3360, 2295, 675));
        m.actionButtons = QRect(2760, 4440, 7335, 1335);
        // "0 - NESSUNA TARATURA" wide enough for its caption in the window's bold font.
        m.actionButtonPlaces = {
            QRect(840, 6600, 2775, 375),  QRect(2760, 4440, 3615, 375), QRect(6480, 4440, 3615, 375),
            QRect(2760, 4920, 3615, 375), QRect(6480, 4920, 3615, 375), QRect(2760, 5400, 3615, 375),
            QRect(6480, 5400, 3615, 375),
        };
        // Under the command buttons, where its labels have the room their bold text takes.
        m.legend = QRect(120, 5880, 3600, 480);
        m.legendSwatch = QSize(495, 255);
        m.hiddenBoxes = QRect(10320, 4800, 2160, 285);
        m.mirrorBoxesVisible = true;
        m.pictureShown = false;
        m.colourOnlyEnabledPoints = true;
        // The slot index of each point equals its code, as points() builds them.
        m.points = points();
        m.variants = {variant()};
        // Four registers, as many as the live boxes.
        m.liveRegisters = {64, 65, 66, 67};
        m.commandsSetReplyTimeout = false;
        return m;
    }();
    return model;
}

} // namespace testtools

#ifndef TESTTOOLS_TABLES_ONLY
// Hands the two KR310 tables to the shared program runner and returns its exit code.
int main(int argc, char** argv)
{
    return testtools::runTestProgram(argc, argv, testtools::kr310MonitorModel(), testtools::kr310CalibrationModel());
}
#endif
