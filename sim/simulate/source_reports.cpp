/*
 * Gathers, for the narration, what the event sources report. It subscribes on the handset client's
 * bus connection to every signal sent by the UPower and ModemManager names. on_signal and record
 * turn each into one labelled line in lines_, until take_service_signals hands them out. For a
 * CallAdded line it first appends the call's current state. The other methods each build one line
 * about present state, read from the testbed's attribute files, the sound card, the asound status
 * line or a D-Bus property.
 */
#include "source_reports.h"

#include <libmm-glib.h>

#include <algorithm>
#include <utility>

#include "base/bus_call.h"
#include "base/text_file.h"
#include "glib_owners.h"

namespace simulate {

namespace {

struct Service {
    const char *bus_name;
    const char *label;
};

constexpr const char *kStandInInterface = "org.freedesktop.DBus.Mock";
constexpr const char *kCallInterface = "org.freedesktop.ModemManager1.Call";

// line_power and modem_calls pick their service by index, so UPower must stay first and
// ModemManager second.
constexpr Service kServices[] = {{"org.freedesktop.UPower", "UPower"},
                                 {"org.freedesktop.ModemManager1", "ModemManager"}};

/* "/org/freedesktop/ModemManager1/Call/1" -> "Call/1", "/org/.../devices/line_power_AC" ->
 * "line_power_AC": the part that tells the objects of one service apart. */
std::string short_path(const std::string &path) {
    // A path with no slash, or only the leading one, comes back whole; "/a/b" gives "a/b".
    const std::size_t last = path.rfind('/');
    if (last == std::string::npos || last == 0) {
        return path;
    }
    const std::size_t before = path.rfind('/', last - 1);
    const std::string parent = path.substr(before + 1, last - before - 1);
    return parent == "devices" ? path.substr(last + 1) : path.substr(before + 1);
}

// Without type annotations, so an int32 prints as "3" and a boolean as "true".
std::string printed(GVariant *value) {
    const kesa::StringOwner text(g_variant_print(value, FALSE));
    return text.get();
}

std::string call_state(gint32 state) {
    return mm_call_state_get_string(static_cast<MMCallState>(state));
}

// Drops only trailing newlines and NULs that attribute files end with; blanks and leading
// characters stay.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\0')) {
        text.pop_back();
    }
    return text;
}

} // namespace

SourceReports::SourceReports(sim::Handset &handset) : handset_(handset) {
    GDBusConnection *connection = handset_.client().connection();
    for (const Service &service : kServices) {
        // Only the sender is filtered: any interface, member and object path of that name comes to
        // on_signal.
        subscriptions_.push_back(g_dbus_connection_signal_subscribe(
            connection, service.bus_name, nullptr, nullptr, nullptr, nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this, nullptr));
    }
    sim::bus_round_trip(connection);
}

SourceReports::~SourceReports() {
    for (guint id : subscriptions_) {
        g_dbus_connection_signal_unsubscribe(handset_.client().connection(), id);
    }
}

// The path is mapped through the testbed, so sysfs-style paths like "/sys/..." read the testbed's
// files.
std::string SourceReports::attribute(const std::string &syspath, const char *name) {
    return trimmed(sim::read_text_file(handset_.testbed().real_path(syspath + "/" + name)));
}

std::string SourceReports::jack() {
    const std::string &name = handset_.jack_control();
    return "jack control \"" + name +
           "\": " + (handset_.sound_card().jack_plugged(name) ? "plugged" : "unplugged");
}

std::string SourceReports::routing() {
    if (!handset_.routing_element()) {
        return {};
    }
    return "mixer element \"" + *handset_.routing_element() +
           "\": " + (handset_.sound_card().function_item() == 1 ? "On" : "Off");
}

std::string SourceReports::playback() {
    const std::string status = handset_.asound().status_line();
    // Running only when the status line is exactly "state: " followed by kRunning; any other line
    // is told as no player.
    const bool running = status == "state: " + std::string(sim::AsoundFolder::kRunning);
    return "/proc/asound/card0/pcm0p/sub0/status: \"" + status + "\" (" +
           (running ? "the kernel reports the card's playback substream running"
                    : "no player has the card's playback substream open") +
           ")";
}

std::string SourceReports::power_supply() {
    const std::string &syspath = handset_.power_supply().syspath();
    // The part after the last '/'; with no '/' at all, rfind's npos plus one wraps to 0 and the
    // whole path is kept.
    const std::string name = syspath.substr(syspath.rfind('/') + 1);
    return "power supply \"" + name + "\": online " + attribute(syspath, "online") +
           ", usb_type \"" + attribute(syspath, "usb_type") + "\"";
}

std::string SourceReports::radio_switches() {
    std::string line;
    // Each switch as "name (type) soft S hard H", joined with ", "; "none" when the handset has no
    // switches.
    for (const std::unique_ptr<sim::RadioSwitch> &radio : handset_.radio_switches()) {
        const std::string &syspath = radio->syspath();
        line += std::string(line.empty() ? "" : ", ") + syspath.substr(syspath.rfind('/') + 1) +
                " (" + attribute(syspath, "type") + ") soft " + attribute(syspath, "soft") +
                " hard " + attribute(syspath, "hard");
    }
    return "radio switches: " + (line.empty() ? std::string("none") : line);
}

std::string SourceReports::property(const char *service, const std::string &path,
                                    const char *interface, const char *name) {
    // A failed call becomes text in the line rather than an exception, so a missing service shows
    // up in the narration.
    sim::CallReply reply =
        sim::call_and_wait(handset_.client().connection(),
                           {service, path.c_str(), "org.freedesktop.DBus.Properties", "Get"},
                           g_variant_new("(ss)", interface, name), G_VARIANT_TYPE("(v)"));
    if (!reply.ok()) {
        return "(no answer: " + reply.error + ")";
    }
    GVariant *value = nullptr;
    g_variant_get(reply.value.get(), "(v)", &value);
    const kesa::VariantOwner owned(value);
    return printed(value);
}

std::string SourceReports::line_power() {
    const std::string &path = handset_.mainline().line_power();
    return "UPower: " + short_path(path) + " Online " +
           property(kServices[0].bus_name, path, "org.freedesktop.UPower.Device", "Online");
}

std::string SourceReports::modem_calls() {
    const std::string &path = handset_.mainline().modem();
    std::string calls =
        property(kServices[1].bus_name, path, "org.freedesktop.ModemManager1.Modem.Voice", "Calls");
    return "ModemManager: " + short_path(path) + " Calls " + calls;
}

/* A new call is told with the state it has when the narration asks for it, as a client that
 * follows calls reads it. */
std::vector<std::string> SourceReports::take_service_signals() {
    sim::bus_round_trip(handset_.client().connection());
    std::vector<std::string> lines = std::exchange(lines_, {});
    // new_calls_ maps an index in lines_ to a call's path; both are taken together, so the indices
    // still match. The state comes back as printed text and is parsed as a number; text with no
    // leading number, such as "(no answer: ...)", parses as 0.
    for (const auto &[index, call] : std::exchange(new_calls_, {})) {
        const std::string state = property(kServices[1].bus_name, call, kCallInterface, "State");
        const gint64 number = g_ascii_strtoll(state.c_str(), nullptr, 10);
        lines[index] += " (state " + call_state(static_cast<gint32>(number)) + ")";
    }
    return lines;
}

void SourceReports::on_signal(GDBusConnection *, const gchar *, const gchar *path,
                              const gchar *interface, const gchar *member, GVariant *parameters,
                              gpointer self) {
    /* The stand-ins' own interface reports what they were asked to do, not the service. */
    if (g_strcmp0(interface, kStandInInterface) == 0) {
        return;
    }
    auto *reports = static_cast<SourceReports *>(self);
    const std::string object = path;
    // The object root is the bus name with dots turned to slashes, e.g. "/org/freedesktop/UPower";
    // a path under neither root is labelled "service".
    for (const Service &service : kServices) {
        std::string root = std::string("/") + service.bus_name;
        std::replace(root.begin(), root.end(), '.', '/');
        if (object.starts_with(root)) {
            reports->record(service.label, object, member, parameters);
            return;
        }
    }
    reports->record("service", object, member, parameters);
}

/* The signals that carry the facts in words; any other is shown as it came. The modem's
 * property changes repeat what its StateChanged, CallAdded and CallDeleted say. */
void SourceReports::record(const std::string &source, const std::string &path,
                           const std::string &member, GVariant *parameters) {
    const std::string object = short_path(path);
    std::string line;
    if (member == "PropertiesChanged" && source == "ModemManager") {
        return;
    }
    if (member == "PropertiesChanged") {
        GVariant *changed = nullptr;
        // The interface name and the invalidated list are ignored; each changed entry becomes
        // "Name value", joined by ", ", e.g. "line_power_AC Online true".
        g_variant_get(parameters, "(&s@a{sv}@as)", nullptr, &changed, nullptr);
        const kesa::VariantOwner owned(changed);
        GVariantIter iter;
        g_variant_iter_init(&iter, changed);
        const gchar *name = nullptr;
        GVariant *value = nullptr;
        while (g_variant_iter_next(&iter, "{&sv}", &name, &value)) {
            const kesa::VariantOwner owned_value(value);
            line += std::string(line.empty() ? "" : ", ") + name + " " + printed(value);
        }
        line = object + " " + line;
    } else if (member == "StateChanged" &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(iiu)"))) {
        gint32 old_state = 0;
        gint32 new_state = 0;
        guint32 reason = 0;
        g_variant_get(parameters, "(iiu)", &old_state, &new_state, &reason);
        line = object + " state " + call_state(old_state) + " -> " + call_state(new_state);
    } else if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(o)"))) {
        const gchar *added = nullptr;
        g_variant_get(parameters, "(&o)", &added);
        line = object + " " + member + " " + short_path(added);
        if (member == "CallAdded") {
            new_calls_.emplace(lines_.size(), added);
        }
    } else {
        // The member is followed directly by the printed tuple, e.g. "Foo(1, 'x')".
        line = object + " " + member + printed(parameters);
    }
    lines_.push_back(source + ": " + line);
}

} // namespace simulate
