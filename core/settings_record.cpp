#include "core/settings_record.h"

#include "platform/shell/paths.h"
#include "platform/vb/numeric.h"
#include "platform/vb/record.h"

#include <QFile>

namespace core {

QString SettingsFilePath()
{
    return shell::joinPath(app().AppPath, QStringLiteral("fileinc\\Ladrix.ini"));
}

QByteArray encodeSettingsRecord(const Settings& s)
{
    vb::RecordWriter w(SettingsRecordLength);
    // Port 0 marks a record without settings: a run in which no port was chosen still stores
    // its settings, under port 1.
    w.i16(s.ComPortNumber == 0 ? int16_t(1) : s.ComPortNumber)
        .fixedText(s.PlcType, SettingsTextLength)
        .i16(s.LanguageIndex)
        .i16(0) // reserved
        .i32(s.SheetBackColor)
        .i32(s.DescriptionColor)
        .i32(s.BookmarkColor)
        .i32(s.FunctionColor)
        .i32(s.AreaTitleColor)
        .fixedText(s.CellFontName, SettingsTextLength)
        .i16(s.CellFontSize)
        .i16(vb::Flag(s.CellFontBold))
        .i16(vb::Flag(s.CellFontItalic))
        .i16(vb::Flag(s.CellFontStrike))
        .i16(vb::Flag(s.CellFontUnderline))
        .i16(vb::Flag(s.HighlightActiveLines))
        .i16(vb::Flag(s.KeepNcSymbol))
        .i16(s.AutoSaveSeconds)
        .i32(s.LogPosition)
        .fixedText(s.LastProjectPath, SettingsTextLength)
        .i16(vb::Flag(s.InternalUseFlag))
        .i16(vb::Flag(s.ShowEditorNotice))
        .i16(vb::Flag(s.MultiPlcMode))
        .i16(s.PlcReplyDelayMs)
        .i16(s.PcRetryDelayMs);
    Q_ASSERT(w.size() == SettingsRecordLength);
    return w.data();
}

bool decodeSettingsRecord(const QByteArray& record, Settings& out)
{
    if (record.size() < SettingsRecordLength)
        return false;
    vb::RecordReader r(record.left(SettingsRecordLength), QStringLiteral("Ladrix.ini"));
    Settings s = out;
    s.ComPortNumber = r.i16();
    if (s.ComPortNumber == 0)
        return false;
    s.PlcType = r.fixedText(SettingsTextLength).trimmed();
    s.LanguageIndex = r.i16();
    // The texts, templates and databases exist for the four languages only; another index
    // would stop the start, so it reads as Italian, the language of a record without settings.
    if (s.LanguageIndex < 0 || s.LanguageIndex > 3)
        s.LanguageIndex = 0;
    r.skip(2); // reserved
    s.SheetBackColor = r.i32();
    s.DescriptionColor = r.i32();
    s.BookmarkColor = r.i32();
    s.FunctionColor = r.i32();
    s.AreaTitleColor = r.i32();
    s.CellFontName = r.fixedText(SettingsTextLength); // padding kept
    s.CellFontSize = r.i16();
    s.CellFontBold = r.i16() != 0;
    s.CellFontItalic = r.i16() != 0;
    s.CellFontStrike = r.i16() != 0;
    s.CellFontUnderline = r.i16() != 0;
    s.HighlightActiveLines = r.i16() != 0;
    s.KeepNcSymbol = r.i16() != 0;
    s.AutoSaveSeconds = r.i16();
    s.LogPosition = r.i32();
    if (s.LogPosition == 0)
        s.LogPosition = 1;
    s.LastProjectPath = r.fixedText(SettingsTextLength); // padding kept
    s.InternalUseFlag = r.i16() != 0;
    s.ShowEditorNotice = r.i16() != 0;
    s.MultiPlcMode = r.i16() != 0;
    s.PlcReplyDelayMs = r.i16();
    s.PcRetryDelayMs = r.i16();
    out = s;
    return true;
}

void SaveSettings()
{
    vb::patchFileAtomically(SettingsFilePath(), 0, encodeSettingsRecord(settings()));
}

} // namespace core

namespace A_Main {

void LoadSettings()
{
    QFile f(core::SettingsFilePath());
    if (!f.open(QIODevice::ReadOnly))
        return; // no settings stored: the start values stay
    const QByteArray record = f.read(core::SettingsRecordLength);
    core::decodeSettingsRecord(record, core::settings());
}

} // namespace A_Main
