// Arbitrary bytes as what the game's co-op session reads from its transport program's channel,
// in pieces of arbitrary sizes. The frame reader must split them the same way however they are
// cut, and the session must stay within its bounds: at most 64 queued messages, short clean
// status texts, and an inactive session once anything is wrong.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "coop/network/coop_session.h"
#include "platform/net/fake_channel.h"
#include "platform/system/fake_child_process.h"
#include "platform/system/process.h"
#include "transport/channel_frame.h"

namespace {

using namespace morvath;

bool anyKind(std::uint32_t kind) { return kind <= 6 || (kind >= 100 && kind <= 103); }

struct Frames {
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> frames;
    bool invalid = false;
};

// Reads `stream` in pieces whose sizes cycle through `cuts` (nothing cut when it is empty).
Frames readInPieces(std::span<const std::uint8_t> stream, std::span<const std::uint8_t> cuts) {
    transport::ChannelFrameReader reader(anyKind);
    Frames out;
    std::size_t at = 0, cut = 0;
    while (at < stream.size() && !out.invalid) {
        const std::size_t piece = cuts.empty() ? stream.size() : std::size_t {cuts[cut++ % cuts.size()]} + 1;
        const std::size_t take = std::min(piece, stream.size() - at);
        reader.append(stream.subspan(at, take));
        at += take;
        transport::ChannelFrame frame;
        for (;;) {
            const auto step = reader.next(frame);
            if (step == transport::ChannelFrameReader::Step::invalid) out.invalid = true;
            if (step != transport::ChannelFrameReader::Step::frame) break;
            out.frames.emplace_back(frame.kind, std::vector<std::uint8_t>(frame.payload.begin(), frame.payload.end()));
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t cutCount = data[0] % 8;
    if (size < 1 + cutCount) return 0;
    const std::span<const std::uint8_t> cuts(data + 1, cutCount);
    const std::span<const std::uint8_t> stream(data + 1 + cutCount, size - 1 - cutCount);

    const Frames whole = readInPieces(stream, {});
    const Frames pieces = readInPieces(stream, cuts);
    if (whole.invalid != pieces.invalid || whole.frames != pieces.frames) __builtin_trap();

    plat::FakePrivateChannels channels;
    plat::FakeChildLauncher launcher;
    static plat::ManualClock clock(100000);
    static const std::filesystem::path program = plat::executablePath();
    coop::CoopSessionOwner session;
    coop::createCoopSession(session, {&channels, &launcher, &clock, program});
    if (!coop::hostCoopSession(*session, 27872)) __builtin_trap();
    auto transport = channels.connect({launcher.latest().processId, true});
    coop::pumpCoopTransport(*session);
    std::size_t at = 0, cut = 0;
    while (at < stream.size() && coop::isCoopSessionActive(*session)) {
        const std::size_t take = std::min<std::size_t>(cuts.empty() ? stream.size() : cuts[cut++ % cuts.size()] + 1u,
                                                       stream.size() - at);
        transport->send(stream.subspan(at, take));
        at += take;
        coop::pumpCoopTransport(*session);
        const std::string& status = coop::coopStatusText(*session);
        if (status.size() > coop::kCoopTransportTextLimit) __builtin_trap();
        for (char c : status)
            if (static_cast<unsigned char>(c) < 0x20) __builtin_trap();
        if (coop::takeCoopMessages(*session).size() > coop::kCoopMaxQueuedMessages) __builtin_trap();
    }
    if (whole.invalid && at == stream.size()) {
        for (int i = 0; i < 16 && coop::isCoopSessionActive(*session); ++i) coop::pumpCoopTransport(*session);
        if (coop::isCoopSessionActive(*session)) __builtin_trap();  // a broken stream never goes unnoticed
    }
    return 0;
}
