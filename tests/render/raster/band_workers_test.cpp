// The band workers: every band of every job is worked exactly once, on any number of threads,
// when jobs follow each other with no pause (a thread still finishing one job must never take a
// band of the next), after a pause long enough for the threads to sleep, and when a band throws;
// workers dropped before their threads got going still stop; no thread starts before a job
// needs it.
#include "render/raster/band_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace morvath {
namespace {

TEST(BandWorkers, EveryBandOfEveryJobRunsOnce) {
    for (const unsigned threads : {1u, 2u, 5u, 16u}) {
        SCOPED_TRACE(threads);
        BandWorkers workers(threads);
        EXPECT_EQ(workers.threads(), threads);
        std::vector<std::atomic<int>> runs(64);
        for (int job = 0; job < 2000; ++job) {
            // Sizes that change from job to job, so a band number of one job is out of another's range.
            const std::size_t bands = 1 + static_cast<std::size_t>(job * 7) % runs.size();
            for (std::size_t b = 0; b < bands; ++b) runs[b].store(0);
            workers.run(bands, [&](std::size_t band) { runs[band].fetch_add(1); });
            for (std::size_t b = 0; b < bands; ++b) ASSERT_EQ(runs[b].load(), 1) << "job " << job << " band " << b;
            if (job % 500 == 499) std::this_thread::sleep_for(std::chrono::milliseconds(5));  // let them sleep
        }
        workers.run(0, [&](std::size_t) { FAIL() << "a job of no bands ran"; });
    }
}

TEST(BandWorkers, WorkersDroppedAtOnceStopEvenWhenTheirThreadsStartLate) {
    // Threads that first run after the stop, or after a job their caller finished alone, must
    // still see the stop; a hang here is the fault, so the drops run on a watched thread.
    auto drops = std::async(std::launch::async, [] {
        for (int i = 0; i < 300; ++i) {
            BandWorkers workers(16);
            if (i % 2 == 1) workers.run(3, [](std::size_t) {});
        }
    });
    if (drops.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        std::fprintf(stderr, "dropping the workers hung\n");
        std::_Exit(1);  // the hung threads can never be joined
    }
}

TEST(BandWorkers, ThreadsStartWithTheFirstJobOfSeveralBands) {
    // A process that stops before it draws (the missing-disc message box forks) must not be
    // starting threads at that moment.
    const auto threadsNow = [] {
        const std::filesystem::directory_iterator tasks("/proc/self/task");
        return std::distance(begin(tasks), end(tasks));
    };
    const auto before = threadsNow();
    BandWorkers workers(5);
    EXPECT_EQ(workers.threads(), 5u);
    workers.run(1, [](std::size_t) {});
    EXPECT_EQ(threadsNow(), before) << "no thread for a job of one band";
    workers.run(3, [](std::size_t) {});
    EXPECT_EQ(threadsNow(), before + 4);
}

TEST(BandWorkers, AThrowingBandIsReportedAfterTheOthersFinish) {
    BandWorkers workers(4);
    std::atomic<int> finished{0};
    EXPECT_THROW(workers.run(40,
                             [&](std::size_t band) {
                                 if (band == 7) throw std::runtime_error("band 7");
                                 std::this_thread::sleep_for(std::chrono::microseconds(200));
                                 finished.fetch_add(1);
                             }),
                 std::runtime_error);
    EXPECT_EQ(finished.load(), 39);
    // The workers stay usable, and the failure is not reported again.
    std::atomic<int> again{0};
    workers.run(10, [&](std::size_t) { again.fetch_add(1); });
    EXPECT_EQ(again.load(), 10);
}

}  // namespace
}  // namespace morvath
