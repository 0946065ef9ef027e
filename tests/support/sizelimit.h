#pragma once
// A disk that runs out of space, for tests that run unprivileged: body runs in a child process
// whose files cannot grow past limitBytes, so every write beyond fails as on a full disk.
#include <QByteArray>
#include <functional>
#include <optional>

namespace testsupport {

// What body returned, as the child reported it; nullopt when the child did not end normally
// (it crashed, or body let an exception out).
std::optional<QByteArray> runUnderFileSizeLimit(qint64 limitBytes, const std::function<QByteArray()>& body);

} // namespace testsupport
