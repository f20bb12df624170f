// The standard bus tools (busctl, gdbus, dbus-send) against the real daemon: what an integrator
// sees from a shell, with no client of ours in between.
#include "e2e_support.h"

#include "base/run_tool.h"

namespace {

using namespace e2e;
using sim::Handset;

// Stands for the handset's system-bus address in the tools' arguments.
constexpr std::string_view kBusAddress = "{bus}";

// One tool run: its arguments, the exit status it must end with, and pieces that must each appear
// exactly once in what it printed: its standard output when it is to succeed, its standard error
// when it is to fail. No pieces: it must print nothing.
struct ToolRun {
    // Arguments may contain the {bus} placeholder, anywhere inside one argument; tool_launch
    // replaces it before the run.
    std::vector<std::string> argv;
    // Compared exactly; status 0 makes the pieces be looked for on standard output, any other
    // status on standard error.
    int status = 0;
    std::vector<std::string> pieces;
};

// A tool watching the bus around the runs: started first and ready once `ready` appears in its
// output; by the end `seen` must appear there exactly once.
struct Watch {
    // Started before the first run, on the same placeholders as a run.
    std::vector<std::string> argv;
    std::string ready;
    std::string seen;
};

// name becomes the gtest case name, so it must be a valid test name; runs share one handset and go
// in order, so each sees the state the earlier ones left.
struct ToolCase {
    std::string name;
    std::vector<ToolRun> runs;
    std::optional<Watch> watch = std::nullopt;
};

// Names the case in test reports.
void PrintTo(const ToolCase &tool_case, std::ostream *out) {
    *out << tool_case.name;
}

// Gives busctl <command> <service> <object> followed by the arguments, with the bus address inside
// the --address option.
std::vector<std::string> busctl(std::string command, std::vector<std::string> arguments) {
    std::vector<std::string> argv = {"busctl", "--address={bus}", std::move(command),
                                     KESA_SERVICE_NAME, KESA_OBJECT_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

// Prepends the device interface, so get-property and set-property address the device's properties.
std::vector<std::string> busctl_property(std::string command, std::vector<std::string> rest) {
    rest.insert(rest.begin(), KESA_DEVICE_INTERFACE);
    return busctl(std::move(command), std::move(rest));
}

// Calls a Properties method (Get, Set) with the device interface as its first argument.
std::vector<std::string> gdbus_call(std::string method, std::vector<std::string> arguments) {
    std::vector<std::string> argv = {"gdbus",
                                     "call",
                                     "--address",
                                     "{bus}",
                                     "--dest",
                                     KESA_SERVICE_NAME,
                                     "--object-path",
                                     KESA_OBJECT_PATH,
                                     "--method",
                                     std::string(KESA_PROPERTIES_INTERFACE) + "." + method,
                                     KESA_DEVICE_INTERFACE};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

// Matched as a substring of busctl's XML, so the attribute order must be the one busctl prints.
std::string property_line(const char *name, const char *type, const char *access) {
    return std::string("<property name=\"") + name + "\" type=\"" + type + "\" access=\"" + access +
           "\"/>";
}

// Every case starts on a fresh handset, so the expectations rest on its initial values: frequency
// 88100, state disabled. In busctl_call_set_off_the_grid, 88150 sits between grid steps of 100, so
// Set fails with status 1 and the next run shows the frequency still at 88100.
const ToolCase kCases[] = {
    {"busctl_introspect_xml",
     {{busctl("introspect", {"--xml-interface"}),
       0,
       {"<interface name=\"org.freedesktop.DBus.Introspectable\">",
        "<interface name=\"org.freedesktop.DBus.Properties\">",
        "<interface name=\"com.kavri.KESa.Device\">",
        "<interface name=\"com.kavri.policy\">",
        "<method name=\"Get\">",
        "<method name=\"Set\">",
        "<method name=\"GetAll\">",
        "<signal name=\"Changed\"/>",
        "<signal name=\"Error\">",
        "<arg name=\"message_id\" type=\"s\"/>",
        "<signal name=\"info\">",
        property_line("version", "u", "read"),
        property_line("frequency", "u", "readwrite"),
        property_line("freq_max", "u", "read"),
        property_line("freq_min", "u", "read"),
        property_line("freq_step", "u", "read"),
        property_line("state", "s", "readwrite"),
        property_line("startable", "s", "read"),
        property_line("rds_ps", "s", "readwrite"),
        property_line("rds_text", "s", "readwrite")}}}},
    /* busctl parses the whole description before it shows one interface of it, and rejects a
     * method listed twice. */
    {"busctl_introspect_property_methods",
     {{busctl("introspect", {KESA_PROPERTIES_INTERFACE}), 0, {".Get ", ".Set ", ".GetAll "}}}},
    {"busctl_introspect_policy_signal",
     {{busctl("introspect", {KESA_POLICY_INTERFACE}), 0, {".info ", "ssas"}}}},
    {"busctl_get_property",
     {{busctl_property("get-property", {"frequency"}), 0, {"u 88100\n"}},
      {busctl_property("get-property", {"state"}), 0, {"s \"disabled\"\n"}}}},
    {"busctl_set_property_frequency_then_state",
     {{busctl_property("set-property", {"frequency", "u", "90000"}), 0, {}},
      {busctl_property("set-property", {"state", "s", "enabled"}), 0, {}},
      {busctl_property("get-property", {"frequency"}), 0, {"u 90000\n"}},
      {busctl_property("get-property", {"state"}), 0, {"s \"enabled\"\n"}}}},
    {"busctl_call_set_off_the_grid",
     {{busctl("call", {KESA_PROPERTIES_INTERFACE, "Set", "ssv", KESA_DEVICE_INTERFACE, "frequency",
                       "u", "88150"}),
       1,
       {"Frequency is not currently allowed"}},
      {busctl_property("get-property", {"frequency"}), 0, {"u 88100\n"}}}},
    {"gdbus_introspect",
     {{{"gdbus", "introspect", "--address", "{bus}", "--dest", KESA_SERVICE_NAME, "--object-path",
        KESA_OBJECT_PATH},
       0,
       {"interface org.freedesktop.DBus.Introspectable {",
        "interface org.freedesktop.DBus.Properties {", "interface com.kavri.KESa.Device {",
        "interface com.kavri.policy {", "Changed();", "Error(s message_id);",
        "info(s connection_status,", "readonly u version = 1;", "readwrite u frequency = 88100;",
        "readonly u freq_max = 107900;", "readonly u freq_min = 88100;",
        "readonly u freq_step = 100;", "readwrite s state = 'disabled';",
        "readonly s startable = 'true';", "readwrite s rds_ps = 'Kavri   ';",
        "readwrite s rds_text = ' ';"}}}},
    {"gdbus_call_get", {{gdbus_call("Get", {"freq_step"}), 0, {"(<uint32 100>,)\n"}}}},
    {"gdbus_call_set",
     {{gdbus_call("Set", {"state", "<'enabled'>"}), 0, {"()\n"}},
      {gdbus_call("Get", {"state"}), 0, {"(<'enabled'>,)\n"}}}},
    /* The monitor has subscribed once it names the service's owner: it asks the bus for the
     * owner after adding its match rule, and the bus handles one connection's calls in order. */
    {"gdbus_monitor_sees_changed_after_set",
     {{gdbus_call("Set", {"frequency", "<uint32 107900>"}), 0, {"()\n"}}},
     Watch{{"gdbus", "monitor", "--address", "{bus}", "--dest", KESA_SERVICE_NAME, "--object-path",
            KESA_OBJECT_PATH},
           "The name com.kavri.KESa is owned by",
           "/com/kavri/kesa/default: com.kavri.KESa.Device.Changed ()\n"}},
    {"dbus_send_get",
     {{{"dbus-send", "--bus={bus}", "--print-reply", "--dest=" KESA_SERVICE_NAME, KESA_OBJECT_PATH,
        KESA_PROPERTIES_INTERFACE ".Get", "string:" KESA_DEVICE_INTERFACE, "string:freq_max"},
       0,
       {"variant       uint32 107900\n"}}}},
};

// Counts non-overlapping matches: the search resumes after the end of each one, so "aa" occurs
// once in "aaa".
std::size_t occurrences(const std::string &text, const std::string &piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + piece.size())) {
        ++count;
    }
    return count;
}

// Only labels failures; arguments are joined with single spaces and not quoted.
std::string joined(const std::vector<std::string> &argv) {
    std::string line;
    for (const std::string &argument : argv) {
        line += (line.empty() ? "" : " ") + argument;
    }
    return line;
}

// Replaces only the first placeholder in each argument. The tool runs in /, and its output is
// logged in the handset's folder under log_name.
sim::ProcessSpec tool_launch(const std::vector<std::string> &argv, sim::Handset &handset,
                             const char *log_name) {
    std::vector<std::string> resolved;
    for (std::string argument : argv) {
        if (std::size_t at = argument.find(kBusAddress); at != std::string::npos) {
            argument.replace(at, kBusAddress.size(), handset.system_bus().address());
        }
        resolved.push_back(std::move(argument));
    }
    return {resolved, sim::server_environment(), handset.folder(), log_name, "/"};
}

// A status mismatch shows standard error, as that usually says why. Each piece must occur exactly
// once, so a repeated element or signal fails the case.
void expect_printed(const ToolRun &run, const sim::ToolOutput &output) {
    EXPECT_EQ(output.status, run.status) << "standard error:\n" << output.err;
    const std::string &printed = run.status == 0 ? output.out : output.err;
    if (run.pieces.empty()) {
        // A successful set-property prints nothing, and this holds it to that.
        EXPECT_EQ(printed, "");
    }
    for (const std::string &piece : run.pieces) {
        EXPECT_EQ(occurrences(printed, piece), 1u) << "\"" << piece << "\" in:\n" << printed;
    }
}

class BusTools : public testing::TestWithParam<ToolCase> {};

// The watcher must be ready before any run: a Changed signal emitted before the monitor has
// subscribed would never reach it.
TEST_P(BusTools, PrintWhatTheDaemonAnswers) {
    const ToolCase &tool_case = GetParam();
    Handset handset;
    ASSERT_SERVING(handset);
    std::optional<sim::Process> watcher;
    if (tool_case.watch) {
        watcher.emplace(tool_launch(tool_case.watch->argv, handset, "watch"));
        // An assertion, so a watcher that never gets ready ends the case before the runs it should
        // have seen.
        ASSERT_TRUE(sim::wait_until(
            [&] { return occurrences(watcher->stdout_text(), tool_case.watch->ready) > 0; }, 10s))
            << watcher->stdout_text() << watcher->stderr_text();
    }
    for (const ToolRun &run : tool_case.runs) {
        // The trace shows the arguments with the placeholder still in them.
        SCOPED_TRACE(joined(run.argv));
        // Each run has 20 s before run_tool gives up on it.
        expect_printed(run, sim::run_tool(tool_launch(run.argv, handset, "tool"), 20s));
    }
    if (tool_case.watch) {
        const std::string &seen = tool_case.watch->seen;
        // The signal reaches the monitor asynchronously, so wait for it first; the exact count
        // that follows also catches a second Changed.
        EXPECT_TRUE(
            sim::wait_until([&] { return occurrences(watcher->stdout_text(), seen) > 0; }, 10s));
        EXPECT_EQ(occurrences(watcher->stdout_text(), seen), 1u) << watcher->stdout_text();
    }
}

// Uses the case's own name as the suffix of each generated test name.
INSTANTIATE_TEST_SUITE_P(StandardTools, BusTools, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ToolCase> &info) {
                             return info.param.name;
                         });

} // namespace
