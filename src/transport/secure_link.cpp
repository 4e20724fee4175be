/*
 * Proves to both sides that the other holds the invitation, then encrypts the records between
 * them. The joiner sends hello(), the host replies with answer(), the joiner sends the result of
 * prove(), the host checks it with verifyJoiner() and returns its own proof, and the joiner checks
 * that with verifyHost(). Both then hold the same two record keys, one per direction, for
 * RecordSealer and RecordOpener. Those two keep matching counters, so records must be opened in
 * the order they were sealed.
 */
#include "transport/secure_link.h"

#include <algorithm>
#include <cstring>
#include <sodium.h>
#include <string_view>

#include "core/little_endian.h"

namespace morvath::transport {

namespace {

constexpr std::string_view kHelloMagic = "MCT1";
// The labels and this context feed the key derivation, so both programs must use identical text or
// no proof will match.
constexpr char kKeyContext[crypto_kdf_CONTEXTBYTES + 1] = "MCoopTrn";
// Each value is both the libsodium subkey number and, less one, the key's slot in the schedule, so
// the values must stay contiguous from 1.
enum SubKey : std::uint64_t { kJoinerToHost = 1, kHostToJoiner = 2, kJoinerProof = 3, kHostProof = 4 };

// libsodium gets bare pointers to these buffers, so a size that differs must stop the build and
// not overrun memory.
static_assert(crypto_kx_PUBLICKEYBYTES == kPublicKeySize && crypto_kx_SECRETKEYBYTES == 32);
static_assert(crypto_kx_SESSIONKEYBYTES == kKeySize && crypto_auth_hmacsha512256_KEYBYTES == kKeySize);
static_assert(crypto_auth_hmacsha512256_BYTES == kProofSize);
static_assert(crypto_aead_chacha20poly1305_ietf_KEYBYTES == kKeySize);
static_assert(crypto_aead_chacha20poly1305_ietf_ABYTES == kRecordTagSize);

// The key both sides derive from the invitation's secret, kept apart from any other use of it.
Secret<kKeySize> invitationKeyOf(const InvitationSecret& invitation) {
    static constexpr std::string_view label = "MorvathCoopInvitation/1";
    Secret<kKeySize> key;
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, kKeySize);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(label.data()), label.size());
    crypto_generichash_update(&state, invitation.data(), invitation.size());
    crypto_generichash_final(&state, key.data(), kKeySize);
    // The hash state has absorbed the secret, so it is wiped like a key.
    wipe(&state, sizeof state);
    return key;
}

// A hash of everything both sides saw, so each proof is bound to this one exchange.
std::array<std::uint8_t, 32> transcriptOf(const std::uint8_t* joinerKey, const std::uint8_t* hostKey) {
    static constexpr std::string_view label = "MorvathCoopTransport/1";
    std::array<std::uint8_t, 32> transcript {};
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, transcript.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(label.data()), label.size());
    // The joiner's key goes first on both sides; swapping the order on one side would give
    // different transcripts and failing proofs.
    crypto_generichash_update(&state, joinerKey, kPublicKeySize);
    crypto_generichash_update(&state, hostKey, kPublicKeySize);
    crypto_generichash_final(&state, transcript.data(), transcript.size());
    return transcript;
}

// The four keys of a connection: both directions' record keys and both proof keys, from the
// invitation and the key exchange together (neither alone gives them).
void deriveSchedule(const Secret<kKeySize>& invitationKey, const std::uint8_t* joinerToHost,
                    const std::uint8_t* hostToJoiner, const std::array<std::uint8_t, 32>& transcript,
                    Secret<4 * kKeySize>& schedule) {
    Secret<crypto_kdf_KEYBYTES> master;
    crypto_generichash_state state;
    // The invitation key is the hash key, and the exchanged keys and transcript are its input. The
    // joiner-to-host key goes first on either side, whichever of the two is its own sending key.
    crypto_generichash_init(&state, invitationKey.data(), kKeySize, master.size());
    crypto_generichash_update(&state, joinerToHost, kKeySize);
    crypto_generichash_update(&state, hostToJoiner, kKeySize);
    crypto_generichash_update(&state, transcript.data(), transcript.size());
    crypto_generichash_final(&state, master.data(), master.size());
    wipe(&state, sizeof state);
    for (std::uint64_t id : {kJoinerToHost, kHostToJoiner, kJoinerProof, kHostProof})
        crypto_kdf_derive_from_key(schedule.data() + (id - 1) * kKeySize, kKeySize, id, kKeyContext, master.data());
}

const std::uint8_t* subKey(const Secret<4 * kKeySize>& schedule, SubKey id) {
    return schedule.data() + (id - 1) * kKeySize;
}

SessionKey copyKey(const std::uint8_t* key) {
    SessionKey out;
    std::memcpy(out.data(), key, kKeySize);
    return out;
}

Proof proofOf(const Secret<4 * kKeySize>& schedule, SubKey id, const std::array<std::uint8_t, 32>& transcript) {
    Proof proof {};
    // Each side's proof uses its own subkey, so a proof sent back to its maker does not verify.
    crypto_auth_hmacsha512256(proof.data(), transcript.data(), transcript.size(), subKey(schedule, id));
    return proof;
}

bool proofHolds(const Secret<4 * kKeySize>& schedule, SubKey id, const std::array<std::uint8_t, 32>& transcript,
                std::span<const std::uint8_t, kProofSize> proof) {
    // libsodium's verify compares in constant time, so timing does not tell how many bytes
    // matched.
    return crypto_auth_hmacsha512256_verify(proof.data(), transcript.data(), transcript.size(), subKey(schedule, id)) ==
           0;
}

void nonceOf(std::uint64_t counter, unsigned char (&nonce)[crypto_aead_chacha20poly1305_ietf_NPUBBYTES]) {
    std::memset(nonce, 0, sizeof nonce);
    // Four zero bytes, then the counter in little-endian order: counter 258 gives 2, 1 and six
    // zeros after the first four. A nonce must never repeat under one key; the two directions may
    // use equal counters because their keys differ.
    for (int i = 0; i < 8; ++i) nonce[4 + i] = static_cast<unsigned char>(counter >> (8 * i));
}

}  // namespace

JoinerHandshake::JoinerHandshake(const InvitationSecret& invitation) : invitationKey_(invitationKeyOf(invitation)) {
    // A new key pair for each handshake object, so a new attempt needs a new object.
    crypto_kx_keypair(publicKey_.data(), privateKey_.data());
}

std::array<std::uint8_t, kJoinerHelloSize> JoinerHandshake::hello() const {
    std::array<std::uint8_t, kJoinerHelloSize> hello {};
    std::copy(kHelloMagic.begin(), kHelloMagic.end(), hello.begin());
    std::copy(publicKey_.begin(), publicKey_.end(), hello.begin() + kHelloMagic.size());
    return hello;
}

std::optional<Proof> JoinerHandshake::prove(std::span<const std::uint8_t, kPublicKeySize> hostKey) {
    // Works once: the private key is wiped below, and a second host key must not replace the
    // schedule already proved.
    if (proved_) return std::nullopt;
    Secret<kKeySize> hostToJoiner, joinerToHost;
    // The client call returns the receiving key first and the host's server call does the same, so
    // the names cross over: what the joiner receives with is what the host sends with.
    if (crypto_kx_client_session_keys(hostToJoiner.data(), joinerToHost.data(), publicKey_.data(), privateKey_.data(),
                                      hostKey.data()) != 0)
        return std::nullopt;
    wipe(privateKey_.data(), privateKey_.size());
    transcript_ = transcriptOf(publicKey_.data(), hostKey.data());
    deriveSchedule(invitationKey_, joinerToHost.data(), hostToJoiner.data(), transcript_, schedule_);
    proved_ = true;
    return proofOf(schedule_, kJoinerProof, transcript_);
}

std::optional<SessionKeys> JoinerHandshake::verifyHost(std::span<const std::uint8_t, kProofSize> proof) const {
    if (!proved_ || !proofHolds(schedule_, kHostProof, transcript_, proof)) return std::nullopt;
    // Each side lists its own sending direction first; the host returns the same two keys the
    // other way round.
    return SessionKeys {copyKey(subKey(schedule_, kJoinerToHost)), copyKey(subKey(schedule_, kHostToJoiner))};
}

HostHandshake::HostHandshake(const InvitationSecret& invitation) : invitationKey_(invitationKeyOf(invitation)) {}

std::optional<std::array<std::uint8_t, kPublicKeySize>> HostHandshake::answer(
    std::span<const std::uint8_t, kJoinerHelloSize> hello) {
    // One answer per handshake. A wrong magic is refused before any key is made.
    if (answered_ || !std::equal(kHelloMagic.begin(), kHelloMagic.end(), hello.begin())) return std::nullopt;
    const std::uint8_t* joinerKey = hello.data() + kHelloMagic.size();
    std::array<std::uint8_t, kPublicKeySize> publicKey {};
    Secret<32> privateKey;
    crypto_kx_keypair(publicKey.data(), privateKey.data());
    Secret<kKeySize> joinerToHost, hostToJoiner;
    if (crypto_kx_server_session_keys(joinerToHost.data(), hostToJoiner.data(), publicKey.data(), privateKey.data(),
                                      joinerKey) != 0)
        return std::nullopt;
    transcript_ = transcriptOf(joinerKey, publicKey.data());
    deriveSchedule(invitationKey_, joinerToHost.data(), hostToJoiner.data(), transcript_, schedule_);
    // Set only once the schedule is complete, since verifyJoiner() relies on it.
    answered_ = true;
    return publicKey;
}

std::optional<HostHandshake::Accepted> HostHandshake::verifyJoiner(std::span<const std::uint8_t, kProofSize> proof) const {
    if (!answered_ || !proofHolds(schedule_, kJoinerProof, transcript_, proof)) return std::nullopt;
    // The host's proof is made only after the joiner's has held, so a peer without the invitation
    // never receives one.
    return Accepted {proofOf(schedule_, kHostProof, transcript_),
                     {copyKey(subKey(schedule_, kHostToJoiner)), copyKey(subKey(schedule_, kJoinerToHost))}};
}

void RecordSealer::seal(std::uint32_t kind, std::span<const std::uint8_t> payload, ByteQueue& out) {
    // The encrypted part is the kind and the payload; the length word counts that part plus the
    // tag. A 10-byte payload gives 14 plain bytes and, with the 16-byte tag, a length of 30.
    const std::size_t plain = 4 + payload.size();
    const std::uint32_t sealed = static_cast<std::uint32_t>(plain + kRecordTagSize);
    // The record is built directly in the queue. Growing may move the queue's storage, so the
    // payload must not point into it.
    std::span<std::uint8_t> record = out.grow(kRecordLengthSize + sealed);
    for (int i = 0; i < 4; ++i) {
        record[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(sealed >> (8 * i));
        record[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(kind >> (8 * i));
    }
    if (!payload.empty()) std::memcpy(record.data() + 8, payload.data(), payload.size());
    unsigned char nonce[crypto_aead_chacha20poly1305_ietf_NPUBBYTES];
    // The counter moves on with every record, which keeps each nonce unique under this key.
    nonceOf(counter_++, nonce);
    std::uint8_t* body = record.data() + kRecordLengthSize;
    // Encrypts in place and puts the tag right behind the text. The length word stays readable but
    // is authenticated as associated data, so a changed length makes opening fail.
    crypto_aead_chacha20poly1305_ietf_encrypt_detached(body, body + plain, nullptr, body, plain, record.data(),
                                                       kRecordLengthSize, nullptr, nonce, key_.data());
}

bool RecordOpener::open(std::span<const std::uint8_t, kRecordLengthSize> header, std::span<std::uint8_t> sealed,
                        ChannelFrame& message) {
    // One failure is final: later records are refused without being tried. The sizes are checked
    // first because the lengths below come from subtraction.
    if (broken_ || sealed.size() < kMinSealedSize || sealed.size() > kMaxSealedSize ||
        le::u32(header.data()) != sealed.size()) {
        broken_ = true;
        return false;
    }
    unsigned char nonce[crypto_aead_chacha20poly1305_ietf_NPUBBYTES];
    // The counter is not sent, so a lost, repeated or reordered record meets the wrong nonce and
    // does not open.
    nonceOf(counter_, nonce);
    const std::size_t plain = sealed.size() - kRecordTagSize;
    if (crypto_aead_chacha20poly1305_ietf_decrypt_detached(sealed.data(), nullptr, sealed.data(), plain,
                                                           sealed.data() + plain, header.data(), kRecordLengthSize,
                                                           nonce, key_.data()) != 0) {
        broken_ = true;
        return false;
    }
    // Moves on only after a record opens, in step with the sealer.
    ++counter_;
    // Kind and payload are read only after the tag has held. The payload is a view into the
    // caller's buffer, now decrypted, and lasts only as long as that buffer.
    message.kind = le::u32(sealed.data());
    message.payload = sealed.subspan(4, plain - 4);
    return true;
}

}  // namespace morvath::transport
