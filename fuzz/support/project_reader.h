#pragma once
// The project open command run on bytes, as a user who picks the file runs it, and the
// round trip of what it took: saved by our writer and opened again.
#include <QByteArray>
#include <functional>

namespace fuzz {

// Runs command on the bytes written as the file named fileName in the scratch folder, with the
// open dialog answering that file. A refusal must leave the project in memory as it was; a file
// taken must give, saved and opened again, the same project. extraState, when given, is more
// of the project (outside memory) held to the same. True when the file was taken.
bool openAndRoundTrip(const QByteArray& bytes, const QString& fileName, const std::function<void()>& command,
                      const std::function<QByteArray()>& extraState = {});

} // namespace fuzz
