/*
 * Tests a real PulseServer: the sink reports RUNNING only while playback is on, and after stop and
 * restart there is a new process, the native socket lies under the runtime folder, and
 * `sink_state` works again.
 */
#include "base/pulse_server.h"
#include "base/wait_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

namespace sim {
namespace {

using namespace std::chrono_literals;

TEST(PulseServer, SinkRunsOnlyWhilePlaying) {
    PulseServer server;
    server.start();
    EXPECT_NE(server.sink_state(), "RUNNING");

    server.start_playing();
    EXPECT_TRUE(server.wait_for_sink_state("RUNNING", 10s)) << server.sink_state();
    server.stop_playing();
    EXPECT_TRUE(wait_until([&] { return server.sink_state() != "RUNNING"; }, 10s));
}

TEST(PulseServer, RestartsAfterStop) {
    PulseServer server;
    server.start();
    const pid_t first = server.process()->pid();

    server.stop();
    EXPECT_FALSE(server.running());
    // With no server running, asking for the sink state throws.
    EXPECT_THROW(server.sink_state(), std::runtime_error);

    server.restart();
    ASSERT_TRUE(server.running());
    EXPECT_NE(server.process()->pid(), first);
    EXPECT_EQ(server.server_address(),
              "unix:" + (server.runtime_dir() / "pulse" / "native").string());
    EXPECT_NO_THROW(server.sink_state());
}

} // namespace
} // namespace sim
