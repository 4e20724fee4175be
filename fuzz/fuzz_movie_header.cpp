// Arbitrary bytes as a movie header and as a movie sound track; the header, when accepted, drives
// the clock and the placement of the picture.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "audio/movie_pcm.h"
#include "render/movie_player.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto movie = morvath::MovieFile::parse({data, size})) {
        if (movie->framesFileSize() == 0) __builtin_trap();
        morvath::MoviePlayer player;
        player.width = movie->width;
        player.height = movie->height;
        player.rate = movie->rate;
        player.scale = movie->scale;
        player.frameCount = movie->frameCount;
        player.sectors = movie->sectors;
        if (player.frameIndexAt(player.endTime()) >= movie->frameCount) __builtin_trap();
        const auto placement = morvath::placeMovie(1920, 1080, movie->width, movie->height);
        if (placement.picture.left < placement.box.left || placement.picture.right > placement.box.right ||
            placement.picture.top < placement.box.top || placement.picture.bottom > placement.box.bottom)
            __builtin_trap();
    }
    try {
        const auto sound = morvath::parseMoviePcm({data, size});
        if (sound.frameCount() * 4 != size) __builtin_trap();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
