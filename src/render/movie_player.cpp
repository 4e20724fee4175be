/*
 * Plays a movie stored as a small header file with a file of raw frames beside it. open checks
 * both files before it takes over any movie values, advance moves the clock, and draw turns the
 * clock into a frame index, reads that frame if it is not the one already held, and scales it into
 * the area. The playing flag ties them together: the end of the movie, a failed read or close
 * clears it, after which advance does nothing and draw paints only black.
 */
#include "render/movie_player.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "core/little_endian.h"

namespace morvath {

std::optional<MovieFile> MovieFile::parse(std::span<const std::uint8_t> bytes) {
    // The length is tested first, so that the magic comparison cannot run past a short input.
    if (bytes.size() < kSize || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) return std::nullopt;
    const auto field = [&](std::size_t at) { return le::u32(bytes.data() + at); };
    MovieFile file;
    file.width = field(kWidth);
    file.height = field(kHeight);
    file.rate = field(kRate);
    file.scale = field(kScale);
    file.frameCount = field(kFrameCount);
    file.sectors = field(kSectors);
    const auto within = [](std::uint32_t v, std::uint32_t max) { return v >= 1 && v <= max; };
    // Zero is refused for each field, as rate and scale serve as divisors later; the upper limits
    // bound the frame buffer and the file size computed from them.
    if (!within(file.width, kMaxWidth) || !within(file.height, kMaxHeight) || !within(file.rate, kMaxRate) ||
        !within(file.scale, kMaxScale) || !within(file.frameCount, kMaxFrameCount) || !within(file.sectors, kMaxSectors))
        return std::nullopt;
    return file;
}

// Widened before multiplying: 640 x 480 with 3600 frames is 4,423,680,000 bytes, more than 32 bits
// hold.
std::uint64_t MovieFile::framesFileSize() const { return std::uint64_t{width} * height * frameCount * 4; }

MoviePlacement placeMovie(int areaWidth, int areaHeight, std::uint32_t movieWidth, std::uint32_t movieHeight) {
    const std::int64_t w = areaWidth;
    const std::int64_t h = areaHeight;
    std::int64_t boxWidth = w;
    std::int64_t boxHeight = w * 3 / 4;
    // For 1920 x 1080, 5760 exceeds 4320, so the box becomes 1440 x 1080, starting at x 240.
    if (w * 3 > h * 4) {  // wider than 4:3
        boxHeight = h;
        boxWidth = h * 4 / 3;
    }
    const std::int64_t boxX = (w - boxWidth) / 2;
    const std::int64_t boxY = (h - boxHeight) / 2;
    boxWidth = std::max<std::int64_t>(boxWidth, 1);
    boxHeight = std::max<std::int64_t>(boxHeight, 1);

    // Fit to the box's height when the movie is narrower than the box, else to its width.
    std::int64_t drawWidth = boxWidth;
    // A 320 x 160 movie in a 1440 x 1080 box gets height 720 and is centred with 180 rows above
    // it.
    std::int64_t drawHeight = boxWidth * movieHeight / std::max<std::uint32_t>(movieWidth, 1);
    if (boxHeight * movieWidth < boxWidth * movieHeight) {
        drawHeight = boxHeight;
        drawWidth = boxHeight * movieWidth / std::max<std::uint32_t>(movieHeight, 1);
    }
    const std::int64_t offsetX = (boxWidth - drawWidth) / 2;
    const std::int64_t offsetY = (boxHeight - drawHeight) / 2;
    drawWidth = std::max<std::int64_t>(drawWidth, 1);
    drawHeight = std::max<std::int64_t>(drawHeight, 1);

    const auto i = [](std::int64_t v) { return static_cast<int>(v); };
    return {Rect::ofSize(i(boxX), i(boxY), i(boxWidth), i(boxHeight)),
            Rect::ofSize(i(boxX + offsetX), i(boxY + offsetY), i(drawWidth), i(drawHeight))};
}

bool MoviePlayer::open(const std::filesystem::path& headerPath) {
    // Closing first means that a failed open leaves nothing playing, not even the previous movie.
    close();
    std::array<std::uint8_t, MovieFile::kSize> header{};
    {
        std::ifstream in(headerPath, std::ios::binary);
        if (!in) return false;
        in.read(reinterpret_cast<char*>(header.data()), header.size());
        if (in.gcount() != static_cast<std::streamsize>(header.size())) return false;
    }
    const auto movie = MovieFile::parse(header);
    if (!movie) return false;

    auto framesPath = headerPath;
    framesPath.replace_extension(".bgra");
    std::error_code error;
    const auto size = std::filesystem::file_size(framesPath, error);
    // Requiring the exact size ensures that each index up to frameCount - 1 has a whole frame in
    // the file.
    if (error || size != movie->framesFileSize()) return false;
    frames.open(framesPath, std::ios::binary);
    if (!frames) {
        close();
        return false;
    }

    width = movie->width;
    height = movie->height;
    rate = movie->rate;
    scale = movie->scale;
    frameCount = movie->frameCount;
    sectors = movie->sectors;
    frame.assign(std::size_t{width} * height, 0);
    time = 0.0;
    // -1 equals no frame index, so the first draw has to read its frame.
    shownFrame = -1;
    playing = true;
    return true;
}

// The longer of the two durations counts. At rate 15, scale 1 and 150 frames the picture lasts 10
// seconds; if the sectors last longer, frameIndexAt holds the last frame until then.
double MoviePlayer::endTime() const {
    const double stream = sectors / MovieFile::kSectorsPerSecond;
    const double picture = rate == 0 ? 0.0 : static_cast<double>(scale) * frameCount / rate;
    return std::max(stream, picture);
}

void MoviePlayer::advance(double seconds, bool running) {
    if (!running || !playing) return;
    // Negative steps count as 0, so they cannot turn the clock back.
    time += std::max(seconds, 0.0);
    if (time >= endTime()) playing = false;
}

std::uint32_t MoviePlayer::frameIndexAt(double seconds) const {
    // Also keeps frameCount - 1 below from wrapping. At rate 30 and scale 2, 1.5 seconds is
    // position 22.5, hence frame 22.
    if (frameCount == 0 || scale == 0) return 0;
    // The integer part of the frame position; a negative one (and not-a-number) wraps past the
    // last frame as an unsigned count would, so it shows the last frame, as does anything beyond.
    const double index = std::trunc(static_cast<double>(rate) * seconds / scale);
    const std::uint32_t last = frameCount - 1;
    if (!(index >= 0.0 && index < last)) return last;
    return static_cast<std::uint32_t>(index);
}

void MoviePlayer::draw(Canvas& canvas, int areaWidth, int areaHeight) {
    canvas.fillRect({0, 0, areaWidth, areaHeight}, Rgb{0, 0, 0});
    if (!playing) return;

    const std::uint32_t index = frameIndexAt(time);
    // Compared as signed 64-bit values, so that -1 is not converted into a large unsigned index.
    if (static_cast<std::int64_t>(index) != shownFrame) {
        const std::uint64_t frameBytes = std::uint64_t{width} * height * 4;
        frames.seekg(static_cast<std::streamoff>(index * frameBytes));
        // The file's B, G, R, A bytes are the little-endian 0xAARRGGBB words the canvas holds.
        frames.read(reinterpret_cast<char*>(frame.data()), static_cast<std::streamsize>(frameBytes));
        // The buffer may be partly overwritten by now, so playback stops and the area stays black.
        if (!frames || frames.gcount() != static_cast<std::streamsize>(frameBytes)) {
            playing = false;
            return;
        }
        shownFrame = static_cast<std::int32_t>(index);
    }

    const MoviePlacement placement = placeMovie(areaWidth, areaHeight, width, height);
    canvas.stretchNearest(ImageView::of(frame, static_cast<int>(width), static_cast<int>(height)), placement.picture);
}

void MoviePlayer::close() {
    frames.close();
    // Must follow close, which sets the fail bit when no file was open; the stream is then ready
    // for the next open.
    frames.clear();
    frame.clear();
    frame.shrink_to_fit();
    playing = false;
}

}  // namespace morvath
