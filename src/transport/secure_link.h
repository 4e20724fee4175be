#pragma once
// How two transports trust each other. The joiner and the host each make a fresh X25519 key
// pair for the connection and exchange the public halves; then each proves, with an HMAC over
// both public keys under a key derived from the invitation's secret and the key exchange, that
// it holds the invitation. The joiner proves first and the host answers only a valid proof, so a
// stranger learns nothing but a public key. The secret itself never crosses the network.
//
// Wire, in order:  joiner -> host  "MCT1" + joiner key (36 bytes)
//                  host -> joiner  host key (32)
//                  joiner -> host  joiner proof (32)
//                  host -> joiner  host proof (32)
// then sealed records both ways (see RecordSealer).
//
// A host with no room for another handshake (strangers crowd its port) answers a new connection
// with the four bytes "MCTB" instead of its key, then closes it; the joiner tells its player the
// host is busy. No key is four bytes long, so the two answers cannot be confused.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "transport/channel_frame.h"
#include "transport/invitation.h"

namespace morvath::transport {

inline constexpr std::size_t kJoinerHelloSize = 36;
inline constexpr std::size_t kPublicKeySize = 32;
inline constexpr std::size_t kProofSize = 32;
inline constexpr std::size_t kKeySize = 32;
inline constexpr std::array<std::uint8_t, 4> kHostBusyNotice = {'M', 'C', 'T', 'B'};

using Proof = std::array<std::uint8_t, kProofSize>;
using SessionKey = Secret<kKeySize>;

struct SessionKeys {
    SessionKey send;
    SessionKey receive;
};

class JoinerHandshake {
public:
    explicit JoinerHandshake(const InvitationSecret& invitation);
    std::array<std::uint8_t, kJoinerHelloSize> hello() const;
    // Takes the host's public key and returns the joiner's proof; nothing for an unusable key.
    std::optional<Proof> prove(std::span<const std::uint8_t, kPublicKeySize> hostKey);
    // Checks the host's proof in constant time; the session keys when the host holds the secret.
    std::optional<SessionKeys> verifyHost(std::span<const std::uint8_t, kProofSize> proof) const;

private:
    Secret<kKeySize> invitationKey_;
    std::array<std::uint8_t, kPublicKeySize> publicKey_ {};
    Secret<32> privateKey_;
    Secret<4 * kKeySize> schedule_;
    std::array<std::uint8_t, 32> transcript_ {};
    bool proved_ = false;
};

class HostHandshake {
public:
    explicit HostHandshake(const InvitationSecret& invitation);
    // Takes the joiner's hello and returns the host's public key; nothing when it is no hello.
    std::optional<std::array<std::uint8_t, kPublicKeySize>> answer(std::span<const std::uint8_t, kJoinerHelloSize> hello);
    struct Accepted {
        Proof proof;  // the host's own proof, for the joiner
        SessionKeys keys;
    };
    // Checks the joiner's proof in constant time.
    std::optional<Accepted> verifyJoiner(std::span<const std::uint8_t, kProofSize> proof) const;

private:
    Secret<kKeySize> invitationKey_;
    Secret<4 * kKeySize> schedule_;
    std::array<std::uint8_t, 32> transcript_ {};
    bool answered_ = false;
};

// Sealed records: u32 length n of what follows, then n bytes: the kind (u32) and the payload,
// encrypted and authenticated with ChaCha20-Poly1305 (the length is authenticated too). The nonce
// is a per-direction counter that both ends keep, so a record that is altered, replayed, dropped
// or reordered fails to open.
inline constexpr std::size_t kRecordLengthSize = 4;
inline constexpr std::size_t kRecordTagSize = 16;
inline constexpr std::size_t kMinSealedSize = 4 + kRecordTagSize;
inline constexpr std::size_t kMaxSealedSize = 4 + kMaxChannelPayload + kRecordTagSize;

class RecordSealer {
public:
    explicit RecordSealer(const SessionKey& key) : key_(key) {}
    // Appends one sealed record (length, ciphertext, tag) to `out`.
    void seal(std::uint32_t kind, std::span<const std::uint8_t> payload, ByteQueue& out);

private:
    SessionKey key_;
    std::uint64_t counter_ = 0;
};

class RecordOpener {
public:
    explicit RecordOpener(const SessionKey& key) : key_(key) {}
    // Opens, in place, the record whose length word is `header` and whose `sealed` bytes follow
    // it. False when it does not open; the opener then refuses everything after it.
    bool open(std::span<const std::uint8_t, kRecordLengthSize> header, std::span<std::uint8_t> sealed,
              ChannelFrame& message);

private:
    SessionKey key_;
    std::uint64_t counter_ = 0;
    bool broken_ = false;
};

}  // namespace morvath::transport
