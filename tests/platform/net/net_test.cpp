// The private channel, TCP, readiness waits and child processes on the real system (loopback
// only), and the fakes the co-op tests script.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/net/fake_channel.h"
#include "platform/net/private_channel.h"
#include "platform/net/readiness.h"
#include "platform/net/tcp.h"
#include "platform/system/child_process.h"

namespace morvath::plat {
namespace {

// Takes the length from the text, so no terminating zero is included: "hello across" becomes 12
// bytes.
std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Receives until `count` bytes arrived or a second passed.
std::vector<std::uint8_t> receiveAll(ByteStream& stream, std::size_t count) {
    std::vector<std::uint8_t> got;
    // The deadline keeps a lost byte from hanging the test run; the caller then sees a short
    // result and its comparison fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    std::uint8_t chunk[4096];
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
        const StreamResult r = stream.receive(chunk);
        // A stream may deliver the data in pieces, so chunks are appended until there are enough.
        // A whole chunk is kept, so the result can be longer than `count`. A closed or failed
        // stream ends the loop with whatever came before it.
        if (r.status == StreamStatus::ok) got.insert(got.end(), chunk, chunk + r.bytes);
        else if (r.status != StreamStatus::wouldBlock) break;
        else {
            // Waits for data in short slices instead of spinning on wouldBlock, and the loop looks
            // at the deadline again after each slice.
            ReadinessWatch watch {stream.readinessHandle(), true, false};
            waitForReadiness({&watch, 1}, 50);
        }
    }
    return got;
}

TEST(PrivateChannel, OneClientOfThisUserIsSeenWithItsProcessIdAndTheNameVanishes) {
    HostPrivateChannels channels;
    // Starts as a fault, so the check for none proves that a successful open() writes the value
    // and does not just leave it alone.
    ChannelOpenFault fault = ChannelOpenFault::cannotCreate;
    auto listener = channels.open("MorvathCoop-{00000000-0000-4000-8000-000000000000}", fault);
    ASSERT_TRUE(listener);
    EXPECT_EQ(fault, ChannelOpenFault::none);
    const std::filesystem::path path = listener->address();
    EXPECT_EQ(path.filename(), "MorvathCoop-{00000000-0000-4000-8000-000000000000}");
    const auto folderMode = std::filesystem::status(path.parent_path()).permissions();
    EXPECT_EQ(folderMode, std::filesystem::perms::owner_all) << "only the owner may reach the socket";
    // accept() does not block: without a waiting client it returns empty at once.
    EXPECT_FALSE(listener->accept()) << "nobody connected yet";

    auto client = connectPrivateChannel(listener->address());
    ASSERT_TRUE(client);
    auto accepted = listener->accept();
    ASSERT_TRUE(accepted);
    // Client and listener live in this one process, so the peer's process id must be our own.
    EXPECT_EQ(accepted->peer.processId, currentProcessId());
    EXPECT_TRUE(accepted->peer.sameUser);
    // Taking the client removes the socket and its folder, though the listener object still
    // exists. The connection already made does not depend on the name, as the bytes sent below
    // show.
    EXPECT_FALSE(std::filesystem::exists(path)) << "a second client must find nothing";
    EXPECT_FALSE(std::filesystem::exists(path.parent_path()));
    EXPECT_FALSE(connectPrivateChannel(listener->address()));

    const auto hello = bytes("hello across");
    ASSERT_EQ(client->send(hello).bytes, hello.size());
    EXPECT_EQ(receiveAll(*accepted->stream, hello.size()), hello);
    // The greeting has been read in full, so the next receive meets the end of the stream and not
    // leftover data. Sending to the departed client reports closed as well.
    client.reset();
    std::uint8_t byte = 0;
    EXPECT_EQ(accepted->stream->receive({&byte, 1}).status, StreamStatus::closed);
    EXPECT_EQ(accepted->stream->send(hello).status, StreamStatus::closed);
}

TEST(PrivateChannel, DroppingAnUnusedListenerRemovesItsFolder) {
    HostPrivateChannels channels;
    ChannelOpenFault fault {};
    auto listener = channels.open("unused", fault);
    ASSERT_TRUE(listener);
    // Read before the reset, since the listener is the one that knows its address.
    const std::filesystem::path folder = std::filesystem::path(listener->address()).parent_path();
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    listener.reset();
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(Tcp, LoopbackConnectionCarriesBytesBothWays) {
    TcpFault fault = TcpFault::failed;
    // Port 0 lets the system pick a free port, so the test cannot collide with another program;
    // port() then tells the client where to connect.
    auto listener = listenTcp(0, fault);
    ASSERT_TRUE(listener);
    EXPECT_EQ(fault, TcpFault::none);
    ASSERT_NE(listener->port(), 0);
    EXPECT_FALSE(listener->accept());

    auto client = connectTcp("127.0.0.1", listener->port(), 2000, fault);
    ASSERT_TRUE(client) << static_cast<int>(fault);
    std::unique_ptr<ByteStream> server;
    ReadinessWatch watch {listener->readinessHandle(), true, false};
    // A finished connect on the client's side need not mean that the listener can accept already,
    // so the test waits for readiness before its single accept().
    ASSERT_TRUE(waitForReadiness({&watch, 1}, 2000));
    EXPECT_TRUE(watch.readable);
    server = listener->accept();
    ASSERT_TRUE(server);

    const auto ping = bytes("ping"), pong = bytes("pong!");
    ASSERT_EQ(client->send(ping).bytes, ping.size());
    EXPECT_EQ(receiveAll(*server, ping.size()), ping);
    ASSERT_EQ(server->send(pong).bytes, pong.size());
    EXPECT_EQ(receiveAll(*client, pong.size()), pong);

    server.reset();
    std::uint8_t byte = 0;
    // Asking for one byte that never comes waits until the close has reached the client. The
    // result is empty, and the receive after it shows that closed is a lasting state.
    EXPECT_EQ(receiveAll(*client, 1).size(), 0u);
    EXPECT_EQ(client->receive({&byte, 1}).status, StreamStatus::closed);
}

TEST(Tcp, TheListenerSeesTheAddressAConnectionCameFrom) {
    TcpFault fault = TcpFault::failed;
    auto listener = listenTcp(0, fault);
    ASSERT_TRUE(listener);
    for (const auto& [from, address] : {std::pair{"127.0.0.1", 0x7F000001u}, std::pair{"127.0.0.5", 0x7F000005u}}) {
        auto client = connectTcp("127.0.0.1", listener->port(), 2000, fault, from);
        ASSERT_TRUE(client) << from;
        ReadinessWatch watch {listener->readinessHandle(), true, false};
        ASSERT_TRUE(waitForReadiness({&watch, 1}, 2000));
        std::uint32_t peer = 0;
        EXPECT_TRUE(listener->accept(&peer)) << from;
        EXPECT_EQ(peer, address) << from;
    }
    // The target is valid here, so the fault comes from the source address, which has three parts
    // instead of four.
    EXPECT_FALSE(connectTcp("127.0.0.1", listener->port(), 2000, fault, "127.0.0"));
    EXPECT_EQ(fault, TcpFault::invalidAddress);
}

TEST(Tcp, FaultsAreToldApart) {
    TcpFault fault = TcpFault::none;
    auto holder = listenTcp(0, fault);
    ASSERT_TRUE(holder);
    // Remembered because the number is used again after its holder is gone: first to find the port
    // taken, then refused, then free.
    const std::uint16_t port = holder->port();
    EXPECT_FALSE(listenTcp(port, fault));
    EXPECT_EQ(fault, TcpFault::portInUse);

    holder.reset();  // nothing listens there now
    EXPECT_FALSE(connectTcp("127.0.0.1", port, 2000, fault));
    EXPECT_EQ(fault, TcpFault::refused);
    EXPECT_FALSE(connectTcp("not-an-ip", port, 2000, fault));
    EXPECT_EQ(fault, TcpFault::invalidAddress);

    EXPECT_TRUE(listenTcp(port, fault)) << "a closed host's port is free again at once";
}

TEST(Tcp, Ipv4AddressesAreDottedQuads) {
    // The refused texts each break one rule: a part above 255, three parts, nothing at all, and a
    // trailing space.
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {{"127.0.0.1", true}, {"192.168.100.200", true}, {"256.0.0.1", false},
                 {"1.2.3", false},    {"", false},               {"1.2.3.4 ", false}};
    for (const Case& c : cases) EXPECT_EQ(isIpv4Address(c.text), c.valid) << c.text;
}

TEST(ChildProcess, ArgumentsArriveUnquotedAndUnsplit) {
    HostChildLauncher launcher;
    // test(1) ends with 0 only when its two operands arrived exactly as given.
    const std::string odd = "a \"quoted\" path\\with 'every' $(thing)";
    const std::vector<std::string> same {odd, "=", odd};
    // The operands differ by one trailing space, so a launcher that trimmed arguments would get 0
    // here. An exit code of 1 means the comparison ran and came out false; test reports malformed
    // arguments with a code above 1.
    const std::vector<std::string> different {odd, "=", odd + " "};
    auto equal = launcher.start("/usr/bin/test", same);
    auto unequal = launcher.start("/usr/bin/test", different);
    ASSERT_TRUE(equal && unequal);
    while (!equal->hasExited() || !unequal->hasExited()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(equal->exitCode(), 0);
    EXPECT_EQ(unequal->exitCode(), 1);
}

TEST(ChildProcess, ExitCodesExtraEnvironmentAndTermination) {
    HostChildLauncher launcher({"MORVATH_CHILD_TEST=yes"});
    // The shell reaches exit 7 only if the variable arrived with the value yes; otherwise the
    // failed comparison makes it end with 1.
    const std::vector<std::string> check {"-c", "test \"$MORVATH_CHILD_TEST\" = yes && exit 7"};
    auto child = launcher.start("/bin/sh", check);
    ASSERT_TRUE(child);
    EXPECT_GT(child->id(), 0u);
    while (!child->hasExited()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(child->exitCode(), 7);

    const std::vector<std::string> forever {"60"};
    auto sleeper = launcher.start("/bin/sleep", forever);
    ASSERT_TRUE(sleeper);
    EXPECT_FALSE(sleeper->hasExited());
    const auto before = std::chrono::steady_clock::now();
    // terminate() returns once the child has ended, so no polling is needed afterwards. sleep dies
    // from the signal at once, and the time check shows that the allowed wait was not used up.
    sleeper->terminate(2000);
    EXPECT_TRUE(sleeper->hasExited());
    EXPECT_FALSE(sleeper->exitCode()) << "a signal ended it";
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));

    // A program that cannot be started gives an empty result from start() itself, not a child that
    // exits with an error.
    EXPECT_FALSE(launcher.start("/nonexistent/program", forever));
}

TEST(FakeStream, ShortWritesClosingAndScriptedFaults) {
    FakeStreamPair pair = makeFakeStreamPair(5);
    const auto word = bytes("abcdefg");
    EXPECT_EQ(pair.first->send(word).bytes, 5u) << "capacity bounds what one direction holds";
    EXPECT_EQ(pair.first->send(word).status, StreamStatus::wouldBlock);
    std::uint8_t into[3];
    EXPECT_EQ(pair.second->receive(into).bytes, 3u);
    EXPECT_EQ(pair.second->unread(), 2u);
    // Two bytes are unread, so three of the five places are free, yet sendLimit lets just one byte
    // through. That makes "de" plus "a", the three bytes that still arrive after the close.
    pair.first->sendLimit = 1;
    EXPECT_EQ(pair.first->send(word).bytes, 1u);
    pair.first->close();
    EXPECT_EQ(pair.second->receive(into).bytes, 3u) << "what was sent before closing still arrives";
    EXPECT_EQ(pair.second->receive(into).status, StreamStatus::closed);
    EXPECT_EQ(pair.second->send(word).status, StreamStatus::closed);
    // The scripted fault wins over the closed state that the same call reported just before.
    pair.second->nextReceiveFault = StreamStatus::failed;
    EXPECT_EQ(pair.second->receive(into).status, StreamStatus::failed);
}

// The fake hands the identity given to connect() through to accept() as it is, so a test can play
// a foreign user's process.
TEST(FakeChannel, TakesOneClientAndReportsWhoItClaimsToBe) {
    FakePrivateChannels channels;
    EXPECT_FALSE(channels.connect({1, true})) << "nothing listens yet";
    ChannelOpenFault fault {};
    auto listener = channels.open("name", fault);
    ASSERT_TRUE(listener);
    EXPECT_TRUE(channels.listening());
    auto client = channels.connect({77, false});
    ASSERT_TRUE(client);
    auto accepted = listener->accept();
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->peer.processId, 77u);
    EXPECT_FALSE(accepted->peer.sameUser);
    // Accepting the client ends the listening, as on the real channel, so a later connect() finds
    // nothing even though the listener object is alive.
    EXPECT_FALSE(channels.listening());
    EXPECT_FALSE(channels.connect({1, true}));
    // From here open() fails with the chosen fault, which lets tests reach error paths that are
    // hard to cause on a real system.
    channels.failWith = ChannelOpenFault::cannotProtect;
    EXPECT_FALSE(channels.open("again", fault));
    EXPECT_EQ(fault, ChannelOpenFault::cannotProtect);
}

}  // namespace
}  // namespace morvath::plat
