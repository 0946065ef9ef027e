/*
 * Decisions of the controller commands, keyed on the model folder name: registers, the RUN/STOP
 * word, clock values, the protocol comparison, the send command's mode and messages, the loader
 * window and the boot-update texts. Names are matched exactly; an unknown name falls through to a
 * default with no registers, no loader window and the generic texts. The two file helpers turn a
 * vb::Error into false with a reason in why, so their callers see no exception.
 */
#include "link/plccommands.h"

#include "platform/vb/err.h"
#include "platform/vb/record.h"

#include <QRegularExpression>
#include <initializer_list>

namespace plclink {
namespace {

// The model folder names are compared exactly, as the model dispatch does everywhere.
bool oneOf(const QString& plcType, std::initializer_list<const char*> names)
{
    // A linear scan; a name differing only in case does not match.
    for (const char* name : names)
        if (plcType == QLatin1String(name))
            return true;
    return false;
}

// VerFirm.txt holds a short text; more than this is not a version file.
constexpr qint64 kVersionFileHead = 4096;

} // namespace

ControllerRegisters controllerRegistersOf(const QString& plcType)
{
    if (oneOf(plcType, {"KR470A", "KR470Ax1", "KR470AUC", "RCQ900", "QKR303"}))
        return {2000, 2075};
    // JB700 shares the command word 2000 but has no clock, so clockBase stays -1.
    if (plcType == QLatin1String("JB700"))
        return {2000, -1};
    if (oneOf(plcType, {"KR480x1", "KR480x2", "KR310"}))
        return {1000, 1009};
    if (oneOf(plcType, {"MT640", "MT560"}))
        return {1000, 1030};
    // Unknown models keep both fields at -1.
    return {};
}

int32_t commandWordAfter(int16_t read, bool run)
{
    // Bit 0 is set or cleared on the unsigned word, so negative reads work too: read 6 with run
    // gives 7; read -1 (0xFFFF) with stop gives 0xFFFE, returned as -2.
    const uint16_t word = run ? uint16_t(read) | 1u : uint16_t(read) & ~1u;
    return int16_t(word);
}

std::array<int16_t, 7> clockValues(const QDateTime& now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    // Monday 1 to Sunday 7 whatever the desktop's first day of the week: the data tables name
    // the days that way, and the controllers' programs count on one numbering.
    const int weekday = d.dayOfWeek();
    // The order is that of the seven registers from the clock base; the year keeps only its last
    // two digits.
    return {int16_t(t.second()), int16_t(t.minute()), int16_t(t.hour()), int16_t(d.day()),
            int16_t(d.month()), int16_t(d.year() % 100), int16_t(weekday)};
}

bool protocolsMatch(const std::array<QString, 3>& project, const std::array<QString, 3>& device)
{
    // Only the project's side picks the ports compared: project {"A","",""} matches device
    // {"A","B","C"}, but an empty device port against a project protocol does not.
    for (size_t i = 0; i < project.size(); ++i)
        if (!project[i].isEmpty() && project[i] != device[i])
            return false;
    return true;
}

SendChoice chooseSend(const SendFacts& facts, int16_t fullMode)
{
    SendChoice choice;
    // The memory card decides alone: mode 6, no version read, no messages.
    if (facts.memoryCard) {
        choice.downloadMode = 6;
        return choice;
    }
    // The boot software takes the full image without the version or protocol checks.
    if (facts.bootSoftware) {
        choice.downloadMode = fullMode;
        return choice;
    }
    // From here on the caller reads VerFirm.txt; with no difference the default mode 2 stays.
    choice.readsFirmwareVersion = true;
    // Both checks run, so both messages may come before the one transfer.
    if (facts.firmwareDiffers) {
        choice.messages.push_back(313);
        choice.downloadMode = fullMode;
    }
    if (facts.protocolsDiffer) {
        choice.messages.push_back(314);
        choice.downloadMode = fullMode;
    }
    return choice;
}

LoaderChoice loaderFor(const QString& plcType, int16_t downloadMode, bool noLink64, int16_t fpgaImageFlag)
{
    // An unknown model keeps this: no window and the mode unchanged.
    LoaderChoice choice{LoaderWindow::None, downloadMode};
    if (oneOf(plcType, {"KR310", "KR480x1", "KR480x2", "KR470A", "KR470AUC", "KR470Ax1", "RCQ900", "JB700", "QKR303",
                        "ZELTON"})) {
        choice.window = LoaderWindow::Controller;
        // Unless noLink64 is set, modes 2 and 3 become 4 and 5; others pass unchanged.
        if (!noLink64 && (downloadMode == 2 || downloadMode == 3))
            choice.downloadMode = int16_t(downloadMode + 2);
        return choice;
    }
    const bool expansion = plcType == QLatin1String("MT560") && fpgaImageFlag == 1;
    if (plcType != QLatin1String("MT640") && plcType != QLatin1String("MT560"))
        return choice;
    choice.window = LoaderWindow::Panel;
    // Panel modes: 1 or 7 gives 7, or 10 for an MT560 with fpgaImageFlag 1; 2 gives 9; 6 gives 8;
    // any other passes unchanged.
    switch (downloadMode) {
    case 1:
    case 7: choice.downloadMode = expansion ? 10 : 7; break;
    case 2: choice.downloadMode = 9; break;
    case 6: choice.downloadMode = 8; break;
    default: break;
    }
    return choice;
}

BootUpdateTexts bootUpdateTextsOf(const QString& plcType)
{
    if (plcType == QLatin1String("MT560"))
        return {{882, 840, 883}, {882, 842, 883}};
    if (plcType == QLatin1String("MT640"))
        return {{839, 840, 841}, {839, 842, 841}};
    if (oneOf(plcType, {"KR480x1", "KR480x2"}))
        return {{872, 873, 307}, {874, 875}};
    if (plcType == QLatin1String("KR310"))
        return {{888, 889, 307}, {890, 891}};
    // Every other model gets these generic text numbers.
    return {{305, 306, 307}, {308, 309}};
}

bool readFirmwareVersion(const QString& path, int16_t& version, QString& why)
{
    QByteArray head;
    try {
        // Only the head is read, so a large file is never loaded whole.
        head = vb::readFileHead(path, kVersionFileHead);
    } catch (const vb::Error& e) {
        why = e.description().isEmpty() ? QStringLiteral("error %1").arg(e.number()) : e.description();
        return false;
    }
    // The first item of the file: up to a comma or the end of its line, blanks around it ignored.
    QString first = QString::fromLatin1(head);
    // Worked: " 12 ,x" gives "12"; "abc" fails toInt; "40000" parses but is out of int16_t range
    // and is refused rather than wrapped.
    const qsizetype end = first.indexOf(QRegularExpression(QStringLiteral("[,\r\n]")));
    first = first.left(end < 0 ? first.size() : end).trimmed();
    bool ok = false;
    const int value = first.toInt(&ok);
    if (!ok || value < -32768 || value > 32767) {
        why = QStringLiteral("no version number");
        return false;
    }
    version = int16_t(value);
    return true;
}

bool copyBootImage(const QString& bootBin, const QString& prgBin, QString& why)
{
    try {
        const QByteArray image = vb::readWholeFile(bootBin);
        // An empty Boot.bin is refused before anything is written, so Prg.bin is never emptied.
        if (image.isEmpty()) {
            why = QStringLiteral("empty");
            return false;
        }
        vb::writeFileAtomically(prgBin, image);
    } catch (const vb::Error& e) {
        why = e.description().isEmpty() ? QStringLiteral("error %1").arg(e.number()) : e.description();
        return false;
    }
    return true;
}

} // namespace plclink
