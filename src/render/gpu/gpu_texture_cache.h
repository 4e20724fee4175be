#pragma once
// GPU textures made from the game's images (texture pages and sprites, 0xAARRGGBB words with
// alpha 0 transparent), one per image, found again by the image's address.
//
// An address alone cannot tell an image from a later one that was freed and made again at the
// same place, so every entry keeps a fingerprint of the pixels it was made from; the first use in
// each frame compares it and refreshes the texture when the pixels differ. Within a frame a hit
// is taken as it is, so an image drawn a thousand times is checked once.

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "platform/gpu/device.h"

namespace morvath {

// The picture as the GPU gets it: a transparent texel takes the mean colour (alpha still 0) of
// the opaque texels in its 3×3 neighbourhood of the source, or 0 without any, so filtered edges
// fade into the right colour. Opaque texels are copied unchanged. `out` receives width × height
// words.
void bleedIntoTransparent(std::span<const std::uint32_t> image, std::uint32_t width, std::uint32_t height,
                          std::vector<std::uint32_t>& out);

// A 64-bit fingerprint of the words.
std::uint64_t pixelFingerprint(std::span<const std::uint32_t> pixels);

class GpuTextureCache {
public:
    // The sampler bits every image texture is made with.
    static constexpr std::uint32_t kSampler = gpu::sampler::kClampPoint | gpu::sampler::kMipPoint;

    // The texture of width × height words of `image`: made on first sight; checked against the
    // image's pixels on its first use in `frame`, and given the new pixels when they changed.
    // Throws "GPU texture allocation failed" when the device cannot make it, and
    // std::invalid_argument when the image holds fewer than width × height words.
    gpu::TextureHandle textureOf(gpu::Device& device, std::span<const std::uint32_t> image, std::uint32_t width,
                                 std::uint32_t height, std::uint64_t frame);
    // Destroys every texture and forgets every image.
    void clear(gpu::Device& device);
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        gpu::TextureHandle texture;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::uint64_t fingerprint = 0;
        std::uint64_t checkedFrame = 0;
    };
    gpu::TextureHandle make(gpu::Device& device, std::span<const std::uint32_t> pixels, std::uint32_t width,
                            std::uint32_t height);

    std::map<const std::uint32_t*, Entry> entries_;
    std::vector<std::uint32_t> scratch_;
};

}  // namespace morvath
