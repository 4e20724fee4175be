/*
 * Keeps one GPU texture per image address and decides on each lookup whether to reuse, refresh or
 * remake it. A miss in textureOf goes through make, and a changed fingerprint leads to
 * updateTexture; both paths first pass the pixels through bleedIntoTransparent into the shared
 * scratch_, whose contents hold only until the next upload. Fingerprints are taken from the source
 * pixels, not from the bled copy. The cache stores no device, so callers must pass the one that
 * made the textures.
 */
#include "render/gpu/gpu_texture_cache.h"

#include <cstring>
#include <stdexcept>

namespace morvath {
namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;

// r must be 1 to 63: at 0 the right shift would be by 64, which is undefined.
constexpr std::uint64_t rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }


}  // namespace

void bleedIntoTransparent(std::span<const std::uint32_t> image, std::uint32_t width, std::uint32_t height,
                          std::vector<std::uint32_t>& out) {
    // Neighbours are read from image and not from out, so a colour filled in here cannot spread on
    // to the next texel. The two must therefore not share storage.
    out.assign(image.begin(), image.begin() + std::size_t{width} * height);
    for (std::uint32_t row = 0; row < height; ++row) {
        for (std::uint32_t col = 0; col < width; ++col) {
            std::uint32_t& texel = out[std::size_t{row} * width + col];
            if ((texel >> 24) != 0) continue;
            std::uint32_t count = 0;
            std::uint32_t red = 0;
            std::uint32_t green = 0;
            std::uint32_t blue = 0;
            // Row and column 0 start at 0 because the unsigned subtraction would wrap.
            for (std::uint32_t r = row == 0 ? 0 : row - 1; r <= row + 1 && r < height; ++r) {
                for (std::uint32_t c = col == 0 ? 0 : col - 1; c <= col + 1 && c < width; ++c) {
                    const std::uint32_t neighbour = image[std::size_t{r} * width + c];
                    if ((neighbour >> 24) == 0) continue;
                    ++count;
                    red += neighbour >> 16 & 0xFF;
                    green += neighbour >> 8 & 0xFF;
                    blue += neighbour & 0xFF;
                }
            }
            // Opaque neighbours 0xFFFF0000 and 0xFF0000FF give 255 / 2 = 127 for red and blue, so
            // the texel becomes 0x007F007F.
            texel = count == 0 ? 0 : (red / count) << 16 | (green / count) << 8 | (blue / count);
        }
    }
}

std::uint64_t pixelFingerprint(std::span<const std::uint32_t> pixels) {
    // Eight independent lanes over pairs of pixels, one multiply per pair, keep the loop at
    // memory speed: it runs over every image drawn, once a frame.
    constexpr std::size_t kLanes = 8;
    std::uint64_t lanes[kLanes];
    // Distinct seeds keep equal pixel pairs in different lanes from leaving equal lane values.
    for (std::size_t lane = 0; lane < kLanes; ++lane) lanes[lane] = kPrime3 * (lane + 1);
    // With 21 pixels there are 10 words: 8 go through the lanes, 2 through the single-word loop,
    // and the odd pixel is mixed in last.
    const std::size_t words = pixels.size() / 2;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pixels.data());
    std::size_t word = 0;
    for (; word + kLanes <= words; word += kLanes) {
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            std::uint64_t value;
            std::memcpy(&value, bytes + (word + lane) * 8, 8);
            lanes[lane] = rotl(lanes[lane] ^ value, 29) * kPrime1;
        }
    }
    std::uint64_t hash = pixels.size() * kPrime2;
    for (const std::uint64_t lane : lanes) hash = rotl(hash ^ lane, 17) * kPrime2;
    for (; word < words; ++word) {
        std::uint64_t value;
        std::memcpy(&value, bytes + word * 8, 8);
        hash = rotl(hash ^ value, 29) * kPrime1;
    }
    if (pixels.size() % 2 != 0) hash = rotl(hash ^ pixels.back(), 29) * kPrime1;
    // Multiplying carries bits only upwards, so the shifts bring the high bits back down.
    hash ^= hash >> 33;
    hash *= kPrime2;
    hash ^= hash >> 29;
    return hash;
}

gpu::TextureHandle GpuTextureCache::textureOf(gpu::Device& device, std::span<const std::uint32_t> image,
                                              std::uint32_t width, std::uint32_t height, std::uint64_t frame) {
    const std::size_t count = std::size_t{width} * height;
    if (image.size() < count) throw std::invalid_argument("GPU texture image smaller than its size");
    const std::span<const std::uint32_t> pixels = image.first(count);
    const auto found = entries_.find(image.data());
    // updateTexture is given no size, so a resized image needs a new texture, made below.
    if (found != entries_.end() && (found->second.width != width || found->second.height != height)) {
        // Another image at the same address, of another size.
        device.destroy(found->second.texture);
        entries_.erase(found);
    } else if (found != entries_.end()) {
        Entry& entry = found->second;
        // A change made after this frame's first use shows only once the caller passes another
        // frame number.
        if (entry.checkedFrame == frame) return entry.texture;
        entry.checkedFrame = frame;
        const std::uint64_t fingerprint = pixelFingerprint(pixels);
        if (fingerprint != entry.fingerprint) {
            // Another picture at the same address: the image was replaced since the texture was made.
            bleedIntoTransparent(pixels, width, height, scratch_);
            device.updateTexture(entry.texture, scratch_);
            // Stored after the upload, so if that throws, the next frame's check still sees a
            // difference.
            entry.fingerprint = fingerprint;
        }
        return entry.texture;
    }
    const gpu::TextureHandle texture = make(device, pixels, width, height);
    // Reached only when make succeeded, so a failed allocation leaves no entry.
    entries_.emplace(image.data(), Entry{texture, width, height, pixelFingerprint(pixels), frame});
    return texture;
}

gpu::TextureHandle GpuTextureCache::make(gpu::Device& device, std::span<const std::uint32_t> pixels,
                                         std::uint32_t width, std::uint32_t height) {
    gpu::TextureHandle texture;
    // The descriptor holds 16-bit sizes, and the cast would turn 65536 into 0. Sizes outside the
    // range leave the default handle for the check below.
    if (width > 0 && height > 0 && width <= 0xFFFF && height <= 0xFFFF) {
        bleedIntoTransparent(pixels, width, height, scratch_);
        gpu::TextureDesc desc;
        desc.width = static_cast<std::uint16_t>(width);
        desc.height = static_cast<std::uint16_t>(height);
        desc.sampler = kSampler;
        texture = device.createTexture(desc, scratch_);
    }
    if (!texture.valid()) throw std::runtime_error("GPU texture allocation failed");
    return texture;
}

void GpuTextureCache::clear(gpu::Device& device) {
    for (const auto& [image, entry] : entries_) device.destroy(entry.texture);
    entries_.clear();
}

}  // namespace morvath
