#include "render/raster/band_workers.h"

#include <algorithm>

namespace morvath {

BandWorkers::BandWorkers(unsigned threads) {
    if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
    for (unsigned i = 1; i < threads; ++i) workers_.emplace_back([this] { workerLoop(); });
}

BandWorkers::~BandWorkers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void BandWorkers::drain(std::unique_lock<std::mutex>& lock) {
    while (nextBand_ < bands_) {
        const std::size_t band = nextBand_++;
        const auto* job = job_;
        lock.unlock();
        std::exception_ptr failure;
        try {
            (*job)(band);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !failure_) failure_ = failure;
        ++finishedBands_;
    }
}

void BandWorkers::workerLoop() {
    std::unique_lock lock(mutex_);
    std::uint64_t seen = generation_;
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        ++busyWorkers_;
        drain(lock);
        --busyWorkers_;
        if (finishedBands_ == bands_ && busyWorkers_ == 0) done_.notify_all();
    }
}

void BandWorkers::run(std::size_t bands, BandJob work) {
    if (bands == 0) return;
    if (workers_.empty() || bands == 1) {
        for (std::size_t band = 0; band < bands; ++band) work(band);
        return;
    }
    std::unique_lock lock(mutex_);
    job_ = &work;
    bands_ = bands;
    nextBand_ = 0;
    finishedBands_ = 0;
    failure_ = nullptr;
    ++generation_;
    wake_.notify_all();
    drain(lock);
    // Workers that woke for this job may still be between their last band and their count.
    done_.wait(lock, [&] { return finishedBands_ == bands_ && busyWorkers_ == 0; });
    job_ = nullptr;
    bands_ = 0;
    nextBand_ = 0;
    finishedBands_ = 0;
    if (failure_) {
        std::exception_ptr failure = failure_;
        failure_ = nullptr;
        lock.unlock();
        std::rethrow_exception(failure);
    }
}

}  // namespace morvath
