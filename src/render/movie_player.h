#pragma once
// The importer's movies as the Scene plays them: a small header (<NAME>.fmv), the pictures as raw
// 32-bit frames (<NAME>.bgra) and, when the movie has sound, its track (<NAME>.pcm, played by the
// audio engine). The player keeps the movie's clock, reads one frame whenever the frame to show
// changes, and draws it letterboxed into a 4:3 box on a black screen.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <vector>

#include "render/canvas.h"

namespace morvath {

// The 32-byte header: magic, then six u32 values, each with its accepted range.
struct MovieFile {
    static constexpr std::size_t kSize = 32;
    static constexpr std::array<char, 8> kMagic{'Q', 'X', 'F', 'M', 'V', '0', '0', '2'};
    static constexpr std::size_t kWidth = 8;
    static constexpr std::size_t kHeight = 12;
    static constexpr std::size_t kRate = 16;        // time units per second
    static constexpr std::size_t kScale = 20;       // time units per frame
    static constexpr std::size_t kFrameCount = 24;
    static constexpr std::size_t kSectors = 28;     // of the disc stream, 150 to the second

    static constexpr std::uint32_t kMaxWidth = 640;
    static constexpr std::uint32_t kMaxHeight = 480;
    static constexpr std::uint32_t kMaxRate = 120000;
    static constexpr std::uint32_t kMaxScale = 10000;
    static constexpr std::uint32_t kMaxFrameCount = 100000;
    static constexpr std::uint32_t kMaxSectors = 270000;
    static constexpr double kSectorsPerSecond = 150.0;

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t rate = 0;
    std::uint32_t scale = 0;
    std::uint32_t frameCount = 0;
    std::uint32_t sectors = 0;

    // The header's values when the magic matches and every value is in range (each at least 1);
    // nothing otherwise, also for fewer than 32 bytes.
    static std::optional<MovieFile> parse(std::span<const std::uint8_t> bytes);
    // The exact size of the frames file: width x height x frame count x 4.
    std::uint64_t framesFileSize() const;
};

// Where a movie lands in a window area: inside the largest centred 4:3 box, as large as its own
// aspect allows, centred in the box.
struct MoviePlacement {
    Rect box;
    Rect picture;
};
MoviePlacement placeMovie(int areaWidth, int areaHeight, std::uint32_t movieWidth, std::uint32_t movieHeight);

class MoviePlayer {
public:
    // Loads the movie of a header file and starts its clock at 0. False, with nothing loaded,
    // when the header is missing, wrong or out of range, or its frames file (the header's path
    // with the extension .bgra) has not exactly the size the header implies or cannot be opened.
    // Never throws for a bad file.
    bool open(const std::filesystem::path& headerPath);
    // Moves the clock on by `seconds` (a negative step counts as 0) while `running` (the window
    // is in front); ends the movie once the clock reaches the later of the picture's end and the
    // disc stream's.
    void advance(double seconds, bool running);
    // Paints (0, 0, width, height) black and, while playing, the frame of the clock's time in
    // its place; a frame that cannot be read ends the movie.
    void draw(Canvas& canvas, int width, int height);
    void close();

    // The frame the clock points at: rate x time / scale frames in, at most the last.
    std::uint32_t frameIndexAt(double seconds) const;
    // The later of the picture's end and the disc stream's, in seconds.
    double endTime() const;

    std::ifstream frames;
    std::vector<std::uint32_t> frame;  // the shown frame, 0xAARRGGBB (blue, green, red, alpha bytes)
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t rate = 0;
    std::uint32_t scale = 0;
    std::uint32_t frameCount = 0;
    std::int32_t shownFrame = -1;  // -1: none read yet
    std::uint32_t sectors = 0;
    double time = 0.0;
    bool playing = false;
};

}  // namespace morvath
