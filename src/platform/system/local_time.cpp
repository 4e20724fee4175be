/*
 * Turns the realtime clock into calendar fields along two paths. An ordinary reading lets
 * localtime_r apply the time zone and stores the offset it used in an atomic. A reading inside a
 * signal handler adds that stored offset to the UTC seconds and works out the date by arithmetic
 * alone. The constructor takes one ordinary reading, so an offset is stored before a handler can
 * use the clock.
 */
#include "platform/system/local_time.h"

#include <ctime>

namespace morvath::plat {
namespace {

timespec realtimeNow() noexcept {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

}  // namespace

LocalTime calendarTimeOf(std::int64_t secondsSinceEpoch, unsigned millisecond) noexcept {
    // Days to civil date after H. Hinnant's algorithm: eras of 400 years starting in March.
    std::int64_t days = secondsSinceEpoch / 86400;
    std::int64_t secondOfDay = secondsSinceEpoch % 86400;
    // Division rounds towards zero, so times before 1970 leave a negative remainder: second -1
    // becomes day -1, second 86399 (23:59:59).
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    // Counts from 0000-03-01 instead of 1970-01-01; with years starting in March the leap day
    // comes last. Day 0 becomes 719468: era 4, year of era 369, day of year 306, month index 10,
    // which is 1 January 1970.
    days += 719468;
    // 146097 days make 400 years; the subtraction makes the division round down for negative days
    // too.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const std::int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    // January and February close the March-based year, so they belong to the next calendar year.
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    LocalTime t;
    t.year = static_cast<unsigned>(year);
    t.month = static_cast<unsigned>(month);
    t.day = static_cast<unsigned>(day);
    t.hour = static_cast<unsigned>(secondOfDay / 3600);
    t.minute = static_cast<unsigned>(secondOfDay / 60 % 60);
    t.second = static_cast<unsigned>(secondOfDay % 60);
    t.millisecond = millisecond;
    return t;
}

HostWallClock::HostWallClock() { localTime(); }

LocalTime HostWallClock::localTime() const {
    const timespec now = realtimeNow();
    std::tm fields{};
    ::localtime_r(&now.tv_sec, &fields);
    // Relaxed order is enough: the offset is a single value that guards no other data.
    zoneOffsetSeconds_.store(fields.tm_gmtoff, std::memory_order_relaxed);
    LocalTime t;
    t.year = static_cast<unsigned>(fields.tm_year + 1900);
    t.month = static_cast<unsigned>(fields.tm_mon + 1);
    t.day = static_cast<unsigned>(fields.tm_mday);
    t.hour = static_cast<unsigned>(fields.tm_hour);
    t.minute = static_cast<unsigned>(fields.tm_min);
    t.second = static_cast<unsigned>(fields.tm_sec > 59 ? 59 : fields.tm_sec);  // leap second
    t.millisecond = static_cast<unsigned>(now.tv_nsec / 1000000);
    return t;
}

UtcNanoseconds HostWallClock::utcNow() const {
    const timespec now = realtimeNow();
    return static_cast<UtcNanoseconds>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

LocalTime HostWallClock::localTimeInSignal() const noexcept {
    const timespec now = realtimeNow();
    // The offset is as old as the last localTime() call; a daylight-saving change shows only after
    // the next one.
    return calendarTimeOf(static_cast<std::int64_t>(now.tv_sec) + zoneOffsetSeconds_.load(std::memory_order_relaxed),
                          static_cast<unsigned>(now.tv_nsec / 1000000));
}

}  // namespace morvath::plat
