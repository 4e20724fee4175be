/*
 * Joins the arguments after an option into one stream, which is empty when the option is absent.
 */
#include "checks/harness/check_arguments.h"

#include <algorithm>

namespace morvath::checks {

std::istringstream checkArguments(std::span<const std::string> arguments, std::string_view option) {
    const auto own = std::find(arguments.begin(), arguments.end(), option);
    std::string words;
    if (own != arguments.end()) {
        for (auto word = own + 1; word != arguments.end(); ++word) {
            // An argument that itself contains spaces reads back as several words.
            words += ' ';
            words += *word;
        }
    }
    return std::istringstream(words);
}

}  // namespace morvath::checks
