/*
 * Builds the text of the monitor's lines from the property listing, the service's error meanings
 * and the policy notice, plus the clock in front of each line. changed_properties compares two
 * listings from shown_properties item by item, and describe_changes joins its result with
 * semicolons.
 */
#include "signal_lines.h"

#include <glib.h>

#include <memory>

#include "glib_owners.h"
#include "messages.h"

namespace kesactl {

namespace {

struct DateTimeUnref {
    void operator()(GDateTime *time) const { g_date_time_unref(time); }
};

} // namespace

std::vector<std::string> changed_properties(const std::optional<DeviceStatus> &before,
                                            const DeviceStatus &after) {
    const std::vector<ShownProperty> now = shown_properties(after);
    const std::vector<ShownProperty> then =
        before ? shown_properties(*before) : std::vector<ShownProperty>{};
    std::vector<std::string> changes;
    // Both listings come from shown_properties, so they have the same length and order, and index
    // i names the same property in each.
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (!before) {
            changes.push_back(now[i].name + " " + now[i].value);
        } else if (then[i].value != now[i].value) {
            changes.push_back(now[i].name + " " + then[i].value + " -> " + now[i].value);
        }
    }
    return changes;
}

std::string describe_changes(const std::optional<DeviceStatus> &before, const DeviceStatus &after) {
    std::string text;
    for (const std::string &change : changed_properties(before, after)) {
        text += (text.empty() ? "" : "; ") + change;
    }
    return text.empty() ? "(no property changed)" : text;
}

std::string describe_error(const std::string &message_id) {
    const std::string meaning = kesaclient::error_meaning(message_id);
    return meaning.empty() ? message_id : message_id + " (" + meaning + ")";
}

std::string describe_info(const std::vector<std::string> &arguments,
                          const std::vector<std::string> &names) {
    std::string text;
    for (const std::string &argument : arguments) {
        // Every argument is followed by a comma, e.g. ("connected", "1") with ["kesa"] gives
        // "connected, 1, [kesa]". The meaning is added only when there are exactly two arguments.
        text += argument + ", ";
    }
    std::string list;
    for (const std::string &name : names) {
        list += (list.empty() ? "" : ", ") + name;
    }
    text += "[" + list + "]";
    if (arguments.size() == 2) {
        if (arguments[1] == "1") {
            text += " (transmitter on)";
        } else if (arguments[1] == "0") {
            text += " (transmitter off)";
        }
    }
    return text;
}

std::string clock_prefix() {
    const std::unique_ptr<GDateTime, DateTimeUnref> now(g_date_time_new_now_local());
    const kesa::StringOwner clock(g_date_time_format(now.get(), "%H:%M:%S"));
    char millis[8];
    // Microseconds divided by 1000 give 0 to 999, e.g. 123456 gives ".123 ". These six characters
    // fit the buffer together with the NUL.
    g_snprintf(millis, sizeof millis, ".%03d ", g_date_time_get_microsecond(now.get()) / 1000);
    return std::string(clock.get()) + millis;
}

} // namespace kesactl
