/*
 * Two in-memory stream ends share one Shared, which holds a byte queue for each direction, so what
 * one side sends the other can receive at once without any socket. A test scripts faults and short
 * sends through public fields of an end. A private channel is imitated by a ListenerState held by
 * both the factory and its listener: connect() queues a client there and accept() takes it.
 * Nothing is locked, so both ends belong on one thread.
 */
#include "platform/net/fake_channel.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace morvath::plat {

struct FakeByteStream::Shared {
    struct Direction {
        std::vector<std::uint8_t> bytes;
        std::size_t readFrom = 0;
        bool writerClosed = false;
        bool readerClosed = false;
        std::size_t unread() const { return bytes.size() - readFrom; }
    };
    std::size_t capacity = 0;
    Direction toSide[2];  // toSide[n]: bytes travelling to side n
};

FakeByteStream::~FakeByteStream() { close(); }

void FakeByteStream::close() {
    // Ending a side stops both directions: the peer can still drain what was queued, while its
    // sends now report closed. Calling it again, as the destructor does, changes nothing.
    shared_->toSide[1 - side_].writerClosed = true;
    shared_->toSide[side_].readerClosed = true;
}

std::size_t FakeByteStream::unread() const { return shared_->toSide[side_].unread(); }

StreamResult FakeByteStream::send(std::span<const std::uint8_t> data) {
    if (nextSendFault) {
        const StreamStatus fault = *nextSendFault;
        nextSendFault.reset();
        return {fault, 0};
    }
    Shared::Direction& out = shared_->toSide[1 - side_];
    // The order decides the answer: an end that closed itself gets failed, a vanished reader gives
    // closed, and both are reported even for empty data.
    if (out.writerClosed) return {StreamStatus::failed, 0};
    if (out.readerClosed) return {StreamStatus::closed, 0};
    if (data.empty()) return {};
    // With capacity 10 and 7 unread, room is 3, so a send of 5 moves 3 and the caller keeps the
    // other 2. The min keeps the unsigned subtraction from wrapping.
    const std::size_t room = shared_->capacity - std::min(shared_->capacity, out.unread());
    const std::size_t count = std::min({data.size(), room, sendLimit});
    if (count == 0) return {StreamStatus::wouldBlock, 0};
    if (out.readFrom > 0 && out.readFrom == out.bytes.size()) {
        out.bytes.clear();
        out.readFrom = 0;
    }
    out.bytes.insert(out.bytes.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(count));
    return {StreamStatus::ok, count};
}

StreamResult FakeByteStream::receive(std::span<std::uint8_t> into) {
    ++receiveCalls;
    if (nextReceiveFault) {
        const StreamStatus fault = *nextReceiveFault;
        nextReceiveFault.reset();
        return {fault, 0};
    }
    Shared::Direction& in = shared_->toSide[side_];
    if (into.empty()) return {};
    const std::size_t count = std::min(into.size(), in.unread());
    if (count == 0) return {in.writerClosed ? StreamStatus::closed : StreamStatus::wouldBlock, 0};
    std::memcpy(into.data(), in.bytes.data() + in.readFrom, count);
    in.readFrom += count;
    if (in.readFrom == in.bytes.size()) {
        in.bytes.clear();
        in.readFrom = 0;
    }
    return {StreamStatus::ok, count};
}

FakeStreamPair makeFakeStreamPair(std::size_t capacity) {
    auto shared = std::make_shared<FakeByteStream::Shared>();
    shared->capacity = capacity;
    return {std::make_unique<FakeByteStream>(shared, 0), std::make_unique<FakeByteStream>(shared, 1)};
}

struct FakePrivateChannels::ListenerState {
    std::string address;
    std::deque<AcceptedClient> waiting;
    bool alive = true;
    bool tookClient = false;
};

namespace {
class FakeListener final : public PrivateChannelListener {
public:
    explicit FakeListener(std::shared_ptr<FakePrivateChannels::ListenerState> state) : state_(std::move(state)) {}
    // The factory may still hold this state, so the flag is how listening() learns that the
    // listener is gone.
    ~FakeListener() override { state_->alive = false; }
    std::string address() const override { return state_->address; }
    std::optional<AcceptedClient> accept() override {
        if (state_->tookClient || state_->waiting.empty()) return std::nullopt;
        AcceptedClient client = std::move(state_->waiting.front());
        // Destroying the other waiting streams closes them, so a further client that had connected
        // reads closed.
        state_->waiting.clear();
        state_->tookClient = true;
        return client;
    }

private:
    std::shared_ptr<FakePrivateChannels::ListenerState> state_;
};
}  // namespace

std::unique_ptr<PrivateChannelListener> FakePrivateChannels::open(const std::string& name, ChannelOpenFault& fault) {
    fault = failWith;
    if (failWith != ChannelOpenFault::none) return nullptr;
    ++opened;
    lastName = name;
    latest_ = std::make_shared<ListenerState>();
    latest_->address = "fake-channel/" + name;
    return std::make_unique<FakeListener>(latest_);
}

bool FakePrivateChannels::listening() const { return latest_ && latest_->alive && !latest_->tookClient; }

std::unique_ptr<FakeByteStream> FakePrivateChannels::connect(ChannelPeer peer, std::size_t capacity) {
    if (!listening()) return nullptr;
    FakeStreamPair pair = makeFakeStreamPair(capacity);
    // Taken before the move; moving the unique_ptr leaves the stream at the same address.
    serverEnd = pair.first.get();
    latest_->waiting.push_back({std::move(pair.first), peer});
    return std::move(pair.second);
}

}  // namespace morvath::plat
