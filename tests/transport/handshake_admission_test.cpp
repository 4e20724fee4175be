/*
 * Checks who gets a place among the pending handshakes and when one has taken too long. Both
 * decisions are plain functions of the entries and times passed in, so the tests need no sockets
 * or clock. Each entry holds an address, a start time, whether the other side has spoken and
 * whether it was answered.
 */
#include <gtest/gtest.h>

#include <vector>

#include "transport/handshake_admission.h"

namespace morvath::transport {
namespace {

constexpr std::uint32_t kStranger = 0x7F000002;
constexpr std::uint32_t kTeammate = 0x7F000001;

// `count` handshakes from distinct addresses; those in [heardFrom, heardTo) have spoken.
std::vector<HandshakeEntry> handshakes(std::size_t count, std::size_t heardFrom = 0, std::size_t heardTo = 0) {
    std::vector<HandshakeEntry> out;
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back({static_cast<std::uint32_t>(0x0A000000 + i), i, i >= heardFrom && i < heardTo, false});
    }
    return out;
}

TEST(HandshakeAdmission, ANewcomerNeverPushesOutAConnectionFurtherAlong) {
    using V = Admission::Verdict;
    // Three others, then the stranger's share: two silent ones among two that spoke.
    std::vector<HandshakeEntry> shareOfOneAddress = handshakes(3);
    // Indices 3 to 6 belong to the stranger, with 4 and 6 silent. All four started at 10, so the
    // tie goes to the first, index 4; the older silent entries 0 to 2 belong to others and stay.
    for (const bool heard : {true, false, true, false}) shareOfOneAddress.push_back({kStranger, 10, heard, heard});
    std::vector<HandshakeEntry> shareThatSpoke = handshakes(3);
    for (int i = 0; i < 4; ++i) shareThatSpoke.push_back({kStranger, 10, true, true});
    struct Case {
        const char* name;
        std::vector<HandshakeEntry> pending;
        V verdict;
        std::size_t evict;
    } cases[] = {
        {"room left", handshakes(kMaxHandshakes - 1), V::admit, 0},
        {"full of silent ones: the oldest goes", handshakes(kMaxHandshakes), V::admitAfterEvicting, 0},
        {"the oldest silent one goes, not an older one that spoke", handshakes(kMaxHandshakes, 0, 5),
         V::admitAfterEvicting, 5},
        {"full of ones that spoke", handshakes(kMaxHandshakes, 0, kMaxHandshakes), V::refuse, 0},
        {"the address holds its share: its own oldest silent one goes", shareOfOneAddress, V::admitAfterEvicting, 4},
        {"the address holds its share, and all of it spoke", shareThatSpoke, V::refuse, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Admission admission = admitHandshake(c.pending, kStranger);
        EXPECT_EQ(admission.verdict, c.verdict);
        // The index means something only with this verdict; the 0 in the other cases is a filler.
        if (c.verdict == V::admitAfterEvicting) {
            EXPECT_EQ(admission.evict, c.evict);
        }
    }
    // The same seven entries refuse the stranger, so that refusal comes from the share per address
    // and not from a full table.
    EXPECT_EQ(admitHandshake(shareThatSpoke, kTeammate).verdict, V::admit) << "other addresses still get in";
}

TEST(HandshakeAdmission, TheHelloHasAShortTimeAndTheWholeHandshakeALongerOne) {
    struct Case {
        const char* name;
        HandshakeEntry entry;
        std::uint64_t now;
        bool overdue;
    } cases[] = {
        {"silent, in time", {kStranger, 1000, false, false}, 1000 + kFirstMessageMs, false},
        {"silent, too long", {kStranger, 1000, false, false}, 1001 + kFirstMessageMs, true},
        {"part of a hello, too long", {kStranger, 1000, true, false}, 1001 + kFirstMessageMs, true},
        {"answered, in time", {kStranger, 1000, true, true}, 1000 + kHandshakeMs, false},
        {"answered, too long", {kStranger, 1000, true, true}, 1001 + kHandshakeMs, true},
    };
    // A limit is still in time when reached exactly and overdue one millisecond later. Part of a
    // hello does not earn the longer limit; only an answered entry has it.
    for (const Case& c : cases) EXPECT_EQ(handshakeOverdue(c.entry, c.now), c.overdue) << c.name;
}

}  // namespace
}  // namespace morvath::transport
