// The log ring's position: whatever position the settings record stored and whatever file is
// found, each line lands whole at a place within the ring, after what was there before it, and
// the position moves to just behind it.
#include "fuzz/support/harness.h"
#include "core/c_file.h"
#include "core/state.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Four bytes of stored position, one of line count, one of line length, then the old file
    // (its first byte says whether there is one at all).
    if (size < 7)
        return 0;
    fuzz::freshProgram(fuzz::Fresh::Bare);
    int32_t stored;
    std::memcpy(&stored, data, 4);
    const int lines = data[4] % 8 + 1;
    const int length = data[5];
    const bool hasFile = data[6] & 1;
    const QString path = C_File::LogFilePath();
    if (hasFile)
        fuzz::writeFile(path, fuzz::bytesOf(data + 7, size - 7));
    core::settings().LogPosition = stored;

    for (int i = 0; i < lines; ++i) {
        const QByteArray before = fuzz::readFile(path);
        const int32_t position = core::settings().LogPosition;
        const QString body = QStringLiteral("line %1 ").arg(i) + QString(length, QLatin1Char('x'));
        C_File::LogLine(body);
        const QByteArray after = fuzz::readFile(path);
        const int32_t next = core::settings().LogPosition;
        const QByteArray tail = body.toLatin1() + "\"\r\n";
        fuzz::require(next >= 1 && next - 1 <= C_File::LogRingBytes + after.size(), "the position left the file",
                      QString::number(next));
        fuzz::require(after.size() >= next - 1 && after.mid(next - 1 - tail.size(), tail.size()) == tail,
                      "the line does not end just before the new position", QString::number(next));
        const qsizetype start = after.lastIndexOf('"', next - 1 - tail.size() - 1);
        fuzz::require(start >= 0 && start <= C_File::LogRingBytes, "the line starts outside the ring", QString::number(start));
        fuzz::require(after.left(start) == before.left(start), "the line changed what was before it");
        const bool wrapped = position > C_File::LogRingBytes || position < 1;
        fuzz::require(wrapped ? start == 0 : start <= position - 1, "the line starts after the stored position",
                      QStringLiteral("%1 %2").arg(position).arg(start));
        fuzz::require(after.mid(next - 1) == before.mid(next - 1), "the line changed what was after it");
    }
    return 0;
}
