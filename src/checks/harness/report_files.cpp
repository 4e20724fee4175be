/*
 * Builds JSON text by hand and writes it to files, turning stream failures into exceptions. Only
 * keys are escaped here; values go in as they stand, so a text value must have passed through
 * jsonString first.
 */
#include "checks/harness/report_files.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace morvath::checks {
namespace {

[[noreturn]] void cannotWrite(const std::filesystem::path& path) {
    throw std::runtime_error("Cannot write " + path.string());
}

}  // namespace

std::string compactReport(const std::vector<ReportMember>& members) {
    std::string text = "{";
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i > 0) text += ',';
        text += jsonString(members[i].key) + ':' + members[i].value;
    }
    return text + '}';
}

// Separators go before every member but the first, so no comma trails. An empty list gives an
// opening brace, an empty line and a closing brace.
std::string indentedReport(const std::vector<ReportMember>& members, std::string_view colon) {
    std::string text = "{\n";
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i > 0) text += ",\n";
        text += "  " + jsonString(members[i].key);
        text += colon;
        text += members[i].value;
    }
    return text + "\n}\n";
}

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters; the cast lets them through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + '"';
}

// For example, 16.666667 becomes 16.6667 and 1234567 becomes 1.23457e+06.
std::string decimal(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

void writeReport(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) cannotWrite(path);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, so a full disk may only show here; hence the second test.
    out.close();
    if (!out) cannotWrite(path);
}

AuditLog::AuditLog(const std::filesystem::path& path) : path_(path), out_(path, std::ios::binary | std::ios::trunc) {
    if (!out_) cannotWrite(path_);
}

void AuditLog::line(std::string_view text) {
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    out_.put('\n');
    // Without the flush, lines still in the buffer could be lost if the process died.
    out_.flush();
    if (!out_) cannotWrite(path_);
}

}  // namespace morvath::checks
