#include "render/raster/band_workers.h"

#include <algorithm>
#include <chrono>

namespace morvath {
namespace {

// How long a thread keeps looking for the next job, or the caller for the last band, before it
// sleeps: about what waking a sleeping thread costs, so that a wait never burns much more than a
// wake would. Longer spins kept every idle core busy between jobs and after the frame's last one,
// taking cores from the game's own threads and from other programs on a loaded machine.
constexpr auto kSpin = std::chrono::microseconds(20);

inline void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Spins while `value` holds `old` for up to kSpin, then sleeps until it changes.
template <typename T>
void waitWhile(const std::atomic<T>& value, T old) {
    const auto until = std::chrono::steady_clock::now() + kSpin;
    for (unsigned i = 1;; ++i) {
        if (value.load(std::memory_order_acquire) != old) return;
        pause();
        if (i % 16 == 0 && std::chrono::steady_clock::now() > until) break;
    }
    value.wait(old, std::memory_order_acquire);
}

constexpr std::uint64_t kBandMask = 0xFFFFFFFF;

}  // namespace

BandWorkers::BandWorkers(unsigned threads)
    : threads_(threads != 0 ? threads : std::clamp(std::thread::hardware_concurrency(), 1u, 16u)) {}

BandWorkers::~BandWorkers() {
    stopping_.store(true);
    // A new job number wakes every worker to see the stop.
    ticket_.store((ticket_.load() | kBandMask) + 1);
    ticket_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void BandWorkers::drain(std::uint64_t job) {
    // The details are read after the number was seen and the number is checked again as each
    // band is taken: details overwritten by a later job go with a number that no longer matches.
    const JobSlot& slot = slots_[job & 1];
    const BandJob* work = slot.work.load();
    const std::size_t bands = slot.bands.load();
    std::uint64_t ticket = ticket_.load();
    for (;;) {
        if ((ticket >> 32) != job) return;
        const std::size_t band = ticket & kBandMask;
        if (band >= bands) return;
        if (!ticket_.compare_exchange_weak(ticket, ticket + 1)) continue;
        try {
            (*work)(band);
        } catch (...) {
            std::lock_guard lock(failureMutex_);
            if (!failure_) failure_ = std::current_exception();
        }
        if (finished_.fetch_add(1) + 1 == bands) finished_.notify_one();
        ticket = ticket_.load();
    }
}

void BandWorkers::workerLoop() {
    // The job number the threads were started at, not the one current when this thread got going:
    // a thread that starts late must still see the jobs and the stop posted before it ran.
    std::uint64_t seen = 0;
    for (;;) {
        std::uint64_t ticket = ticket_.load(std::memory_order_acquire);
        while ((ticket >> 32) == seen) {
            if (stopping_.load()) return;
            waitWhile(ticket_, ticket);
            ticket = ticket_.load(std::memory_order_acquire);
        }
        if (stopping_.load()) return;
        seen = ticket >> 32;
        drain(seen);
    }
}

void BandWorkers::run(std::size_t bands, BandJob work) {
    if (bands == 0) return;
    if (threads_ == 1 || bands == 1) {
        for (std::size_t band = 0; band < bands; ++band) work(band);
        return;
    }
    // No job has been posted before the threads start, so they all begin at job number 0.
    if (workers_.empty()) {
        for (unsigned i = 1; i < threads_; ++i) workers_.emplace_back([this] { workerLoop(); });
    }
    // Every band of the last job has finished and its bands are all taken: no worker will count
    // one again.
    finished_.store(0);
    const std::uint64_t job = ((ticket_.load() >> 32) + 1) & kBandMask;
    slots_[job & 1].work.store(&work);
    slots_[job & 1].bands.store(bands);
    ticket_.store(job << 32);
    ticket_.notify_all();
    drain(job);
    for (std::size_t done = finished_.load(std::memory_order_acquire); done != bands;
         done = finished_.load(std::memory_order_acquire))
        waitWhile(finished_, done);
    if (failure_) {
        std::exception_ptr failure;
        {
            std::lock_guard lock(failureMutex_);
            failure.swap(failure_);
        }
        std::rethrow_exception(failure);
    }
}

}  // namespace morvath
