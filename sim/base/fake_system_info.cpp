/*
 * Serves the SystemInfo object through a BusPeer. The constructor hooks answer() to the object
 * path, and start() connects and then owns the name. answer() counts every call and then chooses
 * between the requested failure, an unknown key and the region bytes.
 */
#include "base/fake_system_info.h"

#include "base/fake_error.h"

namespace sim {
namespace {

constexpr const char *kSystemInfoXml = R"(<node>
  <interface name="com.kavri.SystemInfo">
    <method name="GetConfigValue">
      <arg name="key" type="s" direction="in"/>
      <arg name="value" type="ay" direction="out"/>
    </method>
  </interface>
</node>)";

GVariant *byte_array_reply(const std::vector<std::uint8_t> &bytes) {
    GVariantBuilder builder;
    // G_VARIANT_TYPE_BYTESTRING is "ay", matching the method's output; empty region bytes give an
    // empty array, not an error.
    g_variant_builder_init(&builder, G_VARIANT_TYPE_BYTESTRING);
    for (const std::uint8_t byte : bytes) {
        g_variant_builder_add(&builder, "y", byte);
    }
    return g_variant_new("(ay)", &builder);
}

} // namespace

FakeSystemInfo::FakeSystemInfo(std::string bus_address) : peer_(std::move(bus_address)) {
    peer_.export_interface(
        kObjectPath, kSystemInfoXml,
        [this](const std::string &, GVariant *parameters, GDBusMethodInvocation *invocation) {
            answer(parameters, invocation);
        });
}

bool FakeSystemInfo::start() {
    return peer_.connect() && peer_.own_name(kBusName);
}

void FakeSystemInfo::stop() {
    peer_.disconnect();
}

void FakeSystemInfo::answer(GVariant *parameters, GDBusMethodInvocation *invocation) {
    // Counted before any branch, so failing calls and wrong keys are counted as well.
    ++queries_;
    const gchar *key = nullptr;
    g_variant_get(parameters, "(&s)", &key);
    // fails_ is checked first, so a failing service answers the generic failure even for a wrong
    // key.
    if (fails_) {
        return_requested_failure(invocation);
    } else if (std::string(key) != kRegionKey) {
        return_unknown_key(invocation, key);
    } else {
        g_dbus_method_invocation_return_value(invocation, byte_array_reply(region_bytes_));
    }
}

} // namespace sim
