#pragma once
// The running program: its own path, the installation root derived from it, and its command line.

#include <filesystem>
#include <span>
#include <string>

namespace morvath::plat {

// The program file's absolute path (/proc/self/exe); empty when the system cannot tell.
std::filesystem::path executablePath();

// The installation root: the program's path with its last four components removed (the program
// lives in <root>/decompilation/cpp/build/). A shorter path gives its filesystem root.
std::filesystem::path rootFolderOf(const std::filesystem::path& programPath);

// The command line as one text: the arguments, program path first, joined by single blanks.
// Checks that look for a text anywhere in the command line search this.
std::string wholeCommandLine(std::span<const char* const> argv);

}  // namespace morvath::plat
