/*
 * Passes what the device reports on to files and to the session log. Log text goes through
 * appendTo, which opens the file afresh for each call and does nothing while the path is empty, so
 * reports made before logPath is set still reach sessionError if they are fatal. Screenshots take
 * their own path: check the sizes, repack the rows tightly, encode, write.
 */
#include "render/gpu/gpu_callbacks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/diagnostics/session_log.h"
#include "platform/system/append_file.h"
#include "render/bmp_file.h"

namespace morvath {
namespace {

void appendTo(const std::filesystem::path& path, std::string_view text) {
    if (path.empty()) return;
    plat::AppendFile file(path);
    if (file.isOpen()) file.append(text);  // a log that cannot be opened loses the line
}

}  // namespace

Callbacks::Callbacks() : sessionError([](std::string_view text) { plat::logSessionError(text); }) {}

void Callbacks::fatal(gpu::Fatal code, std::string_view text) {
    const std::string line = "GPU fatal: " + std::string(text);
    appendTo(logPath, line + "\n");
    // Without this test an empty logPath would give a bare file name and put the file in the
    // working directory.
    if (!logPath.empty()) appendTo(logPath.parent_path() / "runtime-errors.log", line + "\n");
    if (sessionError) sessionError(line);
    if (code != gpu::Fatal::DebugCheck) std::abort();
}

void Callbacks::traceVargs(const char* format, std::va_list args) {
    char buffer[4096];
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (length < 0) return;
    // vsnprintf returns the length the whole text needs, not what it stored: for 5000 characters
    // it returns 5000 while the buffer holds 4095 and a terminator.
    appendTo(logPath, std::string_view(buffer, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof buffer - 1)));
}

void Callbacks::screenShot(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
                           std::uint32_t pitch, std::span<const std::uint8_t> data, bool yflip) {
    const std::size_t rowBytes = std::size_t{width} * 4;
    // The product is taken in 64 bits so it cannot wrap, and the int limits are tested before the
    // casts that depend on them.
    if (std::uint64_t{pitch} * height > data.size() || pitch < rowBytes || width > 0x7FFFFFFF || height > 0x7FFFFFFF ||
        !fitsTopDownBmp(static_cast<int>(width), static_cast<int>(height)))
        return;
    std::vector<std::uint32_t> pixels(std::size_t{width} * height);
    for (std::uint32_t row = 0; row < height; ++row) {
        // With yflip and a height of 3, output rows 0, 1, 2 read source rows 2, 1, 0.
        const std::uint32_t source = yflip ? height - 1 - row : row;
        std::memcpy(pixels.data() + std::size_t{width} * row, data.data() + std::size_t{pitch} * source, rowBytes);
    }
    const auto w = static_cast<int>(width);
    const std::vector<std::uint8_t> bytes = encodeTopDownBmp(ImageView{pixels.data(), w, static_cast<int>(height), w});
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return;
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace morvath
