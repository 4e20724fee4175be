#pragma once
// A few threads that split one job into bands (rows of the frame) and work them at the same
// time. The calling thread takes bands too; run returns when every band is done. A band's work
// must touch only its own rows, so the picture is the same however many threads there are.
//
// A frame hands the workers a dozen short jobs one after another, so handing out bands takes no
// lock and the threads wait for the next job (and the caller for the last band) by spinning for
// some tens of microseconds before they sleep: the gaps between one frame's jobs are mostly
// shorter, and a thread that waits longer than that sleeps instead of burning its core.

#include <atomic>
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
    // The other threads start with the first job that has more than one band, so a program that
    // never draws in software (or stops before it draws) runs none of them.
    explicit BandWorkers(unsigned threads = 0);
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    unsigned threads() const { return threads_; }

    // Calls work(band) once for every band 0..bands-1, spread over the threads. The first
    // exception a band throws is rethrown here once every band has finished.
    void run(std::size_t bands, BandJob work);

private:
    void workerLoop();
    // Takes and works bands of the job numbered `job` until none is left or it is no longer
    // the current job.
    void drain(std::uint64_t job);

    unsigned threads_;
    std::vector<std::thread> workers_;
    // The job's number in the high 32 bits, the next band to hand out in the low 32: a band is
    // taken by raising the low half while the high half still names the job, so a thread that
    // read an older job's details can never take a band of a newer one.
    alignas(64) std::atomic<std::uint64_t> ticket_{0};
    // The details of the jobs, in turn by the job number's lowest bit: the slot a job is written
    // into was last used two jobs before, whose number no longer matches the ticket.
    struct JobSlot {
        std::atomic<const BandJob*> work{nullptr};
        std::atomic<std::size_t> bands{0};
    };
    JobSlot slots_[2];
    alignas(64) std::atomic<std::size_t> finished_{0};
    alignas(64) std::atomic<bool> stopping_{false};
    std::mutex failureMutex_;
    std::exception_ptr failure_;
};

}  // namespace morvath
