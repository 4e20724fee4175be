#pragma once
// The GPU device's reports: a renderer log next to the other reports (gpu-backend.log), fatal
// errors made visible in the session log, and screenshots written as 32-bit top-down BMP files.

#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/gpu/device.h"

namespace morvath {

class Callbacks final : public gpu::DeviceCallbacks {
public:
    // Empty until the renderer starts: <root>/decompilation/reports/gpu-backend.log.
    std::filesystem::path logPath;
    // The session log's error line (the run's log; tests record instead).
    std::function<void(std::string_view)> sessionError;

    Callbacks();

    // "GPU fatal: <text>" to the renderer log, to runtime-errors.log beside it and to the
    // session log; then ends the process unless the code is a debug check.
    void fatal(gpu::Fatal code, std::string_view text) override;
    // Appends the formatted text, cut to 4095 characters, to the renderer log as it stands.
    void traceVargs(const char* format, std::va_list args) override;
    // Writes the picture as a BMP whose rows are stored top first; a file that cannot be made
    // is skipped.
    void screenShot(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
                    std::uint32_t pitch, std::span<const std::uint8_t> data, bool yflip) override;
};

}  // namespace morvath
