// The co-op network self-check on the real transport program, on the stand-in, and on stand-ins
// with the faults it exists to catch.
#include <gtest/gtest.h>

#include <stdexcept>

#include "coop/network/coop_network_self_test.h"
#include "session_harness.h"

namespace morvath::coop {
namespace {

using namespace testing;

// Runs the co-op network self-check against a chosen transport program and compares its verdict,
// which is either the returned count of 14 or the sentence carried by a thrown std::runtime_error.
// The tests build a RealSystem, derive a setup for one program from it and pass options with two
// different free ports and a step wait. A fault is chosen by the mode given to RealSystem, and
// failureOf turns the exception into text that can be compared.
CoopNetworkSelfTestOptions freePorts(std::uint64_t stepWaitMs = 10000) {
    CoopNetworkSelfTestOptions options;
    options.hostPort = freePort();
    do options.retryPort = freePort();
    while (options.retryPort == options.hostPort);
    options.stepWaitMs = stepWaitMs;
    return options;
}

// A run that doesn't throw yields "passed", which matches none of the expected sentences, so an
// undetected fault fails the comparison. Other exception types escape to GoogleTest.
std::string failureOf(RealSystem& system, const std::filesystem::path& program, const CoopNetworkSelfTestOptions& options) {
    try {
        coopNetworkSelfTest(system.setup(program), options);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "passed";
}

TEST(CoopNetworkSelfTest, PassesAllFourteenChecksOnTheTransportProgram) {
    RealSystem system;
    EXPECT_EQ(coopNetworkSelfTest(system.setup(kTransportProgram), freePorts()), 14);
}

TEST(CoopNetworkSelfTest, PassesOnTheStandIn) {
    RealSystem system;
    EXPECT_EQ(coopNetworkSelfTest(system.setup(kStandInProgram), freePorts()), 14);
}

struct BrokenTransport {
    const char* mode;
    const char* expected;  // the sentence, or its beginning when it goes on with a count or a port
    bool prefix;
};

class CoopNetworkSelfTestCatches : public ::testing::TestWithParam<BrokenTransport> {};

TEST_P(CoopNetworkSelfTestCatches, ABrokenTransport) {
    const BrokenTransport& c = GetParam();
    RealSystem system(c.mode);
    // 1500 ms replaces the default 10000 because some faults show only when an awaited event never
    // comes.
    const std::string failure = failureOf(system, kStandInProgram, freePorts(1500));
    // rfind with start position 0 can match only at the beginning, so this is a prefix test.
    if (c.prefix) EXPECT_EQ(failure.rfind(c.expected, 0), 0u) << failure;
    else EXPECT_EQ(failure, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    StandInFaults, CoopNetworkSelfTestCatches,
    ::testing::Values(BrokenTransport {"no-invite", "Co-op invitation failed: Waiting for teammate", false},
                      BrokenTransport {"busy-wording", "Occupied port did not report actionable error: Port ", true},
                      BrokenTransport {"accept-bad-invite", "Invalid invitation or certificate pin accepted", false},
                      BrokenTransport {"reorder", "Co-op stress framing failed at ", true},
                      BrokenTransport {"silent-peer-loss", "Co-op disconnect not detected", false}),
    [](const ::testing::TestParamInfo<BrokenTransport>& info) {
        std::string name;
        // GoogleTest allows no dashes in parameter names, so "no-invite" becomes "noinvite".
        for (const char* c = info.param.mode; *c; ++c)
            if (*c != '-') name += *c;
        return name;
    });

TEST(CoopNetworkSelfTest, AMissingTransportFailsTheFirstHost) {
    RealSystem system;
    EXPECT_EQ(failureOf(system, kTransportProgram.string() + ".missing", freePorts()), "Co-op secure host setup failed");
}

}  // namespace
}  // namespace morvath::coop
