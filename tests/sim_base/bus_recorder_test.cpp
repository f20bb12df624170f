/*
 * Tests BusRecorder against a private system bus, with AnnouncingService answering Properties
 * calls at the daemon's object path under a test name. Like the daemon, an accepted Set of "state"
 * is answered first and then announced with "Changed" and "info". The fixture builds the bus,
 * service and recorder in member order and claims the name in SetUp. The tests check that only the
 * service's replies and signals are recorded, in arrival order; that synchronous get, set and
 * get_all return values or named errors; and that calls with no owner of the name yield
 * ServiceUnknown.
 */
#include "base/bus_call.h"
#include "base/bus_peer.h"
#include "base/bus_recorder.h"
#include "base/private_bus.h"
#include "base/temp_dir.h"

#include <kesa_names.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace sim {
namespace {

using namespace std::chrono_literals;
using Kind = BusEvent::Kind;

constexpr const char *kTestService = "com.kavri.Test";
constexpr const char *kTestError = "com.kavri.Test.Error";

// Declares the signatures answer() relies on: Get and Set carry the property name as their second
// argument, Set carries the value as its third, GetAll has only the interface name.
constexpr const char *kPropertiesXml = R"(<node>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get">
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="v" direction="out"/>
    </method>
    <method name="Set">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="in"/>
    </method>
    <method name="GetAll">
      <arg type="s" direction="in"/><arg type="a{sv}" direction="out"/>
    </method>
  </interface>
</node>)";

// A service under the test's name that answers like the daemon: a successful Set of "state"
// is answered first and then announced with "Changed" and "info".
class AnnouncingService {
  public:
    // The method handler is registered at construction; connecting and claiming the name are left
    // to the fixture's SetUp.
    explicit AnnouncingService(const std::string &address) : peer(address) {
        peer.export_interface(
            KESA_OBJECT_PATH, kPropertiesXml,
            [this](const std::string &method, GVariant *parameters,
                   GDBusMethodInvocation *invocation) { answer(method, parameters, invocation); });
    }

    bool emit_device_signal(const char *member, GVariant *arguments) {
        return peer.emit_signal(KESA_OBJECT_PATH, KESA_DEVICE_INTERFACE, member, arguments);
    }

    BusPeer peer;

  private:
    // GetAll always returns the one-entry dictionary; every other method is checked for the
    // property name first, so any name but "state" fails with kTestError, whether the call is a
    // Get or a Set.
    void answer(const std::string &method, GVariant *parameters,
                GDBusMethodInvocation *invocation) {
        const gchar *property = nullptr;
        if (method == "GetAll") {
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new_parsed("({'state': <'enabled'>},)"));
            return;
        }
        // Child 0 is the interface name and child 1 the property name; "&s" borrows the string
        // from parameters without copying it.
        g_variant_get_child(parameters, 1, "&s", &property);
        if (std::string(property) != "state") {
            g_dbus_method_invocation_return_dbus_error(invocation, kTestError,
                                                       "Property does not exist");
        } else if (method == "Get") {
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(v)", g_variant_new_string("enabled")));
        } else {
            set_state(parameters, invocation);
        }
    }

    void set_state(GVariant *parameters, GDBusMethodInvocation *invocation) {
        // Child 2 is the variant holding the new value; it is unwrapped before its type is
        // checked.
        kesa::VariantOwner value(g_variant_get_child_value(parameters, 2));
        const kesa::VariantOwner inner(g_variant_get_variant(value.get()));
        // Only the exact string "enabled" is accepted: "ENABLED" fails the comparison and a uint32
        // fails the type check, both with "Unknown state".
        if (!g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_STRING) ||
            std::string(g_variant_get_string(inner.get(), nullptr)) != "enabled") {
            g_dbus_method_invocation_return_dbus_error(invocation, kTestError, "Unknown state");
            return;
        }
        // The reply goes out before the signals, the order the recorder test expects: ReplyOk,
        // then Changed, then info.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        emit_device_signal("Changed", nullptr);
        // NULL-terminated, as the "^as" format needs to build the string array.
        const gchar *users[] = {"kesa", nullptr};
        peer.emit_signal(KESA_OBJECT_PATH, KESA_POLICY_INTERFACE, "info",
                         g_variant_new("(ss^as)", "connected", "1", users));
    }
};

// Members initialize in declaration order: the policies directory before the bus, and the bus
// before the service and recorder that read its address.
class Recorder : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(service.peer.connect());
        ASSERT_TRUE(service.peer.own_name(kTestService));
    }

    TempDir policies;
    std::unique_ptr<PrivateBus> bus = PrivateBus::system(policies.path());
    AnnouncingService service{bus->address()};
    BusRecorder recorder{bus->address(), kTestService};
};

TEST_F(Recorder, RecordsReplyThenSignalsOfTheServiceOnly) {
    // Signals the recorder must ignore: the right member from another sender, and another
    // member from the service. emit_signal returns once the bus has routed each.
    BusPeer stranger(bus->address());
    ASSERT_TRUE(stranger.connect());
    ASSERT_TRUE(stranger.emit_signal(KESA_OBJECT_PATH, KESA_DEVICE_INTERFACE, "Changed", nullptr));
    ASSERT_TRUE(service.emit_device_signal("Unrelated", nullptr));

    // Two asynchronous sets: the first is refused and the second accepted, which makes four events
    // (error, ok, Changed, info), with "Unrelated" and the stranger's signal left out.
    recorder.set_async_recorded("state", g_variant_new_string("ENABLED"));
    recorder.set_async_recorded("state", g_variant_new_string("enabled"));
    ASSERT_TRUE(recorder.wait_for_events(4, 5s));
    // Emitted only after the first four events arrived, so "Error" is fifth and carries its string
    // argument.
    ASSERT_TRUE(service.emit_device_signal("Error", g_variant_new("(s)", "kesa_ni_usb_error")));
    ASSERT_TRUE(recorder.wait_for_events(5, 5s));

    const std::vector<BusEvent> expected{
        {Kind::ReplyError, "state", {"Unknown state"}},
        {Kind::ReplyOk, "state", {}},
        {Kind::Signal, "Changed", {}},
        {Kind::Signal, "info", {"connected", "1", "kesa"}},
        {Kind::Signal, "Error", {"kesa_ni_usb_error"}},
    };
    EXPECT_EQ(recorder.events(), expected);
    // describe() writes the kind, the member and the arguments joined by commas.
    EXPECT_EQ(expected[3].describe(), "signal info(connected, 1, kesa)");

    recorder.clear();
    EXPECT_TRUE(recorder.events().empty());
}

TEST_F(Recorder, CallsThePropertyInterface) {
    const CallReply state = recorder.get("state");
    ASSERT_TRUE(state.ok()) << state.error;
    EXPECT_STREQ(g_variant_get_string(state.value.get(), nullptr), "enabled");

    // An unknown property returns both the human-readable text and the error name from the
    // service.
    const CallReply missing = recorder.get("frequency_min");
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.error, "Property does not exist");
    EXPECT_EQ(missing.error_name, kTestError);

    // A uint32 value for "state" is refused with the same text that the asynchronous path records.
    EXPECT_TRUE(recorder.set("state", g_variant_new_string("enabled")).ok());
    EXPECT_EQ(recorder.set("state", g_variant_new_uint32(1)).error, "Unknown state");

    const CallReply all = recorder.get_all();
    ASSERT_TRUE(all.ok()) << all.error;
    EXPECT_TRUE(g_variant_is_of_type(all.value.get(), G_VARIANT_TYPE("(a{sv})")));

    // The synchronous Set's announcements are recorded too.
    EXPECT_TRUE(recorder.wait_for_events(2, 5s));
}

// The recorder is built with only an address and no service owns a name on this bus, so the bus
// itself answers with ServiceUnknown.
TEST(RecorderWithoutService, ReportsTheMissingService) {
    const TempDir policies;
    const auto bus = PrivateBus::system(policies.path());
    BusRecorder recorder(bus->address());
    const CallReply reply = recorder.get("state");
    EXPECT_FALSE(reply.ok());
    EXPECT_EQ(reply.error_name, "org.freedesktop.DBus.Error.ServiceUnknown");
}

} // namespace
} // namespace sim
