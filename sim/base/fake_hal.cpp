/*
 * Serves the two HAL devices over one BusPeer. The constructor registers a handler for each device
 * path, each with its own interface description, and start() connects and then owns the name. Each
 * handler counts the call, reads the key and answers in a fixed order: requested failure first,
 * then unknown key, then the device's current knob value. The emitters send Condition from either
 * path under the same interface name.
 */
#include "base/fake_hal.h"

#include "base/fake_error.h"

namespace sim {
namespace {

// The same method answers a list on the jack and one string on the USB controller, so each
// device gets an interface description of its own.
constexpr const char *kJackXml = R"(<node>
  <interface name="org.freedesktop.Hal.Device">
    <method name="GetPropertyString">
      <arg name="key" type="s" direction="in"/>
      <arg name="value" type="as" direction="out"/>
    </method>
    <signal name="Condition"><arg type="s"/><arg type="s"/></signal>
  </interface>
</node>)";

constexpr const char *kUsbXml = R"(<node>
  <interface name="org.freedesktop.Hal.Device">
    <method name="GetPropertyString">
      <arg name="key" type="s" direction="in"/>
      <arg name="value" type="s" direction="out"/>
    </method>
    <signal name="Condition"><arg type="s"/><arg type="s"/></signal>
  </interface>
</node>)";

// "&s" borrows the string from `parameters`, and returning it as std::string copies it out.
std::string requested_property(GVariant *parameters) {
    const gchar *key = nullptr;
    g_variant_get(parameters, "(&s)", &key);
    return key;
}

// Method replies are tuples, so the list is wrapped as (as); an empty vector gives a tuple holding
// an empty list.
GVariant *string_list(const std::vector<std::string> &strings) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
    for (const auto &text : strings) {
        g_variant_builder_add(&builder, "s", text.c_str());
    }
    return g_variant_new("(as)", &builder);
}

} // namespace

// The method name is ignored because each device interface has only the one method.
FakeHal::FakeHal(std::string bus_address) : peer_(std::move(bus_address)) {
    peer_.export_interface(
        kJackPath, kJackXml,
        [this](const std::string &, GVariant *parameters, GDBusMethodInvocation *invocation) {
            answer_jack(parameters, invocation);
        });
    peer_.export_interface(
        kUsbPath, kUsbXml,
        [this](const std::string &, GVariant *parameters, GDBusMethodInvocation *invocation) {
            answer_usb(parameters, invocation);
        });
}

bool FakeHal::start() {
    return peer_.connect() && peer_.own_name(kBusName);
}

void FakeHal::stop() {
    peer_.disconnect();
}

void FakeHal::answer_jack(GVariant *parameters, GDBusMethodInvocation *invocation) {
    // The count comes before any branch, so failed calls and unknown keys are counted as well.
    ++jack_queries_;
    const std::string property = requested_property(parameters);
    // The failure check comes before the key check, so a failing jack answers the generic failure
    // even for an unknown key.
    if (jack_fails_) {
        return_requested_failure(invocation);
    } else if (property != kJackProperty) {
        return_unknown_key(invocation, property);
    } else {
        // After set_jack_types({"headphone"}) the reply is (["headphone"]).
        g_dbus_method_invocation_return_value(invocation, string_list(jack_types_));
    }
}

void FakeHal::answer_usb(GVariant *parameters, GDBusMethodInvocation *invocation) {
    ++usb_queries_;
    const std::string property = requested_property(parameters);
    if (usb_fails_) {
        return_requested_failure(invocation);
    } else if (property != kUsbProperty) {
        return_unknown_key(invocation, property);
    } else {
        // Without set_usb_mode() this answers ("b_idle").
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", usb_mode_.c_str()));
    }
}

bool FakeHal::emit_jack_condition(const std::string &name, const std::string &detail) {
    // The (ss) tuple is built afresh from the arguments of each emit.
    return peer_.emit_signal(kJackPath, kInterface, "Condition",
                             g_variant_new("(ss)", name.c_str(), detail.c_str()));
}

bool FakeHal::emit_usb_condition(const std::string &name, const std::string &detail) {
    return peer_.emit_signal(kUsbPath, kInterface, "Condition",
                             g_variant_new("(ss)", name.c_str(), detail.c_str()));
}

} // namespace sim
