#pragma once
// Wall-clock time: the local calendar time with milliseconds (for log stamps and folder names)
// and the UTC instant (compared with file modification times). The host reads the system
// clock; the headless clock holds whatever a test sets.

#include <atomic>
#include <cstdint>

namespace morvath::plat {

struct LocalTime {
    unsigned year = 1970;
    unsigned month = 1;  // 1..12
    unsigned day = 1;    // 1..31
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;
    unsigned millisecond = 0;
};

// Nanoseconds since 1970-01-01 00:00:00 UTC, the unit of file modification times.
using UtcNanoseconds = std::int64_t;

class WallClock {
public:
    virtual ~WallClock() = default;
    virtual LocalTime localTime() const = 0;
    virtual UtcNanoseconds utcNow() const = 0;
    // The local time read from inside a signal handler: no locks, no allocation. The host
    // uses the zone offset of its last ordinary reading, since the time-zone code locks.
    virtual LocalTime localTimeInSignal() const noexcept = 0;
};

class HostWallClock final : public WallClock {
public:
    HostWallClock();
    LocalTime localTime() const override;
    UtcNanoseconds utcNow() const override;
    LocalTime localTimeInSignal() const noexcept override;

private:
    mutable std::atomic<long> zoneOffsetSeconds_{0};
};

// Headless clock: fixed until a test moves it.
class FixedWallClock final : public WallClock {
public:
    explicit FixedWallClock(LocalTime local = {}, UtcNanoseconds utc = 0) : local_(local), utc_(utc) {}
    LocalTime localTime() const override { return local_; }
    UtcNanoseconds utcNow() const override { return utc_; }
    LocalTime localTimeInSignal() const noexcept override { return local_; }
    void setLocalTime(LocalTime local) { local_ = local; }
    void setUtcNow(UtcNanoseconds utc) { utc_ = utc; }

private:
    LocalTime local_;
    UtcNanoseconds utc_;
};

// Calendar fields of a count of seconds since 1970-01-01 (proleptic Gregorian, any sign),
// plus the given milliseconds. Pure arithmetic, so safe inside a signal handler.
LocalTime calendarTimeOf(std::int64_t secondsSinceEpoch, unsigned millisecond) noexcept;

}  // namespace morvath::plat
