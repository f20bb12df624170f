// The audio link following a named sink or the server's default one, on a real audio server.
#include "base/pulse_server.h"
#include "base/wait_until.h"
#include "monitors/audio_link.h"
#include "recording_listener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace bus_monitors {
namespace {

using namespace std::chrono_literals;

constexpr const char *kOtherSink = "sink.other";

// A server with the transmitter's sink (its default, being its first) silent and another sink
// beside it playing. The server moves streams to a new default sink, even one put on a sink by
// name, so the tests only ever make the playing sink the default.
class AudioLinkSink : public ::testing::Test {
  protected:
    void SetUp() override {
        server.start();
        server.add_sink(kOtherSink);
        server.start_playing(kOtherSink);
        ASSERT_TRUE(server.wait_for_sink_state("RUNNING", 10s, kOtherSink));
        g_setenv("PULSE_SERVER", server.server_address().c_str(), TRUE);
    }
    void TearDown() override {
        link.reset();
        g_unsetenv("PULSE_SERVER");
    }

    void start_link(std::string sink) {
        link = std::make_unique<kesa::AudioLink>(listener, std::move(sink));
        link->start();
    }
    // Waits until the latest reading is `reading` (bounded).
    bool latest_becomes(const std::string &reading) {
        return sim::wait_until(
            [&] { return !listener.readings.empty() && listener.readings.back() == reading; }, 10s);
    }
    // Has the server tell of a new sink, on which the link reads its sink again; the readings
    // that came meanwhile.
    std::vector<std::string> readings_after_a_sink_event() {
        const std::size_t before = listener.readings.size();
        server.add_sink("sink.third");
        EXPECT_TRUE(listener.wait_for(before + 1));
        return {listener.readings.begin() + static_cast<std::ptrdiff_t>(before),
                listener.readings.end()};
    }

    sim::PulseServer server;
    RecordingListener listener;
    std::unique_ptr<kesa::AudioLink> link;
};

using ::testing::Each;

TEST_F(AudioLinkSink, TheDefaultSinkIsTheServersDefaultAtEachReading) {
    start_link(kesa::kDefaultSink);
    ASSERT_TRUE(listener.wait_for(1));
    EXPECT_THAT(readings_after_a_sink_event(), Each(std::string("sink running off")))
        << "the default is silent";
    server.set_default_sink(kOtherSink);
    EXPECT_TRUE(latest_becomes("sink running on")) << "the new default plays";
    EXPECT_THAT(readings_after_a_sink_event(), Each(std::string("sink running on")));
}

TEST_F(AudioLinkSink, AnEmptyNameIsTheDefaultSink) {
    start_link("");
    ASSERT_TRUE(listener.wait_for(1));
    server.set_default_sink(kOtherSink);
    EXPECT_TRUE(latest_becomes("sink running on"));
}

TEST_F(AudioLinkSink, ANamedSinkStaysFollowedWhateverTheDefault) {
    start_link(kesa::kTransmitterSink);
    ASSERT_TRUE(listener.wait_for(1));
    server.set_default_sink(kOtherSink);
    EXPECT_THAT(readings_after_a_sink_event(), Each(std::string("sink running off")));
    server.stop_playing();
    server.start_playing(kesa::kTransmitterSink);
    EXPECT_TRUE(latest_becomes("sink running on"));
}

} // namespace
} // namespace bus_monitors
