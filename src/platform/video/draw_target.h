#pragma once
// The software draw target of the frame composer: a 32-bit BGRA pixel surface that is created
// on the first draw and released when its owner goes away. A backend that holds window-system
// resources implements the same interface; the headless one keeps its pixels in memory.

#include <cstdint>
#include <span>
#include <vector>

namespace morvath::plat {

class DrawTarget {
public:
    virtual ~DrawTarget() = default;
    // Makes the surface exactly width × height (allocating it on first use) and returns its
    // pixels, row after row, top row first.
    virtual std::span<std::uint32_t> acquire(std::uint32_t width, std::uint32_t height) = 0;
    // True between a successful acquire and the next release.
    virtual bool allocated() const = 0;
    // Frees the surface; a target that holds nothing has nothing to free.
    virtual void release() = 0;
    virtual std::uint32_t width() const = 0;
    virtual std::uint32_t height() const = 0;
};

// Headless backend: pixels in a vector.
class MemoryDrawTarget final : public DrawTarget {
public:
    std::span<std::uint32_t> acquire(std::uint32_t width, std::uint32_t height) override;
    bool allocated() const override { return allocated_; }
    void release() override;
    std::uint32_t width() const override { return width_; }
    std::uint32_t height() const override { return height_; }

private:
    std::vector<std::uint32_t> pixels_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    bool allocated_ = false;
};

}  // namespace morvath::plat
