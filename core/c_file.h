#pragma once
// The error log LogErr.txt, a ring of quoted lines in the executable's own folder, and the
// search of a top-level window by the start of its title.
#include <QDateTime>
#include <QString>
#include <cstdint>

namespace vb {
class Error;
}

namespace C_File {

// The log restarts at byte 1 once the write position has passed this.
constexpr int32_t LogRingBytes = 30000;

QString LogFilePath();

// Date and time as log lines carry them (short date, long time).
QString LogTimestamp(const QDateTime& when);

// Writes one line at LogPosition; never fails (a line that cannot be written is lost and
// LogPosition stays).
void LogLine(const QString& text);

// Like LogLine, followed by the pending error (vb::Err()) when there is one; its own failures
// reach the caller.
void LogError(const QString& text);
// A step the procedure goes on without: text and the error as LogError writes them, never
// failing (as LogLine).
void LogFailure(const QString& text, const vb::Error& e);

// The first window from the foreground down whose title begins with prefix, ignoring case;
// 0 when none does.
int32_t FindWindowByTitle(const QString& prefix);

} // namespace C_File
