// TestKR480: the KR480's monitor and calibration tables, told as what they change of the MT560's,
// and the program's start.
#include "testtools/models/models.h"

#ifndef TESTTOOLS_TABLES_ONLY
#include "testtools/frame/program.h"
#endif

namespace testtools {

const MonitorModel& kr480MonitorModel()
{
    static const MonitorModel model = [] {
        MonitorModel m = mt560MonitorModel();
        m.programTitle = QStringLiteral("TestKR480");
        m.versionMajor = 1;
        m.versionMinor = 1;
        m.defaultBaudIndex = 2; // 19200
        // The MT560's first twenty types; the KR480 reads its type 0 as a digital input.
        m.analogInputTypes = m.analogInputTypes.mid(0, 20);
        m.analogInputTypes[0] = QStringLiteral("0 - Digital Input");

        using K = StepKind;
        m.cycle = {
            {K::ReadAnalogInputs, 19000, 4}, {K::ReadAuxValues, 1070, 3},     {K::InputTypes, 1040, 4},
            {K::ReadDigitalInputs, 100, 2},  {K::ReadDigitalOutputs, 150, 1}, {K::ReadEncoders, 1020, 4},
            {K::FirstCycleMask, 1037, 1},    {K::CommandWord, 1000, 1},       {K::ChangedMask, 1037, 1},
            {K::RefreshDisplays},            {K::Outputs, 150, 1},            {K::ReadOutputZeros, 1073, 4},
            {K::ReadOutputGains, 1077, 4},   {K::ReadOutputRaws, 19400, 4},   {K::AnalogOutputs, 19400, 1},
            {K::ReadDiagnosticWord, 1001, 1},
        };

        m.encoderFrameEnabled = true;
        m.encodersAsNumbers = true;
        m.encoder1Label = QStringLiteral("Encoder 1 (SM20-21)");
        m.encoder2Label = QStringLiteral("Encoder 2 (SM22-23)");
        m.addressFrameCaption = QStringLiteral("KR480 address");

        // AQ1 and AQ2 give 0 to 10 V, entered and read back; AQ3 and AQ4 keep 13 V, unbounded.
        for (int n = 0; n < 2; ++n) {
            AnalogOutput& out = m.analogOutputs[size_t(n)];
            out.prompt = QStringLiteral("Input the AQ%1 value between 0.00 to 10.00 Volt").arg(n + 1);
            out.title = QStringLiteral("AQ%1 0..10V output value").arg(n + 1);
            out.limit = 1000;
            out.readbackLimit = 1000;
        }
        m.diagnosticCaptions[3] = QStringLiteral("Tarature Data");
        m.diagnosticCaptions[11] = QStringLiteral("Overflow Serial Interrupt");
        return m;
    }();
    return model;
}

namespace {

constexpr int kHighestPoint = 93;
constexpr int kTenBitGainTop = 960;
constexpr int kNtcOffsetTop = 7080;
constexpr int kOutputGainTop = 7440;
constexpr int kHiddenTop = 11880;

// The MT560's points that the KR480 shares, on the KR480's grid.
std::vector<CalibrationPoint> points()
{
    const std::vector<CalibrationPoint>& mt560 = mt560CalibrationModel().points;
    std::vector<CalibrationPoint> p(mt560.begin(), mt560.begin() + kHighestPoint + 1);
    for (int code : {71, 72, 73, 74, 91})
        p[size_t(code)].place.moveTop(kNtcOffsetTop);
    // The gain 20 mA points of the 10-bit inputs stand beside point 1 and keep the picture.
    for (int n = 0; n < 4; ++n) {
        CalibrationPoint& gain = p[size_t(43 + n)];
        gain.place = mt560[size_t(6 + n)].place;
        gain.place.moveTop(kTenBitGainTop);
        gain.visible = true;
        gain.picture.reset();
    }
    const int spareCodes[] = {23, 24, 60, 61};
    for (int i = 0; i < 4; ++i)
        p[size_t(spareCodes[i])].place = QRect(10200 + 600 * i, kHiddenTop, 615, 375);
    // The outputs' gain points: only AQ3 and AQ4, under the MT560's AQ3 and AQ4 rows' texts.
    for (int n = 0; n < 2; ++n) {
        CalibrationPoint& gain = p[size_t(92 + n)];
        gain = mt560[size_t(94 + n)];
        gain.code = 92 + n;
        gain.place.moveTop(kOutputGainTop);
    }
    return p;
}

// The MT560's status bits moved to the KR480's words, without the points it lacks, and the cold
// junction's own bit.
std::vector<PointStatusBits> sixteenBitStatus()
{
    std::vector<PointStatusBits> out;
    for (PointStatusBits b : mt560CalibrationModel().variants.front().status) {
        if (b.point > kHighestPoint || b.reg < 1985 || b.reg > 1990)
            continue;
        b.reg += 10085 - 1985;
        out.push_back(b);
    }
    out.push_back({42, 10087, uint16_t(1u << 12)});
    return out;
}

CalibrationVariant tenBitVariant()
{
    CalibrationVariant v;
    v.caption = QStringLiteral("KR480-x0 (Analogical Input 10BIT)");
    v.enabledOnEntry = {0, 1, 43, 44, 45, 46};
    v.statusRegisters = {10058};
    v.status.push_back({1, 10058, 0x000F});
    for (int n = 0; n < 4; ++n)
        v.status.push_back({43 + n, 10058, uint16_t(1u << (4 + n))});
    return v;
}

CalibrationVariant sixteenBitVariant()
{
    CalibrationVariant v;
    v.caption = QStringLiteral("KR480-x1 (Analogical Input 16BIT)");
    for (int code = 0; code <= kHighestPoint; ++code)
        if (code < 43 || code > 46)
            v.enabledOnEntry.insert(code);
    v.statusRegisters = {10085, 10086, 10087, 10088, 10089, 10090};
    v.status = sixteenBitStatus();
    return v;
}

} // namespace

const CalibrationModel& kr480CalibrationModel()
{
    static const CalibrationModel model = [] {
        CalibrationModel m;
        m.width = 13230;
        m.height = 10950;
        m.enterButton = QRect(120, 120, 6495, 375);
        m.leaveButton = QRect(6615, 120, 6495, 375);
        m.infoBox = QRect(120, 7920, 12975, 615);
        // One under each channel's column, each wide enough for -32768 in its 24-point font; the
        // legend under the first, beside the command buttons.
        for (int left : {240, 2760, 5280, 7800})
            m.liveBoxes.push_back(QRect(left, 8640, 2295, 600));
        m.actionButtons = QRect(3300, 9330, 6700, 1000);
        m.legend = QRect(120, 9330, 3100, 800);
        // As wide as the MT560's, so the pictures are shown whole.
        m.pictureBox = QRect(10320, 8760, 2790, 2040);
        m.hiddenBoxes = QRect(120, kHiddenTop, 3600, 300);
        m.points = points();
        // The option buttons' index is the variant's: 0 the 10-bit inputs, 1 the 16-bit ones.
        m.variants = {tenBitVariant(), sixteenBitVariant()};
        m.variantOptions.places = {QRect(3840, 11280, 4500, 300), QRect(8400, 11280, 4500, 300)};
        m.variantOptions.visible = false;
        m.variantOptions.selectedAtOpen = 1;
        m.variantOptions.enabledAtOpen = {1};
        m.variantOptions.pointSize = 9.75;
        m.liveRegisters = {64, 65, 66, 67};
        m.commandsSetReplyTimeout = false;
        return m;
    }();
    return model;
}

} // namespace testtools

#ifndef TESTTOOLS_TABLES_ONLY
int main(int argc, char** argv)
{
    return testtools::runTestProgram(argc, argv, testtools::kr480MonitorModel(), testtools::kr480CalibrationModel());
}
#endif
