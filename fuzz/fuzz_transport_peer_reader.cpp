// Arbitrary bytes as what a co-op transport reads from the network. With the first byte even they
// are the raw wire: the host's handshake must refuse them and no record may open. With it odd
// they describe records (kind, payload length, payload) that a sealer with the right key seals;
// the reader, fed the wire in pieces, must give back exactly the peer-kind records in order and
// stop at the first record of any other kind.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/little_endian.h"
#include "transport/peer_reader.h"
#include "transport/secure_link.h"

namespace {

using namespace morvath::transport;
using Message = std::pair<std::uint32_t, std::vector<std::uint8_t>>;

SessionKey fixedKey() {
    SessionKey key;
    for (std::size_t i = 0; i < key.size(); ++i) key.bytes[i] = static_cast<std::uint8_t>(i * 29 + 7);
    return key;
}

// Feeds `wire` in pieces of `piece` bytes; the records that opened and whether the stream broke.
std::pair<std::vector<Message>, bool> readAll(std::span<const std::uint8_t> wire, std::size_t piece) {
    RecordOpener opener(fixedKey());
    PeerReader reader;
    std::vector<Message> opened;
    for (std::size_t at = 0; at < wire.size();) {
        const std::size_t take = std::min(piece, wire.size() - at);
        reader.append(wire.subspan(at, take));
        at += take;
        ChannelFrame message;
        for (;;) {
            const PeerReader::Step step = reader.takeRecord(opener, message);
            if (step == PeerReader::Step::invalid) return {opened, true};
            if (step == PeerReader::Step::needMore) break;
            opened.emplace_back(message.kind, std::vector<std::uint8_t>(message.payload.begin(), message.payload.end()));
        }
    }
    return {opened, false};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static const bool ready = initialiseCrypto();
    if (!ready) __builtin_trap();
    const std::size_t piece = std::size_t {data[1]} + 1;
    const std::span<const std::uint8_t> rest(data + 2, size - 2);

    if (data[0] % 2 == 0) {
        InvitationSecret secret;
        HostHandshake host(secret);
        if (rest.size() >= kJoinerHelloSize + kProofSize) {
            if (host.answer(rest.first<kJoinerHelloSize>()) &&
                host.verifyJoiner(rest.subspan(kJoinerHelloSize).first<kProofSize>()))
                __builtin_trap();  // a proof made without the secret
        }
        if (!readAll(rest, piece).first.empty()) __builtin_trap();  // nothing forged opens
        return 0;
    }

    // Records described by the input: u32 kind, u16 length, then the payload bytes.
    RecordSealer sealer(fixedKey());
    ByteQueue wire;
    std::vector<Message> sealed;
    std::size_t at = 0;
    while (rest.size() - at >= 6) {
        const std::uint32_t kind = morvath::le::u32(rest.data() + at);
        const std::size_t length = std::min<std::size_t>(morvath::le::u16(rest.data() + at + 4), rest.size() - at - 6);
        const std::span<const std::uint8_t> payload = rest.subspan(at + 6, length);
        sealer.seal(kind, payload, wire);
        sealed.emplace_back(kind, std::vector<std::uint8_t>(payload.begin(), payload.end()));
        at += 6 + length;
    }
    std::vector<Message> expected;
    bool breaks = false;
    for (const Message& m : sealed) {
        if (!isPeerKind(m.first)) {
            breaks = true;
            break;
        }
        expected.push_back(m);
    }
    const auto [opened, broke] = readAll(wire.view(), piece);
    if (opened != expected || broke != breaks) __builtin_trap();
    return 0;
}
