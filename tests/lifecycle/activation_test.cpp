// The daemon's life under bus activation in the simulated handset: started by the first call to
// its name, ended by its idle exit, started again by the next call.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <iostream>
#include <sys/file.h>
#include <unistd.h>

#include "base/activated_process.h"
#include "base/text_file.h"
#include "base/wait_until.h"
#include "call_stream.h"
#include "handset.h"
#include "kesa_names.h"
#include "values.h"

namespace {

using namespace std::chrono_literals;
using lifecycle::Probe;
using sim::Handset;
using sim::HandsetOptions;

/* A minute of the daemon's time passes in three seconds. */
constexpr const char *kFastClock = "+0 x20";

HandsetOptions activatable(std::string time_speedup = {}) {
    HandsetOptions options;
    options.activatable = true;
    options.time_speedup = std::move(time_speedup);
    return options;
}

std::string outcome(const sim::CallReply &reply) {
    return reply.ok() ? "ok" : reply.error;
}

/* Whether the instance has given up its name and ended. */
bool wait_for_instance_end(Handset &handset, pid_t instance, std::chrono::milliseconds deadline) {
    return sim::wait_until([&] { return !handset.daemon_pid() && !sim::process_alive(instance); },
                           deadline);
}

TEST(Activation, FirstGetStartsTheDaemonInTheHandsetAndTheHandsetEndsIt) {
    std::optional<pid_t> instance;
    {
        Handset handset(activatable());
        const std::string file = sim::read_text_file(handset.activation().activation_file());
        EXPECT_NE(file.find("Name=" KESA_SERVICE_NAME "\n"), std::string::npos) << file;
        EXPECT_NE(file.find("SystemdService=kesad.service\n"), std::string::npos) << file;
        ASSERT_FALSE(handset.daemon_pid()) << "nothing runs before the first call";

        EXPECT_EQ(sim::string_value(handset.client().get("state")), "disabled");
        instance = handset.daemon_pid();
        ASSERT_TRUE(instance) << handset.daemon_stderr();
        EXPECT_EQ(handset.activation().started_instances(), std::vector<pid_t>{*instance});
        EXPECT_EQ(sim::process_name(*instance), "kesad");
        /* It runs in the handset: the region from its SystemInfo, its chip programmed. */
        EXPECT_EQ(sim::uint_value(handset.client().get("freq_max")), 107900u);
        EXPECT_EQ(handset.chip().read("rds_pi"), "6099");
        EXPECT_EQ(handset.daemon_stderr(), "");
    }
    EXPECT_FALSE(sim::process_alive(*instance)) << "the handset left its daemon behind";
}

TEST(Activation, AfterTheIdleExitTheNextSetStartsANewInstanceThatRestoresTheFrequency) {
    Handset handset(activatable(kFastClock));
    ASSERT_EQ(outcome(handset.client().set("frequency", g_variant_new_uint32(95000))), "ok");
    const std::optional<pid_t> first = handset.daemon_pid();
    ASSERT_TRUE(first) << handset.daemon_stderr();
    ASSERT_TRUE(wait_for_instance_end(handset, *first, 30s)) << "no idle exit";
    ASSERT_EQ(handset.gconf().get_int("/system/kesa/frequency"), 95000);

    handset.radio().clear_requests();
    ASSERT_EQ(outcome(handset.client().set("state", g_variant_new_string("enabled"))), "ok");
    const std::optional<pid_t> second = handset.daemon_pid();
    ASSERT_TRUE(second) << handset.daemon_stderr();
    EXPECT_EQ(handset.activation().started_instances(), (std::vector<pid_t>{*first, *second}));
    EXPECT_EQ(handset.radio().last_frequency(), 1520u) << "95000 kHz in 1/16 MHz";
    EXPECT_EQ(sim::uint_value(handset.client().get("frequency")), 95000u);
    EXPECT_EQ(handset.daemon_stderr(), "");
}

/* Introspection and GetAll leave the idle-exit countdown alone, so an instance that gets only
 * these ends a minute of its time after it started, with calls on their way to it. */
std::vector<Probe> probes_that_let_the_daemon_idle() {
    return {
        {"org.freedesktop.DBus.Introspectable", "Introspect", nullptr, ""},
        {KESA_PROPERTIES_INTERFACE, "GetAll",
         [] { return g_variant_new("(s)", KESA_DEVICE_INTERFACE); }, ""},
    };
}

/* Fails until the daemon hands over at its idle exit: it has to stop taking work, answer
 * what is queued and give up its name before it exits. */
TEST(IdleExitHandover, CallsSentWithoutPauseAcrossTheIdleExitAreEachAnsweredByAnInstance) {
    Handset handset(activatable(kFastClock));
    GDBusConnection *connection = handset.client().connection();
    std::vector<Probe> probes = probes_that_let_the_daemon_idle();
    /* The first call starts the first instance; what it answers is the steady reply. */
    for (Probe &probe : probes) {
        const lifecycle::ReplyKind reply = lifecycle::call_once(connection, probe);
        ASSERT_TRUE(reply.kind.rfind("local: ", 0) != 0 &&
                    reply.kind.find(".DBus.Error.") == std::string::npos)
            << probe.method << ": " << reply.kind << "\n"
            << handset.daemon_stderr();
        probe.steady_reply = reply.kind;
    }
    const std::optional<pid_t> first = handset.daemon_pid();
    ASSERT_TRUE(first);

    constexpr std::size_t kInFlight = 16;
    constexpr std::size_t kAnsweredBySecond = 200;
    const lifecycle::StreamTally tally = lifecycle::stream_calls(
        connection, probes, kInFlight,
        [](const lifecycle::StreamTally &sofar) {
            return sofar.answered_by.size() >= 2 &&
                   sofar.answered_by[1].second >= kAnsweredBySecond;
        },
        60s);
    std::cout << "calls across the idle exit:\n" << tally.summary();
    RecordProperty("calls_sent", static_cast<int>(tally.sent));
    RecordProperty("calls_failed", static_cast<int>(tally.failed()));

    EXPECT_FALSE(sim::process_alive(*first)) << "the first instance never exited";
    EXPECT_GE(tally.answered_by.size(), 2u) << "no second instance answered\n" << tally.summary();
    EXPECT_EQ(tally.failed(), 0u) << tally.summary();
    EXPECT_EQ(tally.answered() + tally.failed(), tally.sent) << tally.summary();
    EXPECT_EQ(handset.daemon_stderr(), "");
}

} // namespace

namespace {

// The chip's attribute folder in the handset's testbed, locked as a daemon locks it.
class ChipHeld {
  public:
    explicit ChipHeld(sim::Handset &handset) {
        std::string folder = handset.testbed().root() + std::string(sim::ChipDevice::kPath);
        fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        locked_ = fd_ >= 0 && flock(fd_, LOCK_EX) == 0;
    }
    ~ChipHeld() { release(); }
    bool locked() const { return locked_; }
    void release() {
        if (fd_ >= 0) {
            close(fd_);
            fd_ = -1;
        }
    }

  private:
    int fd_ = -1;
    bool locked_ = false;
};

TEST(ChipClaim, ADaemonWaitsForTheChipUntilItsHolderIsGone) {
    Handset handset;
    ChipHeld previous_instance(handset);
    ASSERT_TRUE(previous_instance.locked());
    handset.start_daemon();
    /* It has its name, but neither programs the chip nor answers while the chip is held. */
    ASSERT_TRUE(sim::wait_until([&] { return handset.daemon_pid().has_value(); }, 20s))
        << handset.daemon_stderr();
    EXPECT_FALSE(handset.client().get("state", 1s).ok());
    EXPECT_EQ(handset.chip().read("pilot_frequency"), "");
    EXPECT_TRUE(handset.radio().requests().empty());

    previous_instance.release();
    ASSERT_TRUE(handset.wait_until_serving()) << handset.daemon_stderr();
    EXPECT_EQ(sim::string_value(handset.client().get("state")), "disabled");
    EXPECT_EQ(handset.chip().text("pilot_frequency"), "19000");
}

} // namespace
