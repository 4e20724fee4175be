#pragma once
// The millisecond clock the world reads (the load tick), and the fine-grained seconds clock the
// main loop measures frames by. The simulation itself never reads a clock; only bookkeeping such
// as "when was this level loaded" and the pacing of frames do.

#include <cstdint>

namespace morvath::plat {

class MillisecondClock {
public:
    virtual ~MillisecondClock() = default;
    // Milliseconds since an arbitrary fixed start; never goes backwards.
    virtual std::uint64_t tickMs() const = 0;
};

// The host's monotonic clock.
class SteadyMillisecondClock final : public MillisecondClock {
public:
    std::uint64_t tickMs() const override;
};

// Headless clock: time moves only when a test or a replay says so.
class ManualClock final : public MillisecondClock {
public:
    explicit ManualClock(std::uint64_t startMs = 0) : now_(startMs) {}
    std::uint64_t tickMs() const override { return now_; }
    void set(std::uint64_t ms) { now_ = ms; }
    void advance(std::uint64_t ms) { now_ += ms; }

private:
    std::uint64_t now_;
};

// Seconds with sub-microsecond resolution since an arbitrary fixed start; never goes backwards.
class SecondsClock {
public:
    virtual ~SecondsClock() = default;
    virtual double seconds() const = 0;
};

// The host's monotonic clock.
class SteadySecondsClock final : public SecondsClock {
public:
    double seconds() const override;
};

// Headless seconds: time moves only when a test says so.
class ManualSecondsClock final : public SecondsClock {
public:
    explicit ManualSecondsClock(double start = 0.0) : now_(start) {}
    double seconds() const override { return now_; }
    void set(double seconds) { now_ = seconds; }
    void advance(double seconds) { now_ += seconds; }

private:
    double now_;
};

}  // namespace morvath::plat
