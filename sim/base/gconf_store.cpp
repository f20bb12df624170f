/*
 * Sets and reads GConf keys by running gconftool-2 as a bounded child tool, with an environment
 * that points it at one private session bus and its HOME. Every public call goes through run(),
 * which turns a nonzero exit or an unexpected complaint into std::runtime_error. The getters also
 * pass through get_text(), which maps an empty answer to nullopt before the text is parsed and its
 * type checked.
 */
#include "base/gconf_store.h"

#include "base/run_tool.h"

#include <charconv>
#include <stdexcept>

namespace sim {
namespace {

constexpr auto kToolDeadline = std::chrono::seconds(15);
constexpr std::string_view kUnsetNotice = "No value set for";

// Strips only trailing newlines and spaces, so "42\n" becomes "42"; leading whitespace stays and
// later fails the integer parse.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// Each word gets a leading space, so appending the result to "gconftool-2" gives e.g. "gconftool-2
// --get /a/b" for error messages.
std::string joined(const std::vector<std::string> &words) {
    std::string result;
    for (const auto &word : words) {
        result += " " + word;
    }
    return result;
}

} // namespace

// The bus address makes gconftool-2 reach, and activate, the gconfd-2 of that session; HOME puts
// its stored values in that session's home.
GConfStore::GConfStore(PrivateBus &session_bus) : environment_(server_environment()) {
    environment_["DBUS_SESSION_BUS_ADDRESS"] = session_bus.address();
    environment_["HOME"] = session_bus.home_dir().string();
}

std::string GConfStore::run(const std::vector<std::string> &arguments) {
    std::vector<std::string> argv{"gconftool-2"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const ToolOutput output = run_tool({.argv = argv,
                                        .environment = environment_,
                                        .log_dir = logs_.path(),
                                        .log_name = {},
                                        .working_dir = {}},
                                       kToolDeadline);
    if (output.status != 0) {
        throw std::runtime_error("gconftool-2" + joined(arguments) + " failed with status " +
                                 std::to_string(output.status) + ": " + output.err);
    }
    // Empty output with a standard error starting with kUnsetNotice is the answer for an unset
    // key, so it is let through; any other complaint without output throws even on status 0.
    if (output.out.empty() && !output.err.empty() && !output.err.starts_with(kUnsetNotice)) {
        throw std::runtime_error("gconftool-2" + joined(arguments) + " complained: " + output.err);
    }
    return output.out;
}

void GConfStore::set_int(const std::string &key, int value) {
    run({"--set", "--type=int", key, std::to_string(value)});
}

void GConfStore::set_bool(const std::string &key, bool value) {
    run({"--set", "--type=bool", key, value ? "true" : "false"});
}

void GConfStore::unset(const std::string &key) {
    run({"--unset", key});
}

std::optional<std::string> GConfStore::get_text(const std::string &key) {
    std::string text = trimmed(run({"--get", key}));
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

std::optional<int> GConfStore::get_int(const std::string &key) {
    const auto text = get_text(key);
    if (!text.has_value()) {
        return std::nullopt;
    }
    int value = 0;
    // The whole text must be consumed: "12" gives 12, while "12abc" or an out-of-range number
    // throws.
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size()) {
        throw std::runtime_error("GConf key " + key + " holds \"" + *text + "\", not an integer");
    }
    return value;
}

std::optional<bool> GConfStore::get_bool(const std::string &key) {
    const auto text = get_text(key);
    if (!text.has_value()) {
        return std::nullopt;
    }
    if (*text != "true" && *text != "false") {
        throw std::runtime_error("GConf key " + key + " holds \"" + *text + "\", not a boolean");
    }
    return *text == "true";
}

} // namespace sim
