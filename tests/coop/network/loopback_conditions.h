#pragma once
// Network conditions for the transport tests, made on the loopback range without root: a path
// with a delay each way between a joiner and the host, and a crowd of strangers who open
// connections to the host's port from 127.0.0.2 upwards and say nothing. Both run on their own
// thread until destroyed, and stop by themselves after a bounded time.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/readiness.h"
#include "platform/net/tcp.h"
#include "transport/byte_queue.h"

namespace morvath::coop::testing {

using Clock = std::chrono::steady_clock;

// Accepts one joiner on a port of its own and carries its connection to the host's port as a
// network `delay` away would: the host sees the connection `delay` after the joiner made it, and
// every byte `delay` after it was sent, both ways. An end that closes is closed at the other end
// once what it sent before has arrived.
class DelayedPath {
public:
    DelayedPath(std::uint16_t hostPort, std::chrono::milliseconds delay) : hostPort_(hostPort), delay_(delay) {
        plat::TcpFault fault {};
        listener_ = plat::listenTcp(0, fault);
        thread_ = std::thread([this] { run(); });
    }
    ~DelayedPath() {
        stop_ = true;
        thread_.join();
    }
    DelayedPath(const DelayedPath&) = delete;
    DelayedPath& operator=(const DelayedPath&) = delete;
    std::uint16_t port() const { return listener_ ? listener_->port() : 0; }

private:
    struct Leg {
        std::unique_ptr<plat::ByteStream> from;
        std::deque<std::pair<Clock::time_point, std::vector<std::uint8_t>>> inFlight;
        transport::ByteQueue arriving;
        std::optional<Clock::time_point> closedAt;  // when the end of the data arrives
    };

    void run() {
        const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(60);
        Leg up, down;
        while (!stop_ && !up.from && Clock::now() < giveUp) {
            up.from = listener_->accept();
            if (!up.from) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const Clock::time_point hostSees = Clock::now() + delay_;
        while (!stop_ && Clock::now() < giveUp) {
            if (!down.from && Clock::now() >= hostSees) {
                plat::TcpFault fault {};
                down.from = plat::connectTcp("127.0.0.1", hostPort_, 2000, fault);
                if (!down.from) return;
            }
            receive(up);
            if (down.from) receive(down);
            if (down.from && (!deliver(up, *down.from) || !deliver(down, *up.from))) return;
            plat::ReadinessWatch watches[2] = {{up.from->readinessHandle(), !up.closedAt, false},
                                               {down.from ? down.from->readinessHandle() : -1, !down.closedAt, false}};
            plat::waitForReadiness(watches, 1);
        }
    }

    void receive(Leg& leg) {
        std::uint8_t chunk[65536];
        while (!leg.closedAt) {
            const plat::StreamResult got = leg.from->receive(chunk);
            if (got.status == plat::StreamStatus::wouldBlock) return;
            if (got.status != plat::StreamStatus::ok) {
                leg.closedAt = Clock::now() + delay_;
                return;
            }
            leg.inFlight.emplace_back(Clock::now() + delay_, std::vector<std::uint8_t>(chunk, chunk + got.bytes));
        }
    }

    // Hands on what has arrived by now; false once the leg's end has arrived (the path closes).
    bool deliver(Leg& leg, plat::ByteStream& to) {
        const Clock::time_point now = Clock::now();
        while (!leg.inFlight.empty() && leg.inFlight.front().first <= now) {
            leg.arriving.append(leg.inFlight.front().second);
            leg.inFlight.pop_front();
        }
        while (!leg.arriving.empty()) {
            const plat::StreamResult sent = to.send(leg.arriving.view());
            if (sent.status == plat::StreamStatus::wouldBlock) break;
            if (sent.status != plat::StreamStatus::ok) return false;
            leg.arriving.consume(sent.bytes);
        }
        return !(leg.closedAt && *leg.closedAt <= now && leg.inFlight.empty() && leg.arriving.empty());
    }

    std::uint16_t hostPort_;
    std::chrono::milliseconds delay_;
    std::unique_ptr<plat::TcpListener> listener_;
    std::atomic<bool> stop_ {false};
    std::thread thread_;
};

// Strangers opening `perSecond` connections a second to the host's port, from `addresses`
// loopback addresses starting at 127.0.0.2 in turn, and holding each open without a byte for
// `hold` (or until the host closes it). At most `limit` are opened in all.
class IdleFlood {
public:
    IdleFlood(std::uint16_t hostPort, int perSecond, int addresses = 200,
              std::chrono::milliseconds hold = std::chrono::milliseconds(300), int limit = 60000)
        : hostPort_(hostPort), perSecond_(perSecond), addresses_(addresses), hold_(hold), limit_(limit) {
        thread_ = std::thread([this] { run(); });
    }
    ~IdleFlood() {
        stop_ = true;
        thread_.join();
    }
    IdleFlood(const IdleFlood&) = delete;
    IdleFlood& operator=(const IdleFlood&) = delete;

    // Connections opened so far.
    int opened() const { return opened_; }

    static std::string address(int index) { return "127.0.0." + std::to_string(2 + index); }

private:
    void run() {
        std::deque<std::pair<Clock::time_point, std::unique_ptr<plat::ByteStream>>> held;
        const Clock::time_point start = Clock::now();
        int attempts = 0;
        while (!stop_ && attempts < limit_) {
            // As many as are due by now, so a late wake-up catches up.
            const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
            const long long due = elapsed.count() * perSecond_ / 1000000;
            for (; attempts < due && attempts < limit_ && !stop_; ++attempts) {
                plat::TcpFault fault {};
                auto stream = plat::connectTcp("127.0.0.1", hostPort_, 200, fault, address(attempts % addresses_));
                if (!stream) continue;
                ++opened_;
                held.emplace_back(Clock::now() + hold_, std::move(stream));
            }
            while (!held.empty() && held.front().first <= Clock::now()) held.pop_front();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::uint16_t hostPort_;
    int perSecond_;
    int addresses_;
    std::chrono::milliseconds hold_;
    int limit_;
    std::atomic<int> opened_ {0};
    std::atomic<bool> stop_ {false};
    std::thread thread_;
};

}  // namespace morvath::coop::testing
