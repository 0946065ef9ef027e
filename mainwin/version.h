#pragma once
// The program's own version numbers, shown by the splash window and the main window's caption.
#include <QString>

namespace mainwin {

constexpr int VersionMajor = 4;
constexpr int VersionMinor = 7;
constexpr int VersionRevision = 1;

// Major, ".", minor and revision as plain decimals: "4.71".
inline QString versionText()
{
    return QString::number(VersionMajor) + QLatin1Char('.') + QString::number(VersionMinor)
        + QString::number(VersionRevision);
}

} // namespace mainwin
