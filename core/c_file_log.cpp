#include "core/c_file.h"

#include "core/state.h"
#include "platform/shell/paths.h"
#include "platform/shell/windows.h"
#include "platform/vb/cp1252.h"
#include "platform/vb/err.h"
#include "platform/vb/record.h"
#include "platform/vb/runtime.h"

#include <QFileInfo>
#include <QLocale>

namespace C_File {

QString LogFilePath()
{
    return shell::joinPath(shell::exeDir(), QStringLiteral("LogErr.txt"));
}

QString LogTimestamp(const QDateTime& when)
{
    return QLocale::system().toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + when.time().toString(QStringLiteral("HH:mm:ss"));
}

namespace {
// Writes one quoted line at the ring position and advances it; errors reach the caller.
void writeLogLine(const QString& body)
{
    int32_t& position = core::settings().LogPosition;
    int32_t pos = position;
    if (pos > LogRingBytes || pos < 1) // below 1: no position stored yet
        pos = 1;

    const QString path = LogFilePath();
    const qint64 size = QFileInfo(path).size();
    // A position beyond the file (the log was removed) continues at its end, not after a gap.
    const qint64 offset = std::min<qint64>(pos - 1, QFileInfo::exists(path) ? size : 0);

    const QByteArray line = '"' + vb::toCp1252(LogTimestamp(vb::Now()) + QStringLiteral("  ") + body) + "\"\r\n";
    vb::patchFileAtomically(path, offset, line);
    position = static_cast<int32_t>(offset + 1 + line.size());
}

QString errorLine(const QString& text, int number, const QString& source, const QString& description)
{
    return text + QStringLiteral(" ERRORE ") + QString::number(number) + QStringLiteral(" generato da ") + source
           + QLatin1Char(' ') + description;
}

} // namespace

void LogLine(const QString& text)
{
    try {
        writeLogLine(text);
    } catch (const std::exception& e) {
        // The log never stops the program; its own failure goes to standard error.
        qWarning("LogErr.txt cannot take a line: %s", e.what());
    }
}

void LogError(const QString& text)
{
    const vb::ErrObject& err = vb::Err();
    if (err.Number != 0)
        writeLogLine(errorLine(text, err.Number, err.Source, err.Description));
    else
        writeLogLine(text);
}

void LogFailure(const QString& text, const vb::Error& e)
{
    LogLine(errorLine(text, e.number(), e.source(), e.description()));
}

int32_t FindWindowByTitle(const QString& prefix)
{
    return shell::windowList().findByTitlePrefix(prefix);
}

} // namespace C_File
