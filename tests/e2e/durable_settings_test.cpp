// The stored settings reach gconfd's disk within a second and survive gconfd being killed, while
// a burst of changes costs one write-out a second and not one a change.
#include "e2e_support.h"

#include <csignal>
#include <mutex>
#include <stdexcept>

#include "base/bus_call.h"
#include "glib_owners.h"

namespace {

using namespace e2e;
using sim::Handset;
using Clock = std::chrono::steady_clock;

// Watches the session bus for the requests to write the settings out to disk, by anyone.
class WriteOutRequests {
  public:
    explicit WriteOutRequests(const std::string &address)
        : seen_(std::make_unique<Seen>()), connection_(sim::open_bus_connection(address)) {
        g_dbus_connection_add_filter(connection_.get(), on_message, seen_.get(), nullptr);
        const char *rules[] = {
            "type='method_call',interface='org.gnome.GConf.Database',member='SuggestSync'",
            nullptr};
        GError *raw_error = nullptr;
        kesa::VariantOwner reply(g_dbus_connection_call_sync(
            connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus.Monitoring", "BecomeMonitor", g_variant_new("(^asu)", rules, 0u),
            nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &raw_error));
        kesa::ErrorOwner error(raw_error);
        if (!reply) {
            throw std::runtime_error("the bus refused a monitor: " + kesa::error_text(error.get()));
        }
    }
    ~WriteOutRequests() { g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr); }
    WriteOutRequests(const WriteOutRequests &) = delete;
    WriteOutRequests &operator=(const WriteOutRequests &) = delete;

    std::size_t count() const {
        std::lock_guard<std::mutex> guard(seen_->lock);
        return seen_->count;
    }

  private:
    struct Seen {
        mutable std::mutex lock;
        std::size_t count = 0;
    };

    /* Runs in GDBus's worker thread. A monitored call is counted and consumed: a monitor that
     * answered it would be disconnected. */
    static GDBusMessage *on_message(GDBusConnection *, GDBusMessage *message, gboolean incoming,
                                    gpointer data) {
        if (!incoming ||
            g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL)
            return message;
        auto *seen = static_cast<Seen *>(data);
        std::lock_guard<std::mutex> guard(seen->lock);
        ++seen->count;
        g_object_unref(message);
        return nullptr;
    }

    std::unique_ptr<Seen> seen_;
    kesa::ObjectOwner<GDBusConnection> connection_;
};

// Lets a second pass from `since`, the main loop running meanwhile: the age a change must have
// reached on disk.
void let_a_second_pass(Clock::time_point since) {
    sim::wait_until([&] { return Clock::now() - since >= 1s; }, 2s);
}

// Kills gconfd as a crash would and waits until it is gone; the next reader starts a new one,
// which knows only what is on disk.
void kill_the_store(Handset &handset) {
    std::optional<pid_t> store =
        sim::name_owner_pid(handset.session_bus().connection(), "org.gnome.GConf");
    ASSERT_TRUE(store);
    ASSERT_EQ(kill(*store, SIGKILL), 0);
    ASSERT_TRUE(sim::wait_until([&] { return kill(*store, 0) != 0; }, 10s));
}

// Sets the frequency `count` times in a row, a step up each time; the last frequency set.
guint32 step_through_the_band(Handset &handset, int count) {
    guint32 khz = 88100;
    for (int i = 0; i < count; ++i) {
        khz = 88100 + 100 * static_cast<guint32>(i);
        EXPECT_EQ(set_uint(handset, "frequency", khz), "ok") << khz;
    }
    return khz;
}

TEST(DurableSettings, ChangesMadeASecondBeforeTheStoreIsKilledSurviveIt) {
    Handset handset;
    ASSERT_SERVING(handset);
    ASSERT_EQ(set_uint(handset, "frequency", 101700), "ok");
    ASSERT_EQ(set_string(handset, "state", "enabled"), "ok");
    let_a_second_pass(Clock::now());

    kill_the_store(handset);
    EXPECT_EQ(handset.gconf().get_int("/system/kesa/frequency"), 101700);
    EXPECT_EQ(handset.gconf().get_bool("/system/kesa/enabled"), true);
}

TEST(DurableSettings, BurstOfSetsIsWrittenOutAtMostTwiceAndSurvivesTheStoreKilledASecondLater) {
    Handset handset;
    ASSERT_SERVING(handset);
    WriteOutRequests requests(handset.session_bus().address());
    const Clock::time_point start = Clock::now();
    const guint32 last = step_through_the_band(handset, 20);
    const Clock::time_point end = Clock::now();
    ASSERT_LT(end - start, 500ms) << "the burst fits in one window";
    let_a_second_pass(end);

    kill_the_store(handset);
    EXPECT_EQ(handset.gconf().get_int("/system/kesa/frequency"), static_cast<int>(last));
    /* One right after the first Set, one at the window's end for the rest; only that one when
     * the burst began within the window opened by the start-up's own stored frequency. */
    EXPECT_GE(requests.count(), 1u);
    EXPECT_LE(requests.count(), 2u);
}

TEST(DurableSettings, ChangesPendingAtAStopAreWrittenOutAndSurviveTheStoreKilledASecondLater) {
    Handset handset;
    ASSERT_SERVING(handset);
    const guint32 last = step_through_the_band(handset, 10);
    const Clock::time_point end = Clock::now();
    /* The daemon ends long before its window would: only the write-out made at the stop asks
     * gconfd to write out the last Sets. gconfd answers that request before it writes. */
    handset.daemon_process()->send_signal(SIGTERM);
    ASSERT_EQ(handset.wait_for_daemon_exit(20s), 0) << handset.daemon_stderr();
    let_a_second_pass(end);

    kill_the_store(handset);
    EXPECT_EQ(handset.gconf().get_int("/system/kesa/frequency"), static_cast<int>(last));
    EXPECT_EQ(handset.daemon_stderr(), "");
}

} // namespace
