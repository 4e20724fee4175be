#pragma once
// A few threads that split one job into bands (rows of the frame) and work them at the same
// time. The calling thread takes bands too; run returns when every band is done. A band's work
// must touch only its own rows, so the picture is the same however many threads there are.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace morvath {

// The work of one band, borrowed from the caller for the length of BandWorkers::run: a reference
// to any callable taking the band number, with nothing copied or allocated.
class BandJob {
public:
    template <typename Work>
    BandJob(Work&& work)  // NOLINT: made from lambdas in place
        : work_(const_cast<void*>(static_cast<const void*>(&work))),
          call_([](void* w, std::size_t band) { (*static_cast<std::remove_reference_t<Work>*>(w))(band); }) {}
    void operator()(std::size_t band) const { call_(work_, band); }

private:
    void* work_;
    void (*call_)(void*, std::size_t);
};

class BandWorkers {
public:
    // `threads` counts the calling thread; 0 picks the machine's hardware threads (at most 16).
    explicit BandWorkers(unsigned threads = 0);
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    unsigned threads() const { return static_cast<unsigned>(workers_.size()) + 1; }

    // Calls work(band) once for every band 0..bands-1, spread over the threads. The first
    // exception a band throws is rethrown here once every band has finished.
    void run(std::size_t bands, BandJob work);

private:
    void workerLoop();
    void drain(std::unique_lock<std::mutex>& lock);

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const BandJob* job_ = nullptr;
    std::size_t bands_ = 0;
    std::size_t nextBand_ = 0;
    std::size_t finishedBands_ = 0;
    std::size_t busyWorkers_ = 0;
    std::uint64_t generation_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;
};

}  // namespace morvath
