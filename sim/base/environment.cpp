/*
 * Builds environments for child processes: it copies this process's `environ` into a name-to-value
 * map, removes named variables from that map, and flattens the map back into "NAME=value" strings
 * for exec. server_environment() is current_environment_without() with a fixed list of names, and
 * to_envp() is the step that turns any of these maps into the form exec takes.
 */
#include "base/environment.h"

#include <algorithm>

extern char **environ;

namespace sim {

Environment current_environment() {
    Environment result;
    // `environ` itself may be null, and the list ends at its first null entry.
    for (char **entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const auto equals = text.find('=');
        // An entry without '=' is skipped; for "A=b=c" the first '=' splits it, giving A -> "b=c".
        if (equals == std::string_view::npos) {
            continue;
        }
        // emplace keeps the first value of a repeated name: "X=1" followed by "X=2" leaves X ->
        // "1".
        result.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    return result;
}

Environment current_environment_without(std::initializer_list<std::string_view> names) {
    Environment result = current_environment();
    // Names are compared exactly and with case; a listed name that is not set removes nothing.
    std::erase_if(result, [&](const auto &variable) {
        return std::find(names.begin(), names.end(), variable.first) != names.end();
    });
    return result;
}

Environment server_environment() {
    return current_environment_without(
        {"LD_PRELOAD", "UMOCKDEV_DIR", "DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS"});
}

std::vector<std::string> to_envp(const Environment &environment) {
    std::vector<std::string> result;
    result.reserve(environment.size());
    for (const auto &[name, value] : environment) {
        // The output follows the map's order, so it is sorted by name.
        result.push_back(name + "=" + value);
    }
    return result;
}

} // namespace sim
