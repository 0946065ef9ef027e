/*
 * Answers model-dependent questions by exact, case-sensitive comparison with fixed model folder
 * names. The speed index and test-program tables are searched in order, and an unlisted model gets
 * 0 or None. coilPositionOf turns a protocol row's text into a 16-bit position.
 * portProtocolEnablesCoil matches positions against the serial ports held in the shared model
 * state.
 */
#include "core/model_rules.h"

#include "core/model_state.h"
#include "platform/vb/numeric.h"

namespace core {

bool isPanelModel(const QString& plcType)
{
    return plcType == QLatin1String("MT560") || plcType == QLatin1String("MT640");
}

bool usesFastLink(const QString& plcType)
{
    return isPanelModel(plcType) || plcType == QLatin1String("KR310");
}

QString serialSettingsOf(const QString& plcType)
{
    // Example: KR310 is a fast-link model and gets "57600,n,8,1"; any unlisted name gets 19200.
    return usesFastLink(plcType) ? QStringLiteral("57600,n,8,1") : QStringLiteral("19200,n,8,1");
}

uint8_t lxbinSpeedIndexOf(const QString& plcType)
{
    static const struct {
        const char* model;
        uint8_t index;
    } indexes[] = {
        {"KR470A", 11}, {"KR470Ax1", 11}, {"KR470AUC", 11}, {"RCQ900", 11}, {"QKR303", 11}, {"JB700", 11},
        {"KR480x1", 11}, {"KR480x2", 11}, {"KR310", 11},   {"MT640", 8},   {"MT560", 8},
    };
    for (const auto& m : indexes)
        if (plcType == QLatin1String(m.model))
            return m.index;
    // Any model not in the table, including an empty name, gets index 0.
    return 0;
}

TestProgram testProgramOf(const QString& plcType)
{
    static const struct {
        const char* model;
        const char* file;
    } installed[] = {
        {"KR310", "testkr310"},    {"KR470A", "testkr470"}, {"KR470Ax1", "testkr470"}, {"KR470AUC", "testkr470"},
        {"KR480x1", "testkr480"},  {"KR480x2", "testkr480"}, {"RCQ900", "testrcq900"}, {"QKR303", "testqkr303"},
        {"MT560", "testmt560"},
    };
    for (const auto& m : installed)
        if (plcType == QLatin1String(m.model))
            return {TestProgramAction::InstalledProgram, QString::fromLatin1(m.file)};
    // ZELTON and JB700 are tested only after the installed-program table finds no entry.
    if (plcType == QLatin1String("ZELTON"))
        return {TestProgramAction::ZeltonProgram, QString()};
    if (plcType == QLatin1String("JB700"))
        return {TestProgramAction::SwitchDataTable, QString()};
    return {};
}

int16_t coilPositionOf(const QString& field)
{
    if (field.trimmed().isEmpty())
        return 0;
    const double v = vb::Val(field);
    // The half-unit margins keep CInt's rounded result inside int16: 32767.4 gives 32767, while
    // 32767.6 gives 0.
    if (v < -32768.5 || v > 32767.5)
        return 0;
    return vb::CInt(v);
}

bool portProtocolEnablesCoil(int position)
{
    const ModelState& m = model();
    // A port with an empty protocol is skipped, so the stale coil position it keeps enables
    // nothing.
    for (size_t n = 0; n < m.ProtocolSer.size(); ++n)
        if (!m.ProtocolSer[n].isEmpty() && m.EnabledCoilSer[n] == position)
            return true;
    return false;
}

} // namespace core
