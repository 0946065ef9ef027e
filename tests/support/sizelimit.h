#pragma once
// Writes that run out of room, in a child process: a file-size limit (every write past it fails
// with EFBIG, as on a disk whose file system caps a file's size), or a real full disk (ENOSPC).
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace testsupport {

// What body returned, as the child reported it; nullopt when the child did not end normally
// (it crashed, or body let an exception out).
// body runs with files that cannot grow past limitBytes.
std::optional<QByteArray> runUnderFileSizeLimit(qint64 limitBytes, const std::function<QByteArray()>& body);

// What runOnASmallDisk gives when this machine lets no test mount a disk of its own.
inline constexpr char kNoSmallDisk[] = "no small disk here";

// body runs with a fresh disk of diskBytes mounted on folder (an existing, empty folder), seen
// only by the child: what body leaves on it goes with the child. Unprivileged where the system
// allows user namespaces.
std::optional<QByteArray> runOnASmallDisk(const QString& folder, qint64 diskBytes, const std::function<QByteArray()>& body);

} // namespace testsupport
