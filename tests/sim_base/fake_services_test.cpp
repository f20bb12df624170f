/*
 * Starts each fake service on a private system bus built from a fresh temporary policy folder,
 * then drives it the way a client would: method calls, then signals. The fixture owns that folder
 * and bus; `call` sends a method call from the bus's own connection, and `printed` turns the reply
 * into typed GVariant text or "error NAME", so every check compares plain strings. Signal checks
 * create a SignalLog only after the fake has started, emit, and then wait for a count of signals.
 * The query counters are read after the calls and include calls that were answered with an error.
 */
#include "base/bus_call.h"
#include "base/fake_battery.h"
#include "base/fake_hal.h"
#include "base/fake_mode_control.h"
#include "base/fake_policy_daemon.h"
#include "base/fake_system_info.h"
#include "base/private_bus.h"
#include "base/temp_dir.h"
#include "base/wait_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

// Signals seen by the test's client: member followed by its arguments, printed.
class SignalLog {
  public:
    // Subscribes by sender and, optionally, by member; a null member together with the null
    // interface, path and arg0 matches every signal from that sender.
    SignalLog(GDBusConnection *connection, const char *sender, const char *member = nullptr)
        : connection_(connection),
          id_(g_dbus_connection_signal_subscribe(connection, sender, nullptr, member, nullptr,
                                                 nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this,
                                                 nullptr)) {
        // The match rule is in effect once the bus has answered a later call.
        bus_round_trip(connection);
    }
    // Unsubscribing here stops GDBus from calling `on_signal` with a pointer to a log that no
    // longer exists.
    ~SignalLog() { g_dbus_connection_signal_unsubscribe(connection_, id_); }

    // Returns false if fewer than `count` signals have arrived after 5 seconds; signals are only
    // delivered while `wait_until` runs the main context.
    bool wait_for(std::size_t count) {
        return wait_until([&] { return entries.size() >= count; }, 5s);
    }

    // "PATH MEMBER(ARGUMENTS)" per signal, and the arguments themselves.
    Strings entries;
    // One tuple per signal, in the same order as `entries`, for tests that need to read the
    // arguments rather than the printed text.
    std::vector<kesa::VariantOwner> arguments;

  private:
    // Printing without type annotations gives, for example, "/com/kavri/vorn/signal
    // sig_device_mode_ind('flight',)": the path, a space, the member, then the argument tuple
    // directly after it.
    static void on_signal(GDBusConnection *, const gchar *, const gchar *path, const gchar *,
                          const gchar *member, GVariant *parameters, gpointer self) {
        auto &log = *static_cast<SignalLog *>(self);
        const kesa::StringOwner printed(g_variant_print(parameters, FALSE));
        log.entries.push_back(std::string(path) + " " + member + printed.get());
        // Takes a reference of its own so the stored tuple stays usable after the callback
        // returns.
        log.arguments.emplace_back(g_variant_ref(parameters));
    }

    GDBusConnection *connection_;
    guint id_;
};

class FakeServices : public ::testing::Test {
  protected:
    // Passes no expected reply type, so error replies and any reply signature both come back as a
    // CallReply instead of failing the call; the timeout is 5 seconds.
    CallReply call(const char *destination, const char *path, const char *interface,
                   const char *method, GVariant *arguments) {
        return call_and_wait(client(), {destination, path, interface, method}, arguments, nullptr,
                             5s);
    }

    // Type annotations are printed, which is why an empty string array shows as "(@as [],)" and
    // not just "([],)".
    static std::string printed(const CallReply &reply) {
        if (!reply.ok()) {
            return "error " + reply.error_name;
        }
        const kesa::StringOwner text(g_variant_print(reply.value.get(), TRUE));
        return text.get();
    }

    GDBusConnection *client() { return bus->connection(); }

    TempDir policies;
    // `policies` is declared first, so the folder exists before the bus reads it and is removed
    // only after the bus is gone.
    std::unique_ptr<PrivateBus> bus = PrivateBus::system(policies.path());
};

// The counts at the end come out as follows. Jack queries are those on the jack path (3): one
// before and one after setting the types, plus the failing one. USB queries are those on the USB
// path (4), and these include the InvalidArgs query for a jack property. `set_jack_fails` affects
// only the jack path.
TEST_F(FakeServices, HalAnswersPerDeviceAndSendsConditions) {
    FakeHal hal(bus->address());
    ASSERT_TRUE(hal.start());
    const auto query = [&](const char *path, const char *property) {
        return printed(call(FakeHal::kBusName, path, FakeHal::kInterface, "GetPropertyString",
                            g_variant_new("(s)", property)));
    };

    EXPECT_EQ(query(FakeHal::kJackPath, "input.jack.type"), "(@as [],)");
    hal.set_jack_types({"headphone", "line-out"});
    EXPECT_EQ(query(FakeHal::kJackPath, "input.jack.type"), "(['headphone', 'line-out'],)");
    EXPECT_EQ(query(FakeHal::kUsbPath, "usb_device.mode"), "('b_idle',)");
    hal.set_usb_mode("host");
    EXPECT_EQ(query(FakeHal::kUsbPath, "usb_device.mode"), "('host',)");
    EXPECT_EQ(query(FakeHal::kUsbPath, "input.jack.type"),
              "error org.freedesktop.DBus.Error.InvalidArgs");
    hal.set_jack_fails(true);
    EXPECT_EQ(query(FakeHal::kJackPath, "input.jack.type"),
              "error org.freedesktop.DBus.Error.Failed");
    EXPECT_EQ(query(FakeHal::kUsbPath, "usb_device.mode"), "('host',)");
    EXPECT_EQ(hal.jack_queries(), 3);
    EXPECT_EQ(hal.usb_queries(), 4);

    // Filters only by the fake's bus name, so both signals are caught even though they come from
    // two different object paths.
    SignalLog signals(client(), FakeHal::kBusName);
    ASSERT_TRUE(hal.emit_jack_condition("ButtonPressed", "connection"));
    ASSERT_TRUE(hal.emit_usb_condition("Changed", "mode"));
    ASSERT_TRUE(signals.wait_for(2));
    EXPECT_EQ(
        signals.entries,
        (Strings{std::string(FakeHal::kJackPath) + " Condition('ButtonPressed', 'connection')",
                 std::string(FakeHal::kUsbPath) + " Condition('Changed', 'mode')"}));
}

TEST_F(FakeServices, ModeControlAnswersRecordsAndSignals) {
    FakeModeControl vorn(bus->address());
    const auto ask = [&] {
        return printed(call(FakeModeControl::kBusName, FakeModeControl::kRequestPath,
                            FakeModeControl::kRequestInterface, "get_device_mode",
                            g_variant_new("(s)", "query")));
    };
    // Before `start` no one owns the name, so the bus itself answers with ServiceUnknown, and the
    // fake does not count the call.
    EXPECT_EQ(ask(), "error org.freedesktop.DBus.Error.ServiceUnknown");

    ASSERT_TRUE(vorn.start());
    EXPECT_EQ(ask(), "('normal',)");
    EXPECT_EQ(vorn.last_mode_argument(), "query");
    vorn.set_device_mode("offline");
    EXPECT_EQ(ask(), "('offline',)");
    vorn.set_fails(true);
    EXPECT_EQ(ask(), "error org.freedesktop.DBus.Error.Failed");
    // Three queries were counted: 'normal', 'offline' and the failing one. The calls made before
    // `start` and after `stop` never reach the fake.
    EXPECT_EQ(vorn.mode_queries(), 3);

    SignalLog signals(client(), FakeModeControl::kBusName);
    ASSERT_TRUE(vorn.emit_device_mode("flight"));
    ASSERT_TRUE(vorn.emit_call_state("active", "normal"));
    ASSERT_TRUE(signals.wait_for(2));
    EXPECT_EQ(signals.entries, (Strings{"/com/kavri/vorn/signal sig_device_mode_ind('flight',)",
                                        "/com/kavri/vorn/signal sig_call_state_ind('active', "
                                        "'normal')"}));

    vorn.stop();
    // After `stop` the name has no owner again, so the bus answers as it did before `start`.
    EXPECT_EQ(ask(), "error org.freedesktop.DBus.Error.ServiceUnknown");
}

TEST_F(FakeServices, BatterySendsChargerSignals) {
    FakeBattery gale(bus->address());
    ASSERT_TRUE(gale.start());
    SignalLog signals(client(), FakeBattery::kBusName);
    ASSERT_TRUE(gale.emit_charger_connected());
    ASSERT_TRUE(gale.emit_charger_disconnected());
    ASSERT_TRUE(signals.wait_for(2));
    EXPECT_EQ(signals.entries, (Strings{"/com/kavri/gale/signal charger_connected()",
                                        "/com/kavri/gale/signal charger_disconnected()"}));
}

// Four queries are counted: the empty answer, the single byte 2, the unknown key rejected with
// InvalidArgs, and the failing call.
TEST_F(FakeServices, SystemInfoAnswersTheRegionBytes) {
    FakeSystemInfo info(bus->address());
    ASSERT_TRUE(info.start());
    const auto ask = [&](const char *key) {
        return printed(call(FakeSystemInfo::kBusName, FakeSystemInfo::kObjectPath,
                            FakeSystemInfo::kInterface, "GetConfigValue",
                            g_variant_new("(s)", key)));
    };

    EXPECT_EQ(ask(FakeSystemInfo::kRegionKey), "(@ay [],)");
    info.set_region_bytes({2});
    EXPECT_EQ(ask(FakeSystemInfo::kRegionKey), "([byte 0x02],)");
    EXPECT_EQ(ask("/certs/other"), "error org.freedesktop.DBus.Error.InvalidArgs");
    info.set_fails(true);
    EXPECT_EQ(ask(FakeSystemInfo::kRegionKey), "error org.freedesktop.DBus.Error.Failed");
    EXPECT_EQ(info.queries(), 4);
}

TEST_F(FakeServices, PolicyDaemonMakesTheBusAnnounceOwnerChanges) {
    FakePolicyDaemon ohm(bus->address());
    ASSERT_TRUE(ohm.start());
    // The log is created after `start`, so any owner changes that happen during start-up are not
    // in it.
    SignalLog signals(client(), "org.freedesktop.DBus", "NameOwnerChanged");
    ASSERT_TRUE(ohm.take_name());
    ASSERT_TRUE(ohm.take_other_name());
    ASSERT_TRUE(ohm.release_name());
    ASSERT_TRUE(signals.wait_for(3));

    Strings owner_changes;
    for (const auto &change : signals.arguments) {
        const gchar *name = nullptr;
        const gchar *new_owner = nullptr;
        // NameOwnerChanged carries (name, old owner, new owner). The `&s` pointers borrow from the
        // stored tuple, and the old owner is skipped by passing null.
        g_variant_get(change.get(), "(&s&s&s)", &name, nullptr, &new_owner);
        // An empty new owner means the name was released, so it is reported as "lost".
        owner_changes.push_back(std::string(name) + (*new_owner != '\0' ? " gained" : " lost"));
    }
    EXPECT_EQ(owner_changes, (Strings{"org.freedesktop.ohm gained", "com.kavri.Test gained",
                                      "org.freedesktop.ohm lost"}));
}

} // namespace
} // namespace sim
