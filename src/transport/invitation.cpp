/*
 * Makes invitation texts from random bytes and decodes them back to the secret. 66 bytes are 528
 * bits, exactly 88 characters of 6 bits, so no padding arises.
 */
#include "transport/invitation.h"

#include <sodium.h>

namespace morvath::transport {

std::string makeInvitation() {
    InvitationSecret secret;
    randombytes_buf(secret.data(), secret.size());
    // One more than the length, for the terminating zero libsodium writes.
    char text[kInvitationLength + 1] = {};
    sodium_bin2base64(text, sizeof text, secret.data(), secret.size(), sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
    std::string invitation(text, kInvitationLength);
    wipe(text, sizeof text);
    return invitation;
}

std::optional<InvitationSecret> decodeInvitation(std::string_view text) {
    if (text.size() != kInvitationLength) return std::nullopt;
    InvitationSecret secret;
    std::size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, libsodium stops at a foreign character without failing, so the end
    // position must be checked too.
    if (sodium_base642bin(secret.data(), secret.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0 ||
        length != secret.size() || end != text.data() + text.size())
        return std::nullopt;
    return secret;
}

}  // namespace morvath::transport
