#pragma once
// The maker's addresses that the toolbar and the help menu open, in one place. Neutral
// placeholders (reserved example addresses) until the project has its own.

namespace mainwin {

inline constexpr char kMakerWebPage[] = "https://www.example.com/";
inline constexpr char kMakerSupportMail[] = "support@example.com";
inline constexpr char kMakerTelephone[] = "+00 000 0000000";
// The installer of the newest version on the maker's download server.
inline constexpr char kInstallerAddress[] = "https://www.example.com/download/Ladrix40-setup";

} // namespace mainwin
