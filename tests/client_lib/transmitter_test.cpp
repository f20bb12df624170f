// The Transmitter against the real kesad in the simulated handset's mainline profile: it reads
// the service, follows its Changed and Error signals, sets with the service's own refusals, and
// tells a stopped service from one that is not installed.
#include <gtest/gtest.h>

#include <memory>
#include <variant>

#include "base/wait_until.h"
#include "device_status.h"
#include "handset.h"
#include "transmitter.h"

namespace {

using namespace std::chrono_literals;
using kesaclient::DeviceStatus;
using kesaclient::Failure;
using kesaclient::FailureKind;
using kesaclient::Presence;
using kesaclient::StartService;
using kesaclient::Transmitter;

// The bus can start the service on demand only when activatable is set, which is what lets the
// absence tests tell a stopped service from one that is not installed.
sim::HandsetOptions mainline(bool activatable = false) {
    sim::HandsetOptions options;
    options.profile = sim::Profile::mainline;
    options.chip = sim::Chip::v4l2;
    options.activatable = activatable;
    return options;
}

// What a Transmitter reported, kept apart from it so that it outlives it.
struct Heard {
    int changed = 0;
    std::vector<std::string> errors;
    // An empty list means no Changed led to a new reading; an entry is nullopt when the
    // Transmitter had no status yet.
    std::vector<std::optional<DeviceStatus>> rereads; // the status before each reading
};

// The outcome of one change, filled in by its Done.
struct Answer {
    // Set only from inside the Done, so waiting on it shows that the answer arrived, whether it
    // succeeded or failed.
    bool answered = false;
    std::optional<Failure> failure;

    // The callback captures this, so the Answer must outlive the change it is handed to; the tests
    // keep it on their stack until it is answered.
    Transmitter::Done done() {
        return [this](const std::optional<Failure> &outcome) {
            answered = true;
            failure = outcome;
        };
    }
};

// Every handler captures heard by reference, so heard must outlive the Transmitter; info and
// closed are left empty.
Transmitter::Events recording(Heard &heard) {
    return {
        .changed = [&heard] { ++heard.changed; },
        .error = [&heard](const std::string &id) { heard.errors.push_back(id); },
        .info = {},
        .reread =
            [&heard](const std::optional<DeviceStatus> &before) {
                heard.rereads.push_back(before);
            },
        .closed = {},
    };
}

// The nine properties as a blocking client reads them at this moment.
std::optional<DeviceStatus> read_now(sim::Handset &handset) {
    // Uses a separate blocking client, so the reading does not depend on the Transmitter under
    // test. A failure is recorded without stopping the test and gives nullopt, which compares
    // unequal to any real status.
    auto connected = kesaclient::DeviceClient::connect(handset.system_bus().address());
    if (auto *failure = std::get_if<Failure>(&connected)) {
        ADD_FAILURE() << failure->text;
        return std::nullopt;
    }
    auto read = kesaclient::read_status(std::get<kesaclient::DeviceClient>(connected));
    if (auto *failure = std::get_if<Failure>(&read)) {
        ADD_FAILURE() << failure->text;
        return std::nullopt;
    }
    return std::get<DeviceStatus>(read);
}

// A running mainline handset and a Transmitter following its service.
class TransmitterOnHandset : public ::testing::Test {
  protected:
    // The daemon must be serving before the Transmitter is made, and running presence means the
    // first reading has arrived, so status() is usable afterwards.
    void start(sim::HandsetOptions options = mainline()) {
        handset_ = std::make_unique<sim::Handset>(options);
        ASSERT_TRUE(handset_->start_and_wait_until_serving()) << handset_->daemon_stderr();
        transmitter_ = follow();
        ASSERT_TRUE(wait_for(Presence::running)) << transmitter_->presence_detail();
    }

    // Each new Transmitter reports into the same heard_, so counts add up across the Transmitters
    // of one test.
    std::unique_ptr<Transmitter> follow(StartService start = StartService::yes) {
        return std::make_unique<Transmitter>(handset_->system_bus().address(), recording(heard_),
                                             start);
    }

    bool wait_for(Presence presence) {
        return sim::wait_until([&] { return transmitter_->presence() == presence; }, 10s);
    }

    bool wait_answered(Answer &answer) {
        return sim::wait_until([&] { return answer.answered; }, 10s);
    }

    // Dereferences without a check, so it is only called once a first reading exists.
    const DeviceStatus &status() { return *transmitter_->status(); }

    // Members are destroyed in reverse order: the Transmitter first, then the heard_ it reports
    // into, then the handset whose bus it uses.
    std::unique_ptr<sim::Handset> handset_;
    Heard heard_;
    std::unique_ptr<Transmitter> transmitter_;
};

TEST_F(TransmitterOnHandset, RunningAfterTheFirstReadingWithTheNineProperties) {
    start();
    EXPECT_EQ(transmitter_->presence_detail(), "");
    ASSERT_TRUE(transmitter_->status().has_value());
    EXPECT_EQ(status(), read_now(*handset_));
    EXPECT_EQ(status().state, "disabled");
    EXPECT_EQ(status().startable, "true");
    EXPECT_GT(status().version, 0u);
    EXPECT_LT(status().freq_min, status().freq_max);
    EXPECT_GT(status().freq_step, 0u);
    EXPECT_GE(heard_.changed, 1);
    // The first reading comes from connecting, not from a Changed, so the reread handler must not
    // have run.
    EXPECT_TRUE(heard_.rereads.empty()) << "no Changed was sent";
}

TEST_F(TransmitterOnHandset, FollowsAnotherClientsChangeWithANewReading) {
    start();
    const std::uint32_t before = status().frequency;
    // Picks a frequency other than the current one, for example 101300 becomes 101500, so the set
    // is a real change and the service sends Changed.
    const std::uint32_t wanted = before == 101300 ? 101500 : 101300;
    auto other = kesaclient::DeviceClient::connect(handset_->system_bus().address());
    ASSERT_TRUE(std::holds_alternative<kesaclient::DeviceClient>(other));
    ASSERT_TRUE(std::get<kesaclient::DeviceClient>(other)
                    .set("frequency", g_variant_new_uint32(wanted))
                    .ok());

    ASSERT_TRUE(sim::wait_until([&] { return status().frequency == wanted; }, 10s));
    ASSERT_FALSE(heard_.rereads.empty());
    ASSERT_TRUE(heard_.rereads.back().has_value());
    // The reread handler receives the status held before the new reading, so it still carries the
    // old frequency.
    EXPECT_EQ(heard_.rereads.back()->frequency, before);
    EXPECT_EQ(transmitter_->presence(), Presence::running);
}

TEST_F(TransmitterOnHandset, SetsAndAnswersEachOnce) {
    start();
    Answer on;
    Answer text;
    transmitter_->set_enabled(true, on.done());
    // Both changes are sent without waiting between them; each must get its own single Done, with
    // no failure.
    transmitter_->set_rds_text("Set by the library", text.done(),
                               kesaclient::Interaction::forbidden);
    ASSERT_TRUE(wait_answered(on) && wait_answered(text));
    EXPECT_EQ(on.failure, std::nullopt);
    EXPECT_EQ(text.failure, std::nullopt);
    // A Done can arrive before the reading that follows it, so the status is polled rather than
    // checked at once.
    ASSERT_TRUE(sim::wait_until(
        [&] { return status().state == "enabled" && status().rds_text == "Set by the library"; },
        10s));
    EXPECT_EQ(read_now(*handset_), status());
}

// A refusal answers with the service's own text and leaves the transmitter as it was.
struct RefusalRow {
    const char *name;
    // Makes the service refuse switching on.
    void (*refuse)(sim::Handset &handset);
    // Whether the service has taken the cause of the refusal in.
    bool (*refusing)(sim::Handset &handset);
    const char *text;
};

class TransmitterRefused : public TransmitterOnHandset,
                           public ::testing::WithParamInterface<RefusalRow> {};

TEST_P(TransmitterRefused, AnswersTheServicesTextAndChangesNothing) {
    start();
    const RefusalRow &row = GetParam();
    // The test waits until the service has taken the cause in, so the switch-on is not raced
    // against the cause reaching it.
    row.refuse(*handset_);
    ASSERT_TRUE(sim::wait_until([&] { return row.refusing(*handset_); }, 10s));
    // A snapshot from an independent client, so that after the refusal the service can be shown to
    // be unchanged.
    const std::optional<DeviceStatus> before = read_now(*handset_);

    Answer on;
    transmitter_->set_enabled(true, on.done());
    ASSERT_TRUE(wait_answered(on));
    ASSERT_TRUE(on.failure.has_value());
    EXPECT_EQ(on.failure->kind, FailureKind::refused);
    EXPECT_EQ(on.failure->text, row.text);
    EXPECT_EQ(read_now(*handset_), before);
    /* The startable reason changes without a Changed signal: a refresh reads it. */
    transmitter_->refresh();
    ASSERT_TRUE(sim::wait_until([&] { return status() == before; }, 10s));
    EXPECT_EQ(status().state, "disabled");
}

const RefusalRow kRefusalRows[] = {
    {"headphones", [](sim::Handset &handset) { handset.hands().headphones(true); },
     [](sim::Handset &handset) {
         return read_now(handset)->startable == "Headphones are connected";
     },
     "Headphones are connected"},
    {"polkit_denies", [](sim::Handset &handset) { ASSERT_TRUE(handset.polkit().allow(false)); },
     [](sim::Handset &) { return true; }, "Not authorized to change the FM transmitter"},
};

INSTANTIATE_TEST_SUITE_P(Transmitter, TransmitterRefused, ::testing::ValuesIn(kRefusalRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TransmitterOnHandset, TheErrorSignalReachesTheClientAndTheStatusFollows) {
    start();
    Answer on;
    transmitter_->set_enabled(true, on.done());
    ASSERT_TRUE(wait_answered(on));
    ASSERT_EQ(on.failure, std::nullopt) << on.failure->text;
    ASSERT_TRUE(sim::wait_until([&] { return status().state == "enabled"; }, 10s));

    // Plugging headphones in while on makes the service send exactly one Error, with the cable
    // identifier, and switch off.
    handset_->hands().headphones(true);
    ASSERT_TRUE(sim::wait_until([&] { return !heard_.errors.empty(); }, 10s));
    EXPECT_EQ(heard_.errors, std::vector<std::string>{"kesa_ni_cable_error"});
    ASSERT_TRUE(sim::wait_until([&] { return status().state == "disabled"; }, 10s));
    EXPECT_EQ(status().startable, "Headphones are connected");
}

// The service stopping is ordinary: stopped where the bus can start it again, not installed
// where it cannot; the last reading is kept, and the service coming back is followed.
class TransmitterAbsent : public TransmitterOnHandset,
                          public ::testing::WithParamInterface<bool> {};

TEST_P(TransmitterAbsent, StoppedOrNotInstalledThenRunningAgain) {
    const bool activatable = GetParam();
    start(mainline(activatable));
    const DeviceStatus last = status();

    handset_->stop_daemon();
    // Neither outcome counts as a failure, so the detail stays empty and the last reading is kept.
    ASSERT_TRUE(wait_for(activatable ? Presence::stopped : Presence::not_installed))
        << static_cast<int>(transmitter_->presence()) << " " << transmitter_->presence_detail();
    EXPECT_EQ(transmitter_->presence_detail(), "");
    ASSERT_TRUE(transmitter_->status().has_value());
    EXPECT_EQ(status(), last);
    // start() followed with StartService::yes, yet losing the service never made the Transmitter
    // activate it again.
    EXPECT_EQ(handset_->daemon_pid(), std::nullopt) << "following never starts the service";

    ASSERT_TRUE(handset_->start_and_wait_until_serving()) << handset_->daemon_stderr();
    ASSERT_TRUE(wait_for(Presence::running)) << transmitter_->presence_detail();
    EXPECT_EQ(status(), read_now(*handset_));
}

INSTANTIATE_TEST_SUITE_P(Transmitter, TransmitterAbsent, ::testing::Values(true, false),
                         [](const auto &info) {
                             return std::string(info.param ? "activatable" : "not_activatable");
                         });

TEST_F(TransmitterOnHandset, TheFirstReadingStartsTheServiceOnlyWhenAllowed) {
    // start() is not used, so the daemon is never launched by hand here and only bus activation
    // can bring it up.
    handset_ = std::make_unique<sim::Handset>(mainline(true));
    transmitter_ = follow(StartService::no);
    ASSERT_TRUE(wait_for(Presence::stopped)) << transmitter_->presence_detail();
    EXPECT_FALSE(transmitter_->status().has_value());
    EXPECT_EQ(handset_->daemon_pid(), std::nullopt);

    // Replacing transmitter_ destroys the first Transmitter; the new one may activate the service,
    // so its first reading launches the daemon.
    transmitter_ = follow(StartService::yes);
    ASSERT_TRUE(wait_for(Presence::running)) << transmitter_->presence_detail();
    EXPECT_TRUE(handset_->daemon_pid().has_value());
    EXPECT_EQ(status(), read_now(*handset_));
}

TEST_F(TransmitterOnHandset, NotInstalledAndSetsAnsweredUnreachable) {
    // Neither started nor activatable, so a set cannot reach the service and is answered
    // unreachable with some explanation.
    handset_ = std::make_unique<sim::Handset>(mainline(false));
    transmitter_ = follow(StartService::yes);
    ASSERT_TRUE(wait_for(Presence::not_installed)) << transmitter_->presence_detail();
    Answer on;
    transmitter_->set_enabled(true, on.done());
    ASSERT_TRUE(wait_answered(on));
    ASSERT_TRUE(on.failure.has_value());
    EXPECT_EQ(on.failure->kind, FailureKind::unreachable);
    EXPECT_NE(on.failure->text, "");
}

TEST(TransmitterWithoutBus, UnreachableWithTheBussReason) {
    Heard heard;
    // No bus listens at this path and connecting fails asynchronously, so the presence starts as
    // connecting and only later becomes unreachable.
    Transmitter transmitter("unix:path=/nonexistent/kesa-test-bus", recording(heard));
    EXPECT_EQ(transmitter.presence(), Presence::connecting);
    Answer on;
    // A set made before the connection attempt has failed is still answered, with unreachable.
    transmitter.set_enabled(true, on.done());
    ASSERT_TRUE(sim::wait_until(
        [&] { return transmitter.presence() == Presence::unreachable && on.answered; }, 10s));
    EXPECT_NE(transmitter.presence_detail(), "");
    ASSERT_TRUE(on.failure.has_value());
    EXPECT_EQ(on.failure->kind, FailureKind::unreachable);
}

// Destroyed with a change waiting for polkit, a reading under way and another Transmitter just
// connecting: nothing of the destroyed ones is called afterwards.
TEST_F(TransmitterOnHandset, NothingIsCalledAfterTheDestructor) {
    start();
    Heard observer_heard;
    // This Transmitter outlives the destroyed ones; its own change later serves as the sentinel.
    Transmitter observer(handset_->system_bus().address(), recording(observer_heard));
    ASSERT_TRUE(sim::wait_until([&] { return observer.presence() == Presence::running; }, 10s));

    // A hanging polkit holds the authorization, so the rds text change is still pending when its
    // Transmitter is destroyed.
    ASSERT_TRUE(handset_->polkit().hang(true));
    bool done_called = false;
    transmitter_->set_rds_text("After the end", [&](const auto &) { done_called = true; });
    ASSERT_TRUE(sim::wait_until([&] { return handset_->polkit().has_hanging_calls(); }, 10s));
    transmitter_->refresh();
    // Taken just before destruction: any later increase would be a call into the destroyed
    // Transmitter's events.
    const int changed_before = heard_.changed;
    transmitter_.reset();
    Heard connecting_heard;
    // Created and destroyed at once, while its connection is still being set up.
    std::make_unique<Transmitter>(handset_->system_bus().address(), recording(connecting_heard))
        .reset();

    ASSERT_TRUE(handset_->polkit().hang(false));
    // Releasing the held call lets the pending answer arrive, which must not reach the destroyed
    // Transmitter's Done.
    ASSERT_TRUE(handset_->polkit().release_hanging_calls());
    /* A change of the observer's, answered and read back after the released one: the main
     * context has dispatched whatever the destroyed ones could have been sent. */
    Answer sentinel;
    observer.set_rds_ps("Sentinel", sentinel.done());
    ASSERT_TRUE(wait_answered(sentinel));
    ASSERT_EQ(sentinel.failure, std::nullopt) << sentinel.failure->text;
    ASSERT_TRUE(sim::wait_until([&] { return observer.status()->rds_ps == "Sentinel"; }, 10s));

    EXPECT_FALSE(done_called);
    EXPECT_EQ(heard_.changed, changed_before);
    EXPECT_TRUE(heard_.errors.empty());
    EXPECT_EQ(connecting_heard.changed, 0);
}

// An event may destroy its Transmitter: nothing of it is touched afterwards.
TEST_F(TransmitterOnHandset, AnEventMayDestroyItsTransmitter) {
    handset_ = std::make_unique<sim::Handset>(mainline());
    ASSERT_TRUE(handset_->start_and_wait_until_serving()) << handset_->daemon_stderr();
    int changed = 0;
    std::unique_ptr<Transmitter> doomed;
    Transmitter::Events events;
    // The handler destroys the Transmitter from inside its own callback, so the Transmitter must
    // touch nothing of itself after invoking it.
    events.changed = [&] {
        ++changed;
        doomed.reset();
    };
    doomed = std::make_unique<Transmitter>(handset_->system_bus().address(), events);
    ASSERT_TRUE(sim::wait_until([&] { return !doomed; }, 10s));
    auto other = kesaclient::DeviceClient::connect(handset_->system_bus().address());
    ASSERT_TRUE(std::holds_alternative<kesaclient::DeviceClient>(other));
    // Another client changes rds_ps, which would send a surviving Transmitter a second Changed.
    ASSERT_TRUE(
        std::get<kesaclient::DeviceClient>(other).set("rds_ps", g_variant_new_string("Gone")).ok());
    Heard observer_heard;
    // The observer's first reading gives the main context time to dispatch what the set caused;
    // the count must still be one.
    Transmitter observer(handset_->system_bus().address(), recording(observer_heard));
    ASSERT_TRUE(sim::wait_until([&] { return observer.presence() == Presence::running; }, 10s));
    EXPECT_EQ(changed, 1);
}

} // namespace
