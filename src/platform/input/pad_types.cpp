/*
 * Translates pad families between numbers, names and SDL2 values by searching the shared kPadTypes
 * table, and takes mapping texts apart, using the name lookup for their type field.
 */
#include "platform/input/pad_types.h"

namespace morvath::plat {

std::optional<std::string_view> padTypeName(int number) {
    if (number < 0) return std::nullopt;
    for (const PadTypeRow& row : kPadTypes) {
        if (row.number == number) return row.name;
    }
    return std::nullopt;
}

PadType padTypeNamed(std::string_view name) {
    for (const PadTypeRow& row : kPadTypes) {
        // Rows with a negative number are skipped, so a name matches only if padTypeName() could
        // also return it.
        if (row.number >= 0 && row.name == name) return row.type;
    }
    return PadType::Unknown;
}

PadType padTypeOfSdl2(int sdl2) {
    for (const PadTypeRow& row : kPadTypes) {
        if (row.sdl2 >= 0 && row.sdl2 == sdl2) return row.type;
    }
    return PadType::Other;
}

// Splits "g,Pad,type:x,a:b0" into guid "g", the type named x, and "g,Pad,a:b0". An unrecognised
// type name still sets the type, to Unknown; with several type fields the last wins.
MappingParts splitMapping(std::string_view mapping) {
    MappingParts parts;
    constexpr std::string_view kTypeField = "type:";
    std::size_t start = 0;
    bool first = true;
    while (start < mapping.size()) {
        std::size_t end = mapping.find(',', start);
        const bool last = end == std::string_view::npos;
        if (last) end = mapping.size();
        const std::string_view field = mapping.substr(start, end - start);
        if (first) parts.guid = field;
        if (!first && field.starts_with(kTypeField)) {
            parts.type = padTypeNamed(field.substr(kTypeField.size()));
        } else {
            parts.withoutType.append(field);
            if (!last) parts.withoutType.push_back(',');
        }
        first = false;
        // After the last field this passes the end of the text, which stops the loop.
        start = end + 1;
    }
    return parts;
}

std::optional<int> sdl2Button(int code) {
    // The range is tested before the table is indexed; a negative entry means no SDL2 button.
    if (code < 0 || code >= kGamepadButtonCodes || kSdl2ButtonOf[code] < 0) return std::nullopt;
    return kSdl2ButtonOf[code];
}

}  // namespace morvath::plat
