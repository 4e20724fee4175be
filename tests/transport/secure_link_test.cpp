// The invitation, the handshake and the sealed records, as the two transports use them, with the
// network in between replaced by byte vectors a test can alter.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "transport/invitation.h"
#include "transport/peer_reader.h"
#include "transport/secure_link.h"

namespace morvath::transport {
namespace {

class SecureLink : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without the
    // crypto library ready.
    void SetUp() override { ASSERT_TRUE(initialiseCrypto()); }
};

InvitationSecret secretOf(const std::string& invitation) {
    auto secret = decodeInvitation(invitation);
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // returning void. The test is marked as failed and the caller still gets a value.
    EXPECT_TRUE(secret) << "not an invitation";
    return secret ? *secret : InvitationSecret {};
}

// The host's keys and hostAcceptedJoiner are set together. The joiner's keys can still be empty
// then, if it refuses the host's proof.
struct Connection {
    std::optional<SessionKeys> joiner;
    std::optional<SessionKeys> host;
    bool hostAcceptedJoiner = false;
};

// Runs the four handshake messages between a joiner holding `joinerInvitation` and a host
// holding `hostInvitation`.
Connection handshake(const std::string& joinerInvitation, const std::string& hostInvitation) {
    // Each side knows only its own invitation, and what passes between them are the return values
    // below. A refusal at any stage returns early and leaves the later fields empty.
    JoinerHandshake joiner(secretOf(joinerInvitation));
    HostHandshake host(secretOf(hostInvitation));
    Connection result;
    const auto hostKey = host.answer(joiner.hello());
    if (!hostKey) return result;
    const auto joinerProof = joiner.prove(*hostKey);
    if (!joinerProof) return result;
    // The host's proof comes out of this call, so a joiner that fails here never gets to see one.
    auto accepted = host.verifyJoiner(*joinerProof);
    if (!accepted) return result;
    result.hostAcceptedJoiner = true;
    result.host = accepted->keys;
    result.joiner = joiner.verifyHost(accepted->proof);
    return result;
}

// The sealer moves on with each record, so the results of successive calls must be opened in the
// order they were made.
std::vector<std::uint8_t> sealed(RecordSealer& sealer, std::uint32_t kind, const std::vector<std::uint8_t>& payload) {
    ByteQueue out;
    sealer.seal(kind, payload, out);
    return {out.data(), out.data() + out.size()};
}

// Opens every whole record in `wire`; the kinds and payloads, or nothing once one fails.
std::optional<std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>>> openAll(
    RecordOpener& opener, const std::vector<std::uint8_t>& wire) {
    // The reader is new for each call while the opener keeps its place between calls. An
    // incomplete record at the end is no failure: the messages before it are returned. Tests that
    // expect a refusal must therefore supply enough bytes for the reader to reach a verdict.
    PeerReader reader;
    reader.append(wire);
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> messages;
    ChannelFrame message;
    for (;;) {
        const PeerReader::Step step = reader.takeRecord(opener, message);
        if (step == PeerReader::Step::invalid) return std::nullopt;
        if (step == PeerReader::Step::needMore) return messages;
        // The payload is copied because message is filled again by the next takeRecord.
        messages.emplace_back(message.kind, std::vector<std::uint8_t>(message.payload.begin(), message.payload.end()));
    }
}

TEST_F(SecureLink, InvitationsAre88CharactersOfTheAlphabetAndCarry66Bytes) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        const std::string invitation = makeInvitation();
        // 66 bytes are 528 bits, exactly 88 characters of 6 bits, which is why no padding is
        // needed.
        ASSERT_EQ(invitation.size(), kInvitationLength);
        EXPECT_TRUE(std::all_of(invitation.begin(), invitation.end(), isInvitationCharacter));
        EXPECT_EQ(invitation.find('='), std::string::npos);
        EXPECT_TRUE(decodeInvitation(invitation));
        seen.insert(invitation);
    }
    EXPECT_EQ(seen.size(), 20u) << "every invitation is fresh";

    // The padded, minus and blank cases keep the length at 88, for instance 86 + 2, so they are
    // refused for their characters and not for their size.
    const std::string good = makeInvitation();
    struct Case {
        const char* name;
        std::string text;
    } refused[] = {
        {"87 characters", good.substr(1)},
        {"89 characters", good + "A"},
        {"padding", good.substr(0, 86) + "=="},
        {"minus sign", "-" + good.substr(1)},
        {"blank", " " + good.substr(1)},
    };
    for (const Case& c : refused) EXPECT_FALSE(decodeInvitation(c.text)) << c.name;
}

TEST_F(SecureLink, SameInvitationGivesMatchingKeysBothWays) {
    const std::string invitation = makeInvitation();
    Connection c = handshake(invitation, invitation);
    ASSERT_TRUE(c.hostAcceptedJoiner);
    ASSERT_TRUE(c.joiner && c.host);

    // What one side sends with is what the other receives with, so each sealer is paired with the
    // opener of the opposite side.
    RecordSealer joinerSends(c.joiner->send), hostSends(c.host->send);
    RecordOpener hostReceives(c.host->receive), joinerReceives(c.joiner->receive);
    const std::vector<std::uint8_t> payload {1, 2, 3, 250};
    auto toHost = openAll(hostReceives, sealed(joinerSends, 2, payload));
    ASSERT_TRUE(toHost);
    EXPECT_EQ(*toHost, (std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> {{2, payload}}));
    auto toJoiner = openAll(joinerReceives, sealed(hostSends, 3, payload));
    ASSERT_TRUE(toJoiner);
    EXPECT_EQ(toJoiner->size(), 1u);

    // The directions have their own keys: a record cannot be sent back to its sender.
    RecordSealer again(c.joiner->send);
    // Both objects are new and stand at their first record, so the refusal comes from the key and
    // not from a record out of turn.
    RecordOpener joinerOwn(c.joiner->receive);
    EXPECT_FALSE(openAll(joinerOwn, sealed(again, 2, payload)));
}

TEST_F(SecureLink, AnyChangedInvitationCharacterIsRefusedByTheHost) {
    const std::string invitation = makeInvitation();
    // First, last and inner positions are tried. All 528 bits carry data, so even a change in
    // character 87 alters the secret.
    for (std::size_t index : {0, 1, 45, 60, 87}) {
        std::string changed = invitation;
        // The replacement stays within the alphabet, so the changed text still decodes and it is
        // the handshake that must refuse it.
        changed[index] = changed[index] == 'A' ? 'B' : 'A';
        const Connection c = handshake(changed, invitation);
        EXPECT_FALSE(c.hostAcceptedJoiner) << "character " << index;
        EXPECT_FALSE(c.host);
    }
}

TEST_F(SecureLink, ProofsCannotBeReflectedOrReused) {
    const std::string invitation = makeInvitation();
    JoinerHandshake joiner(secretOf(invitation));
    HostHandshake host(secretOf(invitation));
    const auto hostKey = host.answer(joiner.hello());
    ASSERT_TRUE(hostKey);
    const auto joinerProof = joiner.prove(*hostKey);
    ASSERT_TRUE(joinerProof);
    EXPECT_FALSE(joiner.verifyHost(*joinerProof)) << "the joiner's own proof is no host proof";

    // A second host that saw the first exchange cannot pass the old proof for a new one.
    HostHandshake other(secretOf(invitation));
    // The hello and the invitation are the same as before and only the host is new, so a proof
    // must also depend on that host's own answer.
    ASSERT_TRUE(other.answer(joiner.hello()));
    EXPECT_FALSE(other.verifyJoiner(*joinerProof));

    auto hello = joiner.hello();
    // One wrong byte at the start of the hello is enough for a refusal. The host then has no
    // exchange to check a proof against, and the proof the first host could have taken fails too.
    hello[0] = 'X';
    HostHandshake strict(secretOf(invitation));
    EXPECT_FALSE(strict.answer(hello)) << "not our protocol";
    EXPECT_FALSE(strict.verifyJoiner(*joinerProof)) << "no proof before a hello";
}

// Gives each test a joiner's sealer and the matching host's opener, both before their first
// record. They are optionals because their keys exist only once SetUp has run the handshake.
class SealedRecords : public SecureLink {
protected:
    void SetUp() override {
        SecureLink::SetUp();
        const std::string invitation = makeInvitation();
        const Connection c = handshake(invitation, invitation);
        ASSERT_TRUE(c.joiner && c.host);
        sealer.emplace(c.joiner->send);
        opener.emplace(c.host->receive);
    }
    std::optional<RecordSealer> sealer;
    std::optional<RecordOpener> opener;
};

TEST_F(SealedRecords, EverySizeUpToTheLargestFrameOpensUnchangedAndInOrder) {
    std::vector<std::uint8_t> wire;
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> sent;
    // The sizes cover an empty payload, a single byte, one byte more than 64 KiB and the largest
    // payload a frame may carry.
    for (std::size_t size : {std::size_t {0}, std::size_t {1}, std::size_t {65537}, std::size_t {kMaxChannelPayload}}) {
        std::vector<std::uint8_t> payload(size);
        // The pattern depends on position and size, so shifted or mixed-up content shows. For
        // 65537 bytes it starts 1, 8, 15.
        for (std::size_t i = 0; i < size; ++i) payload[i] = static_cast<std::uint8_t>(i * 7 + size);
        // Gives kinds 1 to 4 here; the formula stays within 1 to 6, the range a peer may send.
        const std::uint32_t kind = static_cast<std::uint32_t>(sent.size() % 6 + 1);
        const auto record = sealed(*sealer, kind, payload);
        // A record is a 4-byte length, a 4-byte kind, the payload and the tag, so an empty payload
        // still takes 8 bytes plus the tag.
        EXPECT_EQ(record.size(), 4 + 4 + size + kRecordTagSize);
        wire.insert(wire.end(), record.begin(), record.end());
        sent.emplace_back(kind, std::move(payload));
    }
    const auto received = openAll(*opener, wire);
    ASSERT_TRUE(received);
    EXPECT_EQ(*received, sent);
}

TEST_F(SealedRecords, AlteredReplayedOrReorderedRecordsDoNotOpen) {
    const std::vector<std::uint8_t> payload(100, 0x5A);
    const auto first = sealed(*sealer, 3, payload);
    const auto second = sealed(*sealer, 3, payload);
    const std::size_t npos = std::string::npos;
    struct Case {
        const char* name;
        std::vector<const std::vector<std::uint8_t>*> order;
        // Byte 0 is in the length, byte 4 in the kind, and byte 60 is payload byte 52, as the
        // payload starts at 8. npos leaves the bytes unchanged.
        std::size_t flip;  // byte of the wire to change (in the first record)
    } cases[] = {
        {"length word", {&first, &second}, 0},
        {"kind", {&first, &second}, 4},
        {"payload", {&first, &second}, 60},
        {"tag", {&first, &second}, first.size() - 1},
        {"replayed", {&first, &first}, npos},
        {"reordered", {&second, &first}, npos},
        {"dropped", {&second}, npos},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> wire;
        // The second record matters when the length is altered: 120 becomes 121, and without a
        // following byte the reader would wait for more instead of failing.
        for (const auto* record : c.order) wire.insert(wire.end(), record->begin(), record->end());
        if (c.flip != npos) wire[c.flip] ^= 0x01;
        RecordOpener fresh = *opener;  // each case meets an opener that has opened nothing yet
        // In the replayed case the first copy opens and the second does not; openAll gives nothing
        // as soon as one record fails.
        EXPECT_FALSE(openAll(fresh, wire)) << c.name;
    }
    // The counterpart to the cases above: the same two records open from the same starting state,
    // so the refusals are due to the changes.
    RecordOpener fresh = *opener;
    std::vector<std::uint8_t> wire = first;
    wire.insert(wire.end(), second.begin(), second.end());
    EXPECT_TRUE(openAll(fresh, wire)) << "unchanged and in order";
}

TEST_F(SealedRecords, TheReaderRefusesImpossibleLengthsAndNonPeerKinds) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> wire;
    } cases[] = {
        {"too short for kind and tag", {19, 0, 0, 0}},
        {"longer than the largest frame", {21, 0, 0x80, 0}},
    };
    // The length counts kind, payload and tag. 19 is one below the 20 that kind and tag need, and
    // 0x800000 + 21 is one above the largest. Four bytes suffice for the verdict, before any of
    // the record has arrived.
    for (const Case& c : cases) {
        PeerReader reader;
        reader.append(c.wire);
        ChannelFrame message;
        EXPECT_EQ(reader.takeRecord(*opener, message), PeerReader::Step::invalid) << c.name;
    }
    // The records are sealed with the right keys, so only the kind can cause the refusal. A new
    // link for each kind keeps one refusal from affecting the next.
    for (std::uint32_t kind : {0u, 7u, 100u, 101u, 102u, 103u, 200u}) {
        const std::string invitation = makeInvitation();
        const Connection link = handshake(invitation, invitation);
        RecordSealer s(link.joiner->send);
        RecordOpener o(link.host->receive);
        EXPECT_FALSE(openAll(o, sealed(s, kind, {}))) << "kind " << kind << " never reaches the game";
    }
}

TEST_F(SealedRecords, RecordsSplitAtEveryByteAreAssembled) {
    const auto a = sealed(*sealer, 1, {9, 8, 7});
    const auto b = sealed(*sealer, 6, {});
    std::vector<std::uint8_t> wire = a;
    wire.insert(wire.end(), b.begin(), b.end());
    // The records made above serve only to give the length of the stream: 27 + 24 bytes, so 52
    // splits. Each split seals its own pair under new keys, because an opener that has moved on
    // would refuse the same records again.
    for (std::size_t split = 0; split <= wire.size(); ++split) {
        const std::string invitation = makeInvitation();
        const Connection link = handshake(invitation, invitation);
        RecordSealer s(link.joiner->send);
        RecordOpener o(link.host->receive);
        std::vector<std::uint8_t> stream = sealed(s, 1, {9, 8, 7});
        const auto tail = sealed(s, 6, {});
        stream.insert(stream.end(), tail.begin(), tail.end());
        PeerReader reader;
        std::vector<std::uint32_t> kinds;
        ChannelFrame message;
        for (auto piece : {std::span(stream).first(split), std::span(stream).subspan(split)}) {
            // The reader is kept across both pieces, so a record cut by the split is finished by
            // the second one.
            reader.append(piece);
            while (reader.takeRecord(o, message) == PeerReader::Step::ready) kinds.push_back(message.kind);
        }
        EXPECT_EQ(kinds, (std::vector<std::uint32_t> {1, 6})) << "split at " << split;
    }
}

TEST(PeerReaderBlocks, HandshakeMessagesAreTakenWhole) {
    PeerReader reader;
    std::span<const std::uint8_t> block;
    // 35 bytes are one short of a hello. The next 33 make 68, of which 36 are taken and 32 stay
    // buffered.
    reader.append(std::vector<std::uint8_t>(35, 1));
    EXPECT_EQ(reader.takeBlock(kJoinerHelloSize, block), PeerReader::Step::needMore);
    reader.append(std::vector<std::uint8_t>(33, 2));
    ASSERT_EQ(reader.takeBlock(kJoinerHelloSize, block), PeerReader::Step::ready);
    EXPECT_EQ(block.size(), kJoinerHelloSize);
    // The last byte of the block is the first of the second append, so the block spans both
    // pieces.
    EXPECT_EQ(block.back(), 2);
    EXPECT_EQ(reader.buffered(), 32u);
}

}  // namespace
}  // namespace morvath::transport
