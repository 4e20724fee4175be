/*
 * Reads the steady clock as whole milliseconds, dropping the fraction, or as fractional seconds:
 * 1.5 ms gives 1 and 0.0015.
 */
#include "platform/system/clock.h"

#include <chrono>

namespace morvath::plat {

std::uint64_t SteadyMillisecondClock::tickMs() const {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

double SteadySecondsClock::seconds() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace morvath::plat
