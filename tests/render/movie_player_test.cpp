// Movies: the header's limits, the frames file's exact size, the clock and its end, which frame
// shows when, and where the picture lands.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/movie_writer.h"
#include "fixtures/temp_root.h"
#include "render/movie_player.h"

namespace morvath {
namespace {

using fixtures::MovieHeader;
using fixtures::TempRoot;
using fixtures::writeMovie;

// The largest value the parser accepts in each numeric field, all in one header. Raising or
// zeroing a single field from here leaves the others legal, so a refusal can be put down to that
// field alone.
MovieHeader atLimits() { return {640, 480, 120000, 10000, 100000, 270000}; }

// The smallest legal header has 1 in every number and the largest is atLimits(). Both ends are
// inclusive: 640 passes as a width while 641 and 0 fail.
TEST(MovieHeader, LimitsPassAndOneBeyondAnyFails) {
    EXPECT_TRUE(MovieFile::parse(fixtures::movieHeaderBytes(atLimits())));
    EXPECT_TRUE(MovieFile::parse(fixtures::movieHeaderBytes({1, 1, 1, 1, 1, 1})));
    // Pointers to members let one loop walk the six numbers, and the name tells which field broke
    // when an expectation fails.
    const struct {
        const char* name;
        std::uint32_t MovieHeader::*field;
    } fields[] = {{"width", &MovieHeader::width},         {"height", &MovieHeader::height},
                  {"rate", &MovieHeader::rate},           {"scale", &MovieHeader::scale},
                  {"frame_count", &MovieHeader::frameCount}, {"sectors", &MovieHeader::sectors}};
    for (const auto& f : fields) {
        MovieHeader beyond = atLimits();
        ++(beyond.*f.field);
        EXPECT_FALSE(MovieFile::parse(fixtures::movieHeaderBytes(beyond))) << f.name << " + 1";
        MovieHeader zero = atLimits();
        zero.*f.field = 0;
        EXPECT_FALSE(MovieFile::parse(fixtures::movieHeaderBytes(zero))) << f.name << " = 0";
    }
    MovieHeader magic = atLimits();
    magic.magic = "QXFMV001";
    EXPECT_FALSE(MovieFile::parse(fixtures::movieHeaderBytes(magic)));
    // Dropping the last byte leaves the magic and the earlier fields intact, so the length is the
    // only thing wrong with this header.
    auto shortHeader = fixtures::movieHeaderBytes(atLimits());
    shortHeader.pop_back();
    EXPECT_FALSE(MovieFile::parse(shortHeader));
}

// One byte too many is refused just like one byte too few, so the header's claim about the frames
// must match the file on disk exactly.
TEST(MovieOpen, FramesFileMustHaveExactlyTheHeadersSize) {
    TempRoot root;
    const MovieHeader header{2, 2, 15, 1, 3, 30};
    const struct {
        const char* name;
        int sizeError;
        bool opens;
    } cases[] = {{"exact", 0, true}, {"one_byte_long", 1, false}, {"one_byte_short", -1, false}};
    for (const auto& c : cases) {
        const auto movie = writeMovie(root, c.name, header, std::nullopt, c.sizeError);
        MoviePlayer player;
        EXPECT_EQ(player.open(movie.header), c.opens) << c.name;
        // A successful open starts playback by itself; no separate call is needed before advance
        // and draw.
        EXPECT_EQ(player.playing, c.opens) << c.name;
    }
}

TEST(MovieOpen, BadFilesGiveFalseWithoutThrowing) {
    TempRoot root;
    const auto good = writeMovie(root, "GOOD", {});
    MovieHeader badMagic;
    badMagic.magic = "QXFMV003";
    const auto wrongMagic = writeMovie(root, "MAGIC", badMagic);
    const auto noFrames = writeMovie(root, "NOFRAMES", {});
    // Removed only after writeMovie has produced a complete pair, so the header here is valid and
    // the failure comes from the frames side.
    std::filesystem::remove(noFrames.frames);
    const auto framesFolder = writeMovie(root, "FOLDER", {2, 2, 15, 1, 1, 30});
    std::filesystem::remove(framesFolder.frames);
    // A directory under the frames file's name exists as a path but cannot be read as a file, so a
    // check for existence alone would let it through.
    std::filesystem::create_directory(framesFolder.frames);
    const auto shortHeader = root.write("GameData/PS1/Movies/SHORT.fmv", fixtures::Bytes(31, 'Q'));

    MoviePlayer player;
    // One player is reused for all the bad paths, with a good movie loaded first, so the first
    // failure has something to close. ASSERT stops the test here, because the checks below would
    // prove nothing on a player that never opened.
    ASSERT_TRUE(player.open(good.header));
    for (const auto& path : {root.path() / "GameData/PS1/Movies/MISSING.fmv", wrongMagic.header, noFrames.header,
                             framesFolder.header, shortHeader}) {
        EXPECT_FALSE(player.open(path)) << path;
        EXPECT_FALSE(player.playing);  // a failed open closes what was loaded
        EXPECT_TRUE(player.frame.empty());
    }
}

// The end is the later of two lengths: frames * scale / rate for the picture, and sectors / 150
// for the stream. Here that gives 300 * 1 / 15 = 20 s against 1000 / 150 = 6.67 s.
TEST(MovieClock, EndsAtTheLaterOfPictureAndStream) {
    TempRoot root;
    // 300 frames at 15 a second last 20 s; the stream only 6.67 s.
    const auto movie = writeMovie(root, "LONG", {1, 1, 15, 1, 300, 1000});
    MoviePlayer player;
    ASSERT_TRUE(player.open(movie.header));
    // A 4 x 3 canvas is exactly one 4:3 box, and the square movie fills its middle, so pixel (1,
    // 1) lies inside the picture.
    Canvas canvas(4, 3);
    // 19.99 * 15 = 299.85, so the last frame, 299, is due while the clock is still short of 20 s.
    // The next step brings it to 20.01 s and ends the movie.
    player.advance(19.99, true);
    EXPECT_TRUE(player.playing);
    player.draw(canvas, 4, 3);
    EXPECT_EQ(player.shownFrame, 299);
    EXPECT_EQ(canvas.pixel(1, 1), fixtures::moviePixel(299, 0, 0));
    player.advance(0.02, true);
    EXPECT_FALSE(player.playing);

    // 30 frames last 2 s; the stream 10 s: the last frame holds until then.
    const auto held = writeMovie(root, "HELD", {1, 1, 15, 1, 30, 1500});
    // Opening a second movie on the same player starts the clock again from 0. If the 20.01 s of
    // the first movie were kept, this 10 s movie would end at the next advance.
    ASSERT_TRUE(player.open(held.header));
    player.advance(2.0, true);
    player.draw(canvas, 4, 3);
    EXPECT_EQ(player.shownFrame, 29);
    // The clock is now at 9.99 s, where the uncapped index would be 149; the picture stays on 29
    // until the stream ends at 10 s.
    player.advance(7.99, true);
    player.draw(canvas, 4, 3);
    EXPECT_TRUE(player.playing);
    EXPECT_EQ(player.shownFrame, 29);
    player.advance(0.02, true);
    EXPECT_FALSE(player.playing);
}

// Negative steps are dropped, not subtracted, and a step with the second argument false adds
// nothing. The 5 s step would otherwise carry the clock past the 2 s end and stop the movie.
TEST(MovieClock, StandsStillInTheBackgroundAndNeverRunsBack) {
    TempRoot root;
    const auto movie = writeMovie(root, "M", {1, 1, 15, 1, 30, 30});
    MoviePlayer player;
    ASSERT_TRUE(player.open(movie.header));
    player.advance(1.0, true);
    player.advance(-0.5, true);
    EXPECT_EQ(player.time, 1.0);
    player.advance(5.0, false);
    EXPECT_EQ(player.time, 1.0);
    EXPECT_TRUE(player.playing);
    EXPECT_EQ(player.frameIndexAt(1.0), 15u);
}

TEST(MovieClock, TheFrameIsTheIntegerPartOfTheClockCappedAtTheLast) {
    TempRoot root;
    const auto movie = writeMovie(root, "M", {1, 1, 15, 1, 30, 30});
    MoviePlayer player;
    ASSERT_TRUE(player.open(movie.header));
    const struct {
        const char* name;
        double seconds;
        std::uint32_t frame;
    } cases[] = {
        {"start", 0.0, 0},
        {"just before the second frame", 0.0666, 0},
        {"second frame", 1.0 / 15, 1},
        {"last frame", 1.999, 29},
        {"past the end holds the last", 50.0, 29},
        {"a fraction before 0 still has integer part 0", -0.01, 0},
        {"a whole frame before 0 is negative: capped to the last", -0.1, 29},
    };
    for (const auto& c : cases) EXPECT_EQ(player.frameIndexAt(c.seconds), c.frame) << c.name;
}

// Two fits in a row: a centred 4:3 box in the window, then the movie centred in that box. In 1920
// x 1080 the box is 1440 wide at x = (1920 - 1440) / 2 = 240. A 320 x 224 movie then gets 1440 *
// 224 / 320 = 1008 lines at y = (1080 - 1008) / 2 = 36. A 200 x 300 movie in 800 x 600 is bound by
// height instead: 600 * 200 / 300 = 400 wide at x = 200.
TEST(MoviePlacement, FourThreeBoxThenTheMoviesOwnAspect) {
    const struct {
        const char* name;
        int areaWidth, areaHeight;
        std::uint32_t movieWidth, movieHeight;
        Rect box;
        Rect picture;
    } cases[] = {
        {"320x240_in_1080p", 1920, 1080, 320, 240, Rect::ofSize(240, 0, 1440, 1080), Rect::ofSize(240, 0, 1440, 1080)},
        {"320x224_in_1080p", 1920, 1080, 320, 224, Rect::ofSize(240, 0, 1440, 1080), Rect::ofSize(240, 36, 1440, 1008)},
        {"320x240_in_720p", 1280, 720, 320, 240, Rect::ofSize(160, 0, 960, 720), Rect::ofSize(160, 0, 960, 720)},
        {"tall_window", 1000, 1000, 320, 240, Rect::ofSize(0, 125, 1000, 750), Rect::ofSize(0, 125, 1000, 750)},
        {"narrow_movie_in_the_box", 800, 600, 200, 300, Rect::ofSize(0, 0, 800, 600), Rect::ofSize(200, 0, 400, 600)},
        {"empty_window_keeps_one_pixel", 0, 0, 320, 240, Rect::ofSize(0, 0, 1, 1), Rect::ofSize(0, 0, 1, 1)},
    };
    for (const auto& c : cases) {
        const auto placement = placeMovie(c.areaWidth, c.areaHeight, c.movieWidth, c.movieHeight);
        EXPECT_EQ(placement.box, c.box) << c.name;
        EXPECT_EQ(placement.picture, c.picture) << c.name;
    }
}

TEST(MovieDraw, BlackAroundTheStretchedFrame) {
    TempRoot root;
    const auto movie = writeMovie(root, "M", {2, 2, 15, 1, 3, 30});
    MoviePlayer player;
    ASSERT_TRUE(player.open(movie.header));
    Canvas canvas(8, 6);
    // White beforehand, so the side columns can only come out black if draw paints them itself.
    canvas.clear(0xFFFFFFFF);
    player.advance(1.0 / 15, true);  // frame 1
    player.draw(canvas, 8, 6);
    // The 2 x 2 movie fills 6 x 6 of the 8 x 6 box, one column of black on each side.
    for (int y = 0; y < 6; ++y) {
        EXPECT_EQ(canvas.pixel(0, y), 0u);
        EXPECT_EQ(canvas.pixel(7, y), 0u);
        // Each movie pixel becomes a 3 x 3 block with hard edges and no blending. Canvas pixel (5,
        // 4) maps to ((5 - 1) / 3, 4 / 3) = (1, 1).
        for (int x = 1; x < 7; ++x)
            EXPECT_EQ(canvas.pixel(x, y), fixtures::moviePixel(1, (x - 1) / 3, y / 3)) << x << "," << y;
    }
}

TEST(MovieDraw, ReadsAFrameOnlyWhenTheIndexChangesAndAFailedReadEndsTheMovie) {
    TempRoot root;
    const auto movie = writeMovie(root, "M", {1, 1, 15, 1, 3, 30});
    MoviePlayer player;
    ASSERT_TRUE(player.open(movie.header));
    Canvas canvas(4, 3);
    player.draw(canvas, 4, 3);
    EXPECT_EQ(canvas.pixel(1, 1), fixtures::moviePixel(0, 0, 0));

    // The file shrinks under the open movie: the held frame still draws, the next cannot be read.
    std::filesystem::resize_file(movie.frames, 4);
    player.draw(canvas, 4, 3);
    EXPECT_EQ(canvas.pixel(1, 1), fixtures::moviePixel(0, 0, 0));
    // 2/15 s is still before the end at 0.2 s, which both the 3 frames and the 30 sectors give, so
    // the clock is not what stops this movie. The new index needs bytes beyond the 4 that remain.
    player.advance(2.0 / 15, true);
    player.draw(canvas, 4, 3);
    EXPECT_FALSE(player.playing);
    EXPECT_EQ(canvas.pixel(1, 1), 0u);

    // close also drops the frame buffer, and drawing on a closed player is allowed: it paints
    // black.
    player.close();
    EXPECT_TRUE(player.frame.empty());
    player.draw(canvas, 4, 3);
    EXPECT_EQ(canvas.pixel(1, 1), 0u);
}

}  // namespace
}  // namespace morvath
