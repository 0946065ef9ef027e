// TestMT560: the MT560's monitor table and the program's start.
#include "testtools/models/models.h"

#ifndef TESTTOOLS_TABLES_ONLY
#include "testtools/frame/program.h"
#endif

namespace testtools {

const MonitorModel& mt560MonitorModel()
{
    static const MonitorModel model = [] {
        MonitorModel m;
        m.programTitle = QStringLiteral("TestMT560");
        m.versionMajor = 1;
        m.versionMinor = 4;
        m.defaultBaudIndex = 4; // 57600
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

        const char* const labels[] = {"AQ1 0-10V", "AQ2 0-10V", "AQ3 0-13V", "AQ4 0-13V"};
        for (int n = 0; n < 4; ++n) {
            AnalogOutput& out = m.analogOutputs[size_t(n)];
            out.label = QString::fromLatin1(labels[n]);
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

} // namespace testtools

#ifndef TESTTOOLS_TABLES_ONLY
int main(int argc, char** argv)
{
    return testtools::runTestProgram(argc, argv, testtools::mt560MonitorModel());
}
#endif
