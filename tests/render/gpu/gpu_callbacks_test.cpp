// The device's reports: renderer log, fatal errors, traces and BMP screenshots.
#include "render/gpu/gpu_callbacks.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/temp_root.h"

namespace morvath {
namespace {

std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

struct LoggingCallbacks {
    fixtures::TempRoot root;
    Callbacks callbacks;
    std::vector<std::string> sessionErrors;

    LoggingCallbacks() {
        std::filesystem::create_directories(root.path() / "decompilation/reports");
        callbacks.logPath = root.path() / "decompilation/reports/gpu-backend.log";
        callbacks.sessionError = [this](std::string_view text) { sessionErrors.emplace_back(text); };
    }
    std::string log() const { return fileText(callbacks.logPath); }
    std::string runtimeErrors() const { return fileText(root.path() / "decompilation/reports/runtime-errors.log"); }

    void trace(const char* format, ...) {
        std::va_list args;
        va_start(args, format);
        callbacks.traceVargs(format, args);
        va_end(args);
    }
};

TEST(GpuCallbacks, ADebugCheckIsLoggedThreeWaysAndTheGameGoesOn) {
    LoggingCallbacks rig;
    rig.callbacks.fatal(gpu::Fatal::DebugCheck, "OpenGL error 0x0502 in a frame");
    rig.callbacks.fatal(gpu::Fatal::DebugCheck, "again");
    EXPECT_EQ(rig.log(), "GPU fatal: OpenGL error 0x0502 in a frame\nGPU fatal: again\n");
    EXPECT_EQ(rig.runtimeErrors(), "GPU fatal: OpenGL error 0x0502 in a frame\nGPU fatal: again\n");
    EXPECT_EQ(rig.sessionErrors, (std::vector<std::string>{"GPU fatal: OpenGL error 0x0502 in a frame", "GPU fatal: again"}));
}

TEST(GpuCallbacksDeathTest, AnyOtherFatalErrorEndsTheProcessAfterLoggingIt) {
    LoggingCallbacks rig;
    rig.callbacks.sessionError = {};
    EXPECT_DEATH(rig.callbacks.fatal(gpu::Fatal::DeviceLost, "device lost"), "");
    EXPECT_EQ(rig.log(), "GPU fatal: device lost\n");
    EXPECT_EQ(rig.runtimeErrors(), "GPU fatal: device lost\n");
}

TEST(GpuCallbacks, TracesAreAppendedAsTheyStandAndCutAt4095Characters) {
    LoggingCallbacks rig;
    rig.trace("OpenGL: %s, version %d", "llvmpipe", 4);
    rig.trace("|");
    EXPECT_EQ(rig.log(), "OpenGL: llvmpipe, version 4|");
    const std::string longText(5000, 'x');
    rig.trace("%s", longText.c_str());
    EXPECT_EQ(rig.log().size(), 28u + 4095u);
}

TEST(GpuCallbacks, LogsThatCannotBeOpenedLoseTheirLinesQuietly) {
    Callbacks callbacks;
    std::vector<std::string> errors;
    callbacks.sessionError = [&](std::string_view text) { errors.emplace_back(text); };
    callbacks.logPath = "/nonexistent-folder/gpu-backend.log";
    callbacks.fatal(gpu::Fatal::DebugCheck, "still reported");
    EXPECT_EQ(errors, std::vector<std::string>{"GPU fatal: still reported"});
}

TEST(GpuCallbacks, ScreenshotsAreTopDownBmpFiles) {
    fixtures::TempRoot root;
    Callbacks callbacks;
    // Two rows of two pixels, each row padded to 12 bytes.
    const std::vector<std::uint8_t> rows = {1, 2, 3, 4, 5, 6, 7, 8, 0xEE, 0xEE, 0xEE, 0xEE,
                                            9, 10, 11, 12, 13, 14, 15, 16, 0xEE, 0xEE, 0xEE, 0xEE};
    for (const bool yflip : {false, true}) {
        SCOPED_TRACE(yflip ? "last row first" : "first row first");
        const std::filesystem::path path = root.path() / (yflip ? "flipped.bmp" : "plain.bmp");
        callbacks.screenShot(path, 2, 2, 12, rows, yflip);
        const std::string bytes = fileText(path);
        ASSERT_EQ(bytes.size(), 70u);
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        const auto u8 = [&](std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); };
        EXPECT_EQ(u8(2), 70);
        EXPECT_EQ(u8(10), 54);
        EXPECT_EQ(u8(14), 40);
        EXPECT_EQ(u8(18), 2);
        EXPECT_EQ(std::vector<std::uint8_t>({u8(22), u8(23), u8(24), u8(25)}),
                  (std::vector<std::uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}))
            << "a height of -2: rows stored top first";
        EXPECT_EQ(u8(26), 1);
        EXPECT_EQ(u8(28), 32);
        for (std::size_t at = 30; at < 54; ++at) EXPECT_EQ(u8(at), 0) << at;
        EXPECT_EQ(u8(54), yflip ? 9 : 1);
        EXPECT_EQ(u8(69), yflip ? 8 : 16);
    }
    callbacks.screenShot(root.path() / "no-such-folder" / "shot.bmp", 2, 2, 12, rows, false);
    EXPECT_FALSE(std::filesystem::exists(root.path() / "no-such-folder"));
}

}  // namespace
}  // namespace morvath
