#pragma once
// The words a check reads after its own option (level lists, stage names, counts). Only the words
// after the first argument that is exactly the option are read, never text found elsewhere on the
// command line.
//
//   std::istringstream words = checkArguments(run.arguments, "--shoot-sweep");
//   std::uint32_t shots = 8;
//   words >> level >> shots;  // a missing word keeps the default; a word that is no number gives 0
//                             // and every later one keeps its default, as stream extraction does

#include <span>
#include <sstream>
#include <string>
#include <string_view>

namespace morvath::checks {

std::istringstream checkArguments(std::span<const std::string> arguments, std::string_view option);

}  // namespace morvath::checks
