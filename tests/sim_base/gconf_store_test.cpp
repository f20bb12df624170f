/*
 * Runs GConfStore against the gconfd that a private session bus starts, using a temporary folder
 * as its home. The tests check typed values round-tripping through it, the isolation of two
 * sessions with separate homes, and that a rejected key shows up in the exception text.
 * `process_state` is used to confirm that gconfd does not outlive its bus.
 */
#include "base/bus_call.h"
#include "base/gconf_store.h"
#include "base/private_bus.h"
#include "base/temp_dir.h"
#include "base/text_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace sim {
namespace {

constexpr const char *kFrequency = GConfStore::kFrequencyKey;
constexpr const char *kEnabled = GConfStore::kEnabledKey;

// The "State:" line of /proc/PID/status; empty once the process is gone.
std::string process_state(pid_t pid) {
    const std::string status = read_text_file("/proc/" + std::to_string(pid) + "/status");
    const auto start = status.find("State:");
    if (start == std::string::npos) {
        return {};
    }
    // If the last line has no newline, find returns npos; npos minus `start` is huge, and substr
    // then stops at the end of the text.
    return status.substr(start, status.find('\n', start) - start);
}

TEST(GConfStore, ValuesRoundTripThroughThePrivateGconfd) {
    const TempDir home;
    auto bus = PrivateBus::session(home.path());
    GConfStore store(*bus);

    EXPECT_EQ(store.get_int(kFrequency), std::nullopt);
    store.set_int(kFrequency, 99000);
    store.set_bool(kEnabled, true);
    EXPECT_EQ(store.get_int(kFrequency), 99000);
    EXPECT_EQ(store.get_bool(kEnabled), true);
    store.set_bool(kEnabled, false);
    EXPECT_EQ(store.get_bool(kEnabled), false);
    // Reading a bool key as an int throws instead of answering nullopt; nullopt is only for keys
    // that are unset.
    EXPECT_THROW(store.get_int(kEnabled), std::runtime_error);
    store.unset(kFrequency);
    EXPECT_EQ(store.get_int(kFrequency), std::nullopt);

    // Asks this session's bus for the process that owns the GConf name, which is the gconfd
    // started for this test.
    const auto gconfd = name_owner_pid(bus->connection(), "org.gnome.GConf");
    ASSERT_TRUE(gconfd.has_value());
    // The trailing NUL makes the match cover the whole NUL-separated environ entry, so a longer
    // home path that merely starts with this one does not match.
    EXPECT_NE(read_text_file("/proc/" + std::to_string(*gconfd) + "/environ")
                  .find("HOME=" + home.path().string() + '\0'),
              std::string::npos);

    bus.reset();
    const std::string state = process_state(*gconfd);
    // After the bus is gone the process is either absent, giving an empty state, or a zombie that
    // has not been reaped yet.
    EXPECT_TRUE(state.empty() || state.find("zombie") != std::string::npos) << state;
}

TEST(GConfStore, EachSessionKeepsItsOwnValues) {
    const TempDir first_home;
    const TempDir second_home;
    const auto first_bus = PrivateBus::session(first_home.path());
    const auto second_bus = PrivateBus::session(second_home.path());
    GConfStore first(*first_bus);
    GConfStore second(*second_bus);

    // Only the first session's home holds the value; the second gconfd, with its own home, still
    // answers nothing.
    first.set_int(kFrequency, 107900);
    EXPECT_EQ(second.get_int(kFrequency), std::nullopt);
    EXPECT_EQ(first.get_int(kFrequency), 107900);
}

TEST(GConfStore, ToolFailureCarriesItsMessage) {
    const TempDir home;
    const auto bus = PrivateBus::session(home.path());
    GConfStore store(*bus);
    try {
        store.set_int("not a key", 1);
        FAIL() << "an invalid key was accepted";
    } catch (const std::runtime_error &failure) {
        EXPECT_NE(std::string(failure.what()).find("not a key"), std::string::npos)
            << failure.what();
    }
}

} // namespace
} // namespace sim
