#pragma once
// The program's name and version as the logs, reports and window titles show them.

#include <string_view>

namespace morvath::plat {

inline constexpr std::string_view kProgramTitle = "Morvath: Brenvilled";
inline constexpr std::string_view kProgramVersion = "0.9.1-beta";

}  // namespace morvath::plat
