#pragma once
// The text of the exception a call throws, for table-driven checks of error messages.

#include <exception>
#include <stdexcept>
#include <string>

namespace morvath::testing {

// "(no error)" when the call returns; the type name stands before non-runtime_error texts.
template <typename Call>
std::string errorOf(Call&& call) {
    try {
        call();
    } catch (const std::runtime_error& e) {
        return e.what();
    } catch (const std::out_of_range&) {
        return "out_of_range";
    } catch (const std::invalid_argument&) {
        return "invalid_argument";
    }
    return "(no error)";
}

}  // namespace morvath::testing
