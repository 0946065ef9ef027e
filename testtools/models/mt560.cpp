// TestMT560: the MT560's monitor and calibration tables and the program's start.
#include "testtools/models/models.h"

#include <array>
#include <map>

#ifndef TESTTOOLS_TABLES_ONLY
#include "testtools/frame/program.h"
#endif

namespace testtools {

// Builds the table once, on the first call, through a function-local static filled by an
// immediately invoked lambda. Every later call returns a reference to that same object, and the
// language runs the initialisation once even when the first callers are concurrent.
const MonitorModel& mt560MonitorModel()
{
    static const MonitorModel model = [] {
        MonitorModel m;
        m.programTitle = QStringLiteral("TestMT560");
        m.versionMajor = 1;
        m.versionMinor = 4;
        m.defaultBaudIndex = 4; // 57600
        // Each entry starts with its own position in the list, 0 to 26, so the text at index n is
        // the one numbered n.
        m.analogInputTypes = {
            QStringLiteral("0 - Disable"),        QStringLiteral("1 - 0..10V (10 bit)"), QStringLiteral("2 - 0..10V (16 bit)"),
            QStringLiteral("3 - 0..1 V"),         QStringLiteral("4 - 0..20 mV"),        QStringLiteral("5 - 0..20 mA"),
            QStringLiteral("6 - 4..20 mA"),       QStringLiteral("7 - TC-K"),            QStringLiteral("8 - TC-S"),
            QStringLiteral("9 - TC-T"),           QStringLiteral("10 - TC-R"),           QStringLiteral("11 - TC-J"),
            QStringLiteral("12 - TC-E"),          QStringLiteral("13 - TC-B"),           QStringLiteral("14 - PT100"),
            QStringLiteral("15 - NI100"),         QStringLiteral("16 - Compensazione"),  QStringLiteral("17 - PT100 precis."),
            QStringLiteral("18 - NTC-10K"),       QStringLiteral("19 - CONTEGGI"),       QStringLiteral("20 - PT1000"),
            QStringLiteral("21 - PT500"),         QStringLiteral("22 - PTC-1K"),         QStringLiteral("23 - Lux-FI"),
            QStringLiteral("24 - Lux-RS"),        QStringLiteral("25 - DELPHI-FTS"),     QStringLiteral("26 - VDO-PS"),
        };
        m.firmwareVersionRegister = 1;
        m.maskWords = 1;
        m.commandWordTestInputs = 33;
        m.commandWordNormal = 1;

        using K = StepKind;
        // Each step pairs a kind with a start register and a word count; RefreshDisplays carries
        // neither. Some registers appear twice: FirstCycleMask and ChangedMask both use 1120,
        // Outputs reuses the 150 of ReadDigitalOutputs, and AnalogOutputs the 19400 of
        // ReadOutputRaws.
        m.cycle = {
            {K::ReadAnalogInputs, 19000, 4}, {K::ReadAuxValues, 1153, 3},  {K::InputTypes, 1123, 4},
            {K::ReadDigitalInputs, 100, 2},  {K::ReadDigitalOutputs, 150, 1}, {K::ReadEncoders, 1020, 4},
            {K::FirstCycleMask, 1120, 1},    {K::CommandWord, 1000, 1},     {K::ChangedMask, 1120, 1},
            {K::RefreshDisplays},            {K::Outputs, 150, 1},          {K::ReadOutputZeros, 1156, 4},
            {K::ReadOutputGains, 1160, 4},   {K::ReadOutputRaws, 19400, 4}, {K::AnalogOutputs, 19400, 1},
            {K::ReadDiagnosticWord, 1001, 1},
        };
        m.failurePolicy = {true, false};
        m.tickIntervalMs = 100;

        m.minMaxDisplay = true;
        m.encoderFrameEnabled = false;
        m.encoder1Label = QStringLiteral("Encoder 1 (SM)");
        m.encoder2Label = QStringLiteral("Encoder 2 (SMx)");
        m.addressFrameCaption = QStringLiteral("MT560 address");

        // All four outputs get the same limit of 1300, which matches the prompt's 13.00 Volt read
        // in hundredths; only the labels differ between the first two outputs and the last two.
        const char* const labels[] = {"AQ1 0-10V", "AQ2 0-10V", "AQ3 0-13V", "AQ4 0-13V"};
        for (int n = 0; n < 4; ++n) {
            AnalogOutput& out = m.analogOutputs[size_t(n)];
            out.label = QString::fromLatin1(labels[n]);
            // The prompt and title take the one-based channel number, so n = 2 gives "AQ3".
            out.prompt = QStringLiteral("Input the AQ%1 value between 0.00 to 13.00 Volt").arg(n + 1);
            out.title = QStringLiteral("AQ%1 0..13V output value").arg(n + 1);
            out.limit = 1300;
        }
        m.diagnosticCaptions = {
            QStringLiteral("Special Marker SM Area"), QStringLiteral("Variable V Area"),
            QStringLiteral("Eeprom EEP Area"),        QStringLiteral("Load program from flash"),
            QStringLiteral("Reset, WatchDog"),        QStringLiteral("Stack Overflow"),
            QStringLiteral("Omitted Tarature"),       QStringLiteral("Eeprom Failure"),
            QStringLiteral("Clock Failure"),          QStringLiteral("ADC Failure"),
            QStringLiteral("Overflow Interval Interrupt"), QStringLiteral("Tarature Data"),
            QStringLiteral("Range AI1"),              QStringLiteral("Range AI2"),
            QStringLiteral("Range AI3"),              QStringLiteral("Range AI4"),
        };
        return m;
    }();
    return model;
}


namespace {

// One row of the point grid: up to four channel buttons (-1: none in that column) and the
// button that treats all four inputs at once.
struct GridRow {
    // Vertical position shared by every button of the row; the rows of kGrid go down the window in
    // table order.
    int top;
    // Point codes for the columns AI1 to AI4, in the order of kChannelLeft.
    std::array<int, 4> codes;
    const char* caption; // of the first channel; "AI1" or "AQ1" becomes each channel's name
    // Point of the fifth-column button, placed at kAllLeft.
    int allCode;
    const char* allCaption;
    // File name given to every point of the row; points() swaps it for code 99 alone.
    const char* picture;
};

// Rows run top to bottom, mostly 360 apart. The first row has only the column-1 button, code 0,
// whose caption forChannel leaves as it is, and the second has only its all-four button. The two
// gain rows with -1 in the middle columns leave codes 23, 24, 60 and 61 to the spare buttons that
// points() adds. In the last row "AQ1" becomes AQ1 to AQ4 across the columns.
const GridRow kGrid[] = {
    {600, {0, -1, -1, -1}, "NO TARATURA", 42, "GIUNTO FREDDO", "\\DIP-TC.bmp"},
    {960, {-1, -1, -1, -1}, "", 1, "AI1..AI4 - GAIN 10 V 10 bit", "\\DIP-10V-10BIT.bmp"},
    {1320, {34, 35, 36, 37}, "AI1 - OFFSET 20 mV", 75, "AI1..AI4 - OFFSET 20 mV", "\\DIP-V.bmp"},
    {1680, {38, 39, 40, 41}, "AI1 - GAIN 20 mV", 76, "AI1..AI4 - GAIN 20 mV", "\\DIP-V.bmp"},
    {2040, {10, 11, 12, 13}, "AI1 - OFFSET TC", 77, "AI1..AI4 - OFFSET TC", "\\DIP-TC.bmp"},
    {2400, {14, 15, 16, 17}, "AI1 - GAIN TC", 78, "AI1..AI4 - GAIN TC", "\\DIP-TC.bmp"},
    {2760, {26, 27, 28, 29}, "AI1 - OFFSET 1 V", 79, "AI1..AI4 - OFFSET 1 V", "\\DIP-V.bmp"},
    {3120, {30, 31, 32, 33}, "AI1 - GAIN 1 V", 80, "AI1..AI4 - GAIN 1 V", "\\DIP-V.bmp"},
    {3480, {63, 64, 65, 66}, "AI1 - OFFSET 10V 16 bit", 81, "AI1..AI4 - OFFSET 10V 16 bit", "\\DIP-10V-16BIT.bmp"},
    {3840, {67, 68, 69, 70}, "AI1 - GAIN 10V 16 bit", 82, "AI1..AI4 - GAIN 10V 16 bit", "\\DIP-10V-16BIT.bmp"},
    {4200, {2, 3, 4, 5}, "AI1 - OFFSET 20 mA", 83, "AI1..AI4 - OFFSET 20 mA", "\\DIP-mA.bmp"},
    {4560, {6, 7, 8, 9}, "AI1 - GAIN 20 mA", 84, "AI1..AI4 - GAIN 20 mA", "\\DIP-mA.bmp"},
    {4920, {47, 48, 49, 50}, "AI1 - OFFSET PT100 2 FILI", 85, "AI1..AI4 - OFFS PT100 2 FILI", "\\DIP-PT2.bmp"},
    {5280, {51, 52, 53, 54}, "AI1 - GAIN PT100 2 FILI", 86, "AI1..AI4 - GAIN PT100 2 FILI", "\\DIP-PT2.bmp"},
    {5640, {18, 19, 20, 21}, "AI1 - OFFSET PT100 3 FILI", 87, "AI1..AI4 - OFFS PT100 3 FILI", "\\DIP-PT3.bmp"},
    {6000, {22, -1, -1, 25}, "AI1 - GAIN PT100 3 FILI", 88, "AI1..AI4 - GAIN PT100 3 FILI", "\\DIP-PT3.bmp"},
    {6360, {55, 56, 57, 58}, "AI1 - OFFSET PT100 PREC.", 89, "AI1..AI4 - OFFS PT100 PREC.", "\\DIP-PT3.bmp"},
    {6720, {59, -1, -1, 62}, "AI1 - GAIN PT100 PREC.", 90, "AI1..AI4 - GAIN PT100 PREC.", "\\DIP-PT3.bmp"},
    {7080, {100, 101, 102, 103}, "AI1 - OFFS PTC", 104, "AI1..AI4 - OFFSET PTC", "\\DIP-PT2.bmp"},
    {7440, {71, 72, 73, 74}, "AI1 - OFFSET NTC", 91, "AI1..AI4 - OFFSET NTC", "\\DIP-PT2.bmp"},
    {7920, {92, 93, 94, 95}, "AQ1 - GAIN 10 V", 99, "AI1..AI4 - CORREZ.10V 10bit", "\\DIP-V.bmp"},
};

// Left edges of the four channel columns, 2520 apart; index n is channel n + 1.
constexpr int kChannelLeft[] = {120, 2640, 5160, 7680};
constexpr int kChannelWidth = 2530;
// The all-four column starts past the fourth channel column, whose right edge is 7680 + 2530 =
// 10210. It ends at 13095, inside the 13230-wide window.
constexpr int kAllLeft = 10320;
constexpr int kAllWidth = 2775;
constexpr int kButtonHeight = 375;

// Joins two lines of one instruction.
const QString kCrLf = QStringLiteral("\r\n");
// Ending that apply() adds to each single-channel text.
const QString kGround = QStringLiteral(" e la massa analogica");

// The channel n (0 to 3) version of a first channel's text.
QString forChannel(const QString& text, int n)
{
    // Every occurrence of "AI1" and "AQ1" becomes the channel's name: "AI1 - GAIN TC" with n = 3
    // gives "AI4 - GAIN TC", and n = 0 leaves the text unchanged. A text naming "AI1..AI4" would
    // become "AI3..AI4" for n = 2, so all-four captions and instructions never pass through here.
    QString out = text;
    out.replace(QStringLiteral("AI1"), QStringLiteral("AI%1").arg(n + 1));
    out.replace(QStringLiteral("AQ1"), QStringLiteral("AQ%1").arg(n + 1));
    return out;
}

// Maps each point code to its operator instruction. points() looks each code up with at(), which
// throws std::out_of_range on a missing key, so every code it places needs an entry here, even an
// empty one.
std::map<int, QString> instructions()
{
    std::map<int, QString> t;
    // run() fills four consecutive codes per first code, one per channel: run({2}, ...) writes
    // codes 2 to 5 with [AI1] to [AI4], and run({10, 26, 34, 63}, ...) writes 10-13, 26-29, 34-37
    // and 63-66.
    auto run = [&t](std::initializer_list<int> firsts, const QString& text) {
        for (int first : firsts)
            for (int n = 0; n < 4; ++n)
                t[first + n] = forChannel(text, n);
    };
    // same() gives each listed code the identical text, for points whose text does not depend on
    // the channel.
    auto same = [&t](std::initializer_list<int> codes, const QString& text) {
        for (int c : codes)
            t[c] = text;
    };
    auto apply = [](const char* what, const char* where) {
        return QStringLiteral("Applicare %1 tra %2").arg(QLatin1String(what), QLatin1String(where)) + kGround;
    };
    // pair() names the channel that gets the resistor and the channel to ground, so pair("100.0
    // ohm", 4, 3) puts the resistor on [AI4] and grounds [AI3].
    auto pair = [](const char* what, int resistor, int grounded) {
        return QStringLiteral("Applicare %1 tra [AI%2] e la massa analogica e collegare [AI%3] alla massa analogica")
            .arg(QLatin1String(what))
            .arg(resistor)
            .arg(grounded);
    };
    // all() is for one source shared by the four channels; each() below puts the same value on
    // each channel in turn.
    auto all = [](const char* what) {
        return QStringLiteral("Applicare %1 tra la massa analogica e [AI1]-[AI2]-[AI3]-[AI4]").arg(QLatin1String(what));
    };
    auto each = [](const char* what) {
        return QStringLiteral("Applicare %1 tra ciascuno dei canali [AI1],[AI2],[AI3],[AI4] e la massa analogica")
            .arg(QLatin1String(what));
    };

    // Point 0 gets an empty text so that its lookup in points() finds an entry.
    t[0] = QString();
    run({2}, apply("0.00 mA", "[AI1]"));
    run({6}, apply("20.00 mA", "[AI1]"));
    run({10, 26, 34, 63}, apply("0.00 mV", "[AI1]"));
    run({14}, apply("40.00 mV", "[AI1]"));
    run({30}, apply("1.000 V", "[AI1]"));
    run({38}, apply("20.00 mV", "[AI1]"));
    run({47}, apply("100.0 ohm", "[AI1]"));
    run({51}, apply("300.0 ohm", "[AI1]"));
    run({67}, apply("10.00 V", "[AI1]"));
    run({71}, apply("10.00 Kohm", "[AI1]"));
    run({100}, apply("1.000 Kohm", "[AI1]"));
    // forChannel also rewrites "[AQ1]", so codes 92 to 95 get [AQ1] to [AQ4].
    run({92}, QStringLiteral("Tarare 10.000 V tra [AQ1] e la massa delle uscite analogiche [AQ-COM]"));
    // The three-wire codes of channels 1 and 2 share the text that wires AI1 with AI2 grounded;
    // those of channels 3 and 4 share the one with AI4 and AI3.
    same({18, 19, 55, 56}, pair("100.0 ohm", 1, 2));
    same({20, 21, 57, 58}, pair("100.0 ohm", 4, 3));
    same({22}, pair("300.0 ohm", 1, 2));
    same({25}, pair("300.0 ohm", 4, 3));
    same({59}, pair("150.0 ohm", 1, 2));
    same({62}, pair("150.0 ohm", 4, 3));
    same({1, 82, 99}, all("10.00 V"));
    same({75, 77, 79, 81}, all("0.00 mV"));
    same({76}, all("20.00 mV"));
    same({78}, all("40.00 mV"));
    same({80}, all("1.000 V"));
    same({83}, each("0.00 mA"));
    same({84}, each("20.00 mA"));
    same({85}, each("100.0 ohm"));
    same({86}, each("300.0 ohm"));
    same({91}, each("10.00 Kohm"));
    same({104}, each("1.000 Kohm"));
    // The all-four three-wire points join the two pair texts with a line break.
    same({87, 89}, pair("100.0 ohm", 1, 2) + kCrLf + pair("100.0 ohm", 3, 4));
    same({88}, pair("300.0 ohm", 1, 2) + kCrLf + pair("300.0 ohm", 3, 4));
    same({90}, pair("150.0 ohm", 1, 2) + kCrLf + pair("150.0 ohm", 3, 4));
    same({42}, QStringLiteral("Tarare la temperatura del giunto freddo con decimale"));
    same({96}, QStringLiteral("Premere ESEGUI TARATURA per copiare le tarature attuali nella flash dell'espansione"));
    same({97}, QStringLiteral("Premere ESEGUI TARATURA per cancellare le tarature nella flash dell'espansione e mantenere quelle in eeprom e ram"));
    same({98}, QStringLiteral("Premere ESEGUI TARATURA per caricare in ram le tarature di default") + kCrLf
                   + QStringLiteral("Premere SALVA per salvare in eeprom le tarature"));
    // These four codes have only hidden spare buttons, so their text is a placeholder. The copy
    // that follows reads codes 6 to 9 and must stay after run({6}); placed earlier, operator[]
    // would insert and copy empty strings.
    same({23, 24, 60, 61}, QStringLiteral("---"));
    // The hidden gain 20 mA buttons are never enabled; they carry the text of the visible ones.
    for (int n = 0; n < 4; ++n)
        t[43 + n] = t[6 + n];
    return t;
}

std::vector<CalibrationPoint> points()
{
    // One slot per code from 0 to 104, indexed by code. The grid, the flash buttons, the spare
    // codes and the hidden gain row together set each of these codes exactly once.
    std::vector<CalibrationPoint> p(105);
    const std::map<int, QString> texts = instructions();
    // set() writes the point at index code, so p[c].code equals c. visible defaults to true, and
    // only the spare and hidden gain buttons pass false.
    auto set = [&](int code, const QString& caption, const QRect& place, const QString& picture, bool visible = true) {
        CalibrationPoint& point = p[size_t(code)];
        point.code = code;
        point.caption = caption;
        point.place = place;
        point.visible = visible;
        point.instruction = texts.at(code);
        point.picture = picture;
    };
    // Each row places its channel buttons at its own top, skipping -1 columns, and puts the
    // all-four button in the fifth column. Code 99 alone takes the 10 V 10 bit picture instead of
    // the row's.
    for (const GridRow& row : kGrid) {
        const QString picture = QString::fromLatin1(row.picture);
        for (int n = 0; n < 4; ++n)
            if (row.codes[size_t(n)] >= 0)
                set(row.codes[size_t(n)], forChannel(QString::fromLatin1(row.caption), n),
                    QRect(kChannelLeft[n], row.top, kChannelWidth, kButtonHeight), picture);
        set(row.allCode, QString::fromLatin1(row.allCaption), QRect(kAllLeft, row.top, kAllWidth, kButtonHeight),
            row.allCode == 99 ? QStringLiteral("\\DIP-10V-10BIT.bmp") : picture);
    }
    // The three flash buttons share one line at 9120, below the last grid row, which ends at 7920
    // + 375 = 8295. All three show the same picture.
    const char* const flash[] = {"COPIA TARATURE IN FLASH", "CANCELLA TARATURE IN FLASH", "CARICA TARATURE DEFAULT"};
    const int flashLeft[] = {120, 4440, 8760};
    for (int i = 0; i < 3; ++i)
        set(96 + i, QString::fromLatin1(flash[i]), QRect(flashLeft[i], 9120, 4335, kButtonHeight), QStringLiteral("\\DIP-TC.bmp"));
    // Below the window: codes without a point of their own, and the second gain 20 mA row.
    const int spareCodes[] = {23, 24, 60, 61};
    // Each caption is the code's number, for example "23", and the buttons step 600 to the right
    // from 4200.
    for (int i = 0; i < 4; ++i)
        set(spareCodes[i], QString::number(spareCodes[i]), QRect(4200 + 600 * i, 12240, 615, kButtonHeight),
            QStringLiteral("\\DIP-PT3.bmp"), false);
    // Codes 43 to 46 reuse the GAIN 20 mA caption and picture of the visible codes 6 to 9 but sit
    // at 12600, hidden.
    const int gainLeft[] = {1680, 4200, 6720, 9240};
    for (int n = 0; n < 4; ++n)
        set(43 + n, QStringLiteral("AI%1 - GAIN 20 mA").arg(n + 1), QRect(gainLeft[n], 12600, kChannelWidth, kButtonHeight),
            QStringLiteral("\\DIP-mA.bmp"), false);
    return p;
}

// Status words 1985 to 1990 and the diagnostic word 1001: a set bit is a point not calibrated.
std::vector<PointStatusBits> statusBits()
{
    std::vector<PointStatusBits> b;
    // bit() adds one entry whose mask has only bit n set; n = 11 gives 0x0800.
    auto bit = [&b](int point, int reg, int n) { b.push_back({point, reg, uint16_t(1u << n)}); };
    // Point 1 is tied to the four low bits of 1985 taken together.
    b.push_back({1, 1985, 0x000F});
    // Bits 4 to 15 of 1985 are points 2 to 13, so bit 4 is point 2.
    for (int n = 4; n <= 15; ++n)
        bit(n - 2, 1985, n);
    // 1986 continues the sequence: bit 0 is point 14 and bit 15 is point 29.
    for (int n = 0; n <= 15; ++n)
        bit(14 + n, 1986, n);
    for (int n = 0; n <= 11; ++n)
        bit(30 + n, 1987, n);
    // The four top bits of 1987 belong to points 100 to 103, not to the codes after 41.
    for (int n = 12; n <= 15; ++n)
        bit(88 + n, 1987, n);
    // Point 42 gets an entry with register 0 and an empty mask instead of a bit.
    b.push_back({42, 0, 0});
    // 1988 covers points 47 to 62 in bit order.
    for (int n = 0; n <= 15; ++n)
        bit(47 + n, 1988, n);
    // Bits 0 to 11 of 1989 are points 63 to 74; its top four bits, below, are points 92 to 95.
    for (int n = 0; n <= 11; ++n)
        bit(63 + n, 1989, n);
    for (int n = 12; n <= 15; ++n)
        bit(80 + n, 1989, n);
    // The all-channel points, each from the bits of its four channels.
    const struct {
        // Each entry covers four adjacent bits from firstBit. For example, {75, 1987, 4} gives
        // mask 0x00F0, bits 4 to 7 of 1987, which are points 34 to 37, the OFFSET 20 mV channels
        // that point 75 handles together.
        int point, reg, firstBit;
    } groups[] = {
        {75, 1987, 4},  {76, 1987, 8},  {104, 1987, 12}, {77, 1985, 12}, {78, 1986, 0},  {79, 1986, 12},
        {80, 1987, 0},  {81, 1989, 0},  {82, 1989, 4},   {83, 1985, 4},  {84, 1985, 8},  {85, 1988, 0},
        {86, 1988, 4},  {87, 1986, 4},  {88, 1986, 8},   {89, 1988, 8},  {90, 1988, 12}, {91, 1989, 8},
    };
    for (const auto& g : groups)
        b.push_back({g.point, g.reg, uint16_t(0xFu << g.firstBit)});
    // Point 96 reads bit 11 of the diagnostic word rather than a status word.
    bit(96, 1001, 11);
    return b;
}

} // namespace

// Built once and shared, like the monitor table.
const CalibrationModel& mt560CalibrationModel()
{
    static const CalibrationModel model = [] {
        CalibrationModel m;
        m.width = 13230;
        m.height = 11760;
        m.enterButton = QRect(120, 120, 6495, 375);
        m.leaveButton = QRect(6615, 120, 6495, 375);
        // The info box spans the grid's width just under the flash buttons, which end at 9120 +
        // 375 = 9495.
        m.infoBox = QRect(120, 9530, 12990, 540);
        // One under each channel's column, each wide enough for -32768 in its 24-point font.
        for (int left : {240, 2760, 5280, 7800})
            m.liveBoxes.push_back(QRect(left, 10100, 2295, 600));
        m.actionButtons = QRect(3300, 10730, 6700, 1000);
        m.legend = QRect(120, 10900, 3100, 800);
        m.pictureBox = QRect(10320, 10100, 2790, 1600);
        m.hiddenBoxes = QRect(120, 13000, 3600, 300); // below the client area
        m.points = points();

        CalibrationVariant v;
        // Every code from 0 to 104 starts enabled except 43 to 46, the hidden gain 20 mA buttons.
        for (int code = 0; code <= 104; ++code)
            if (code < 43 || code > 46)
                v.enabledOnEntry.insert(code);
        // The list includes the diagnostic word 1001, which the status table uses for point 96.
        v.statusRegisters = {1985, 1986, 1987, 1988, 1989, 1990, 1001};
        v.status = statusBits();
        m.variants = {v};

        // Four registers, as many as the live boxes above.
        m.liveRegisters = {64, 65, 66, 67};
        // The copy-to-flash and clear-flash points.
        m.longReplyPoints = {96, 97};
        return m;
    }();
    return model;
}

} // namespace testtools

#ifndef TESTTOOLS_TABLES_ONLY
// Compiled only when TESTTOOLS_TABLES_ONLY is not defined; with that define, the file provides
// only the table functions, without main or the program header.
int main(int argc, char** argv)
{
    return testtools::runTestProgram(argc, argv, testtools::mt560MonitorModel(), testtools::mt560CalibrationModel());
}
#endif
