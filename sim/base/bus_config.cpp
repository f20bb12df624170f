/*
 * Builds dbus-daemon configuration documents as strings: a system bus with the handset's default
 * policy that pulls in a policy folder, a platform policy file and caller XML; the platform policy
 * file itself; and an open session bus. Paths are XML-escaped before they go into element text,
 * while extra_xml is appended exactly as given.
 */
#include "base/bus_config.h"

#include "base/private_bus.h"

namespace sim {
namespace {

constexpr const char *kConfigHeader =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n";

// The default context of the handset's system bus.
constexpr const char *kSystemDefaultPolicy = R"(  <policy context="default">
    <allow user="*"/>
    <deny own="*"/>
    <deny send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_requested_reply="true" send_type="method_return"/>
    <allow send_requested_reply="true" send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
    <allow receive_type="signal"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus"/>
    <allow send_destination="org.freedesktop.DBus"
           send_interface="org.freedesktop.DBus.Introspectable"/>
    <allow send_destination="org.freedesktop.DBus"
           send_interface="org.freedesktop.DBus.Properties"/>
    <deny send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus"
          send_member="UpdateActivationEnvironment"/>
    <deny send_destination="org.freedesktop.DBus"
          send_interface="org.freedesktop.DBus.Debug.Stats"/>
  </policy>
  <policy user="root">
    <allow send_destination="org.freedesktop.DBus"
           send_interface="org.freedesktop.DBus.Monitoring"/>
  </policy>
)";

} // namespace

// Builds a new string one character at a time: for example a&b<c becomes a&amp;b&lt;c, and every
// character outside the four cases is copied unchanged.
std::string xml_escaped(const std::string &text) {
    std::string result;
    for (const char c : text) {
        switch (c) {
        case '&':
            result += "&amp;";
            break;
        case '<':
            result += "&lt;";
            break;
        case '>':
            result += "&gt;";
            break;
        case '"':
            result += "&quot;";
            break;
        default:
            result += c;
        }
    }
    return result;
}

// The parts follow in a fixed order: the listen address, EXTERNAL auth, the default policy, then
// the policy folder, the platform policy file and extra_xml. In dbus-daemon later rules win over
// earlier ones, so anything included can loosen or tighten the defaults, and extra_xml has the
// last word.
std::string system_bus_config(const std::filesystem::path &socket_path,
                              const std::filesystem::path &policy_dir,
                              const std::filesystem::path &platform_policy,
                              const std::string &extra_xml) {
    return std::string(kConfigHeader) + "<busconfig>\n  <type>system</type>\n" +
           "  <listen>unix:path=" + xml_escaped(socket_path.string()) + "</listen>\n" +
           "  <auth>EXTERNAL</auth>\n" + kSystemDefaultPolicy + "  <includedir>" +
           xml_escaped(policy_dir.string()) + "</includedir>\n" + "  <include>" +
           xml_escaped(platform_policy.string()) + "</include>\n" + extra_xml + "\n</busconfig>\n";
}

// Builds one root-only policy with an own rule and a send_destination rule per entry of
// PrivateBus::kPlatformNames. Included after the default policy, it lifts the default denial of
// owning names and of sending method calls for those names.
std::string platform_policy_config() {
    std::string rules;
    for (const char *name : PrivateBus::kPlatformNames) {
        rules += std::string("    <allow own=\"") + name + "\"/>\n" +
                 "    <allow send_destination=\"" + name + "\"/>\n";
    }
    return std::string(kConfigHeader) + "<busconfig>\n  <policy user=\"root\">\n" + rules +
           "  </policy>\n</busconfig>\n";
}

// The default policy allows owning any name, sending to any destination and eavesdropping, so test
// clients on this bus need no extra rules.
std::string session_bus_config(const std::filesystem::path &socket_path) {
    return std::string(kConfigHeader) + "<busconfig>\n  <type>session</type>\n" +
           "  <listen>unix:path=" + xml_escaped(socket_path.string()) + "</listen>\n" +
           "  <auth>EXTERNAL</auth>\n  <standard_session_servicedirs/>\n" +
           "  <policy context=\"default\">\n" +
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n" +
           "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n" +
           "</busconfig>\n";
}

} // namespace sim
