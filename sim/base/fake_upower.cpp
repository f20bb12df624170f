/*
 * Wraps a DbusmockService running dbusmock's upower template. Batteries come from the template's
 * AddDischargingBattery. Line power is built from the generic AddObject plus an explicit
 * DeviceAdded signal. Property changes and removals go through template methods that take the
 * device path. Each method is a blocking mock call, and a failure yields false or an empty path.
 */
#include "base/fake_upower.h"

namespace sim {
namespace {

constexpr guint32 kLinePowerType = 1;

// The properties of a mains supply as the service shows one.
GVariant *line_power_properties(const std::string &name, bool online) {
    // The a{sv} dictionary is returned floating, and the caller's @a{sv} slot takes it over.
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&properties, "{sv}", "Type", g_variant_new_uint32(kLinePowerType));
    g_variant_builder_add(&properties, "{sv}", "Online", g_variant_new_boolean(online));
    g_variant_builder_add(&properties, "{sv}", "PowerSupply", g_variant_new_boolean(TRUE));
    g_variant_builder_add(&properties, "{sv}", "NativePath", g_variant_new_string(name.c_str()));
    return g_variant_builder_end(&properties);
}

} // namespace

FakeUpower::FakeUpower(std::string bus_address)
    : mock_(std::move(bus_address), "upower", kBusName, kPath) {}

bool FakeUpower::start() {
    return mock_.start();
}

void FakeUpower::stop() {
    mock_.stop();
}

// The template's own mains device has no Type, which clients need to tell line power from
// other supplies; this one is added as the service adds a device, then announced.
std::string FakeUpower::add_line_power(const std::string &name, bool online) {
    // For name "ac" the path is kDevicePrefix followed by "line_power_ac".
    const std::string path = std::string(kDevicePrefix) + "line_power_" + name;
    // AddObject receives the path, interface, properties and an empty a(ssss) method list. The &&
    // sends DeviceAdded only once the object exists. If the signal fails, the object stays but an
    // empty path is returned.
    const bool added =
        mock_
            .call("AddObject",
                  g_variant_new("(ss@a{sv}@a(ssss))", path.c_str(), kDeviceInterface,
                                line_power_properties(name, online),
                                g_variant_new_array(G_VARIANT_TYPE("(ssss)"), nullptr, 0)))
            .ok() &&
        mock_
            .call("EmitSignal", g_variant_new_parsed("(%s, 'DeviceAdded', 'o', [<%o>])", kInterface,
                                                     path.c_str()))
            .ok();
    return added ? path : std::string();
}

std::string FakeUpower::add_battery(const std::string &name) {
    const CallReply reply =
        mock_.call("AddDischargingBattery",
                   g_variant_new("(ssdx)", name.c_str(), "Simulated battery", 50.0, gint64{3600}));
    if (!reply.ok()) {
        return {};
    }
    const gchar *path = nullptr;
    // This template method answers the path as a string (s), not as an object path, so it is read
    // with "&s".
    g_variant_get(reply.value.get(), "(&s)", &path);
    return path;
}

bool FakeUpower::set_online(const std::string &path, bool online) {
    return mock_
        .call("SetDeviceProperties",
              g_variant_new_parsed("(%o, {'Online': <%b>})", path.c_str(), online))
        .ok();
}

bool FakeUpower::set_percentage(const std::string &path, double percentage) {
    return mock_
        .call("SetDeviceProperties",
              g_variant_new_parsed("(%o, {'Percentage': <%d>})", path.c_str(), percentage))
        .ok();
}

bool FakeUpower::remove_device(const std::string &path) {
    // Takes the same path that add_line_power() or add_battery() returned.
    return mock_.call("RemoveDevice", g_variant_new("(o)", path.c_str())).ok();
}

} // namespace sim
