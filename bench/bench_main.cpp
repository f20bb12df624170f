/* kesa-bench: kesad against a do-nothing service on the same bus binding, in the simulated
 * handset, for each platform profile this build has (or the one named with --profile). Prints
 * one table per profile: each measurement for kesad, the baseline and a second baseline
 * instance, the ratio of kesad to the baseline and the ratio of the two baselines (an A/A pair:
 * what the noise alone does to a ratio). For the mainline profile it also states the ratios
 * aimed at and whether this run met them. Not a test: it gates nothing.
 *
 * In the mainline profile every Set of kesad waits for polkit's answer; the baselines then ask
 * the same stand-in of polkit on every Set too (kesa-bench-baseline --polkit-action), so that
 * the comparison shows what kesad adds to a service that asks polkit.
 *
 * Round trips and calls per second are measured in rounds; in each round every service gets
 * one chunk of each measurement, in an order that rotates from round to round, so that a
 * change in the machine's load spreads over all of them. The services are pinned to one CPU. */
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "base/bus_call.h"
#include "base/wait_until.h"
#include "bench_options.h"
#include "devices/testbed.h"
#include "call_timing.h"
#include "handset.h"
#include "kesa_names.h"
#include "process_probe.h"
#include "syscall_count.h"
#include "targets.h"
#include "values.h"

namespace {

using namespace std::chrono_literals;
using bench::Method;
using bench::Microseconds;

constexpr int kRounds = 6;
constexpr std::size_t kRoundTripChunk = 300;
constexpr std::size_t kThroughputChunk = 800;
constexpr std::size_t kManyClients = 8;
constexpr int kLaunches = 5;
constexpr auto kIdleWindow = 10s;
constexpr int kServiceCpu = 0;
constexpr std::size_t kTracedCalls = 1000;
constexpr const char *kBaselineNames[] = {"com.kavri.Baseline.A", "com.kavri.Baseline.B"};
/* What kesad's mainline profile asks polkit before a Set. */
constexpr const char *kControlAction = "com.kavri.KESa.control";

struct Service {
    std::string label;
    std::string bus_name;
    std::function<void()> stop;
    std::function<void()> launch;
};

/* Lets the baselines own their names and be called, like the daemon's own policy does. */
std::string baseline_policy() {
    std::string rules = "  <policy context=\"default\">\n";
    for (const char *name : kBaselineNames) {
        rules += std::string("    <allow own=\"") + name + "\"/>\n    <allow send_destination=\"" +
                 name + "\"/>\n";
    }
    return rules + "  </policy>\n";
}

/* The baselines run as the daemon does: under umockdev-wrapper, with its environment. In the
 * mainline profile they ask polkit on every Set, as kesad does there. */
class Baseline {
  public:
    Baseline(sim::Handset &handset, std::string bus_name)
        : handset_(handset), bus_name_(std::move(bus_name)) {}
    void stop() { process_.reset(); }
    void launch() {
        stop();
        std::vector<std::string> argv = {"umockdev-wrapper", KESA_BENCH_BASELINE_PATH};
        if (handset_.options().profile == sim::Profile::mainline) {
            argv.insert(argv.end(), {"--polkit-action", kControlAction});
        }
        argv.push_back(bus_name_);
        process_ = std::make_unique<sim::Process>(sim::ProcessSpec{
            argv, handset_.daemon_environment(), handset_.folder(), bus_name_, handset_.folder()});
    }

  private:
    sim::Handset &handset_;
    std::string bus_name_;
    std::unique_ptr<sim::Process> process_;
};

pid_t owner_pid(sim::Handset &handset, const std::string &name) {
    std::optional<pid_t> pid = sim::name_owner_pid(handset.system_bus().connection(), name);
    if (!pid) {
        throw std::runtime_error(name + " has no owner on the bus");
    }
    return *pid;
}

bool answers_get(GDBusConnection *connection, const std::string &name) {
    sim::CallReply reply = sim::call_and_wait(
        connection, {name.c_str(), KESA_OBJECT_PATH, KESA_PROPERTIES_INTERFACE, "Get"},
        g_variant_new("(ss)", KESA_DEVICE_INTERFACE, "frequency"), nullptr, 5s);
    return reply.ok();
}

/* From the launch to the first successful Get, in milliseconds. */
double launch_to_first_reply(sim::Handset &handset, const Service &service) {
    GDBusConnection *connection = handset.system_bus().connection();
    service.stop();
    if (!sim::wait_until([&] { return !sim::name_owner_pid(connection, service.bus_name); }, 10s)) {
        throw std::runtime_error(service.bus_name + " did not leave the bus");
    }
    const auto start = std::chrono::steady_clock::now();
    service.launch();
    if (!sim::wait_until([&] { return answers_get(connection, service.bus_name); }, 30s)) {
        throw std::runtime_error(service.label + " did not answer after its launch");
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    if (values.empty()) {
        return 0;
    }
    return values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * values.size()))];
}

/* Every reading of one service, by measurement name. */
using Readings = std::map<std::string, std::vector<double>>;

struct Row {
    std::string name;
    std::string unit;
    std::function<double(const Readings &)> value;
};

void measure_calls(const bench::Clients &clients, const Service &service, Readings &readings) {
    for (Method method : {Method::Get, Method::Set}) {
        const std::string verb = method == Method::Get ? "Get" : "Set";
        const bench::PropertyCall call{service.bus_name, method};
        for (Microseconds time : bench::round_trips(clients, call, kRoundTripChunk)) {
            readings[verb + " round trip"].push_back(time.count());
        }
        readings[verb + " calls/s, 1 client"].push_back(
            bench::calls_per_second(clients, 1, call, kThroughputChunk));
        readings[verb + " calls/s, 8 clients"].push_back(
            bench::calls_per_second(clients, kManyClients, call, kThroughputChunk));
    }
}

/* "1.23x"; "n/a" against nothing (a service that never wakes up). */
std::string ratio_text(double value, double baseline) {
    if (baseline <= 0) {
        return "n/a";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", value / baseline);
    return text;
}

const std::vector<Row> &table_rows() {
    static const std::vector<Row> rows = {
        {"Get round trip, median", "us",
         [](const Readings &r) { return median(r.at("Get round trip")); }},
        {"Get round trip, p99", "us",
         [](const Readings &r) { return percentile(r.at("Get round trip"), 0.99); }},
        {"Set round trip, median", "us",
         [](const Readings &r) { return median(r.at("Set round trip")); }},
        {"Set round trip, p99", "us",
         [](const Readings &r) { return percentile(r.at("Set round trip"), 0.99); }},
        {"Get calls/s, 1 client", "1/s",
         [](const Readings &r) { return median(r.at("Get calls/s, 1 client")); }},
        {"Get calls/s, 8 clients", "1/s",
         [](const Readings &r) { return median(r.at("Get calls/s, 8 clients")); }},
        {"Set calls/s, 1 client", "1/s",
         [](const Readings &r) { return median(r.at("Set calls/s, 1 client")); }},
        {"Set calls/s, 8 clients", "1/s",
         [](const Readings &r) { return median(r.at("Set calls/s, 8 clients")); }},
        {"launch to first reply, median", "ms",
         [](const Readings &r) { return median(r.at("launch")); }},
        {"idle wakeups while off", "1/s",
         [](const Readings &r) { return median(r.at("wakeups")); }},
        {"private memory (USS) while off", "KiB",
         [](const Readings &r) { return median(r.at("uss")); }},
        {"resident memory (RSS) while off", "KiB",
         [](const Readings &r) { return median(r.at("rss")); }},
    };
    return rows;
}

void print_table(const std::vector<Service> &services, const std::vector<Readings> &readings) {
    std::printf("\n%-32s %6s %11s %11s %11s %13s %10s\n", "measurement", "unit",
                services[0].label.c_str(), services[1].label.c_str(), services[2].label.c_str(),
                "kesad/base", "A/A");
    for (const Row &row : table_rows()) {
        const double kesad = row.value(readings[0]);
        const double base = row.value(readings[1]);
        const double second = row.value(readings[2]);
        std::printf("%-32s %6s %11.1f %11.1f %11.1f %13s %10s\n", row.name.c_str(),
                    row.unit.c_str(), kesad, base, second, ratio_text(kesad, base).c_str(),
                    ratio_text(second, base).c_str());
    }
}

/* The ratios the mainline profile aims at, and whether this run met them. */
void print_targets(const std::vector<Readings> &readings) {
    const bench::RatioOf ratio = [&](const std::string &measurement) -> std::optional<double> {
        for (const Row &row : table_rows()) {
            const double base = row.value(readings[1]);
            if (row.name == measurement && base > 0) {
                return row.value(readings[0]) / base;
            }
        }
        return std::nullopt;
    };
    std::printf("\nTargets of the mainline profile (kesad/base):\n");
    for (const std::string &line : bench::judged_targets(bench::mainline_targets(), ratio)) {
        std::printf("%s\n", line.c_str());
    }
}

/* Launches every service kLaunches times, interleaved; leaves each running. */
void measure_launches(sim::Handset &handset, const std::vector<Service> &services,
                      std::vector<Readings> &readings) {
    std::printf("kesa-bench: launching each service %d times\n", kLaunches);
    for (int round = 0; round < kLaunches; ++round) {
        for (std::size_t i = 0; i < services.size(); ++i) {
            const std::size_t s = (i + round) % services.size();
            readings[s]["launch"].push_back(launch_to_first_reply(handset, services[s]));
        }
    }
}

/* Pins the running services to one CPU and times their calls in rotating rounds. */
void measure_calls_in_rounds(sim::Handset &handset, const std::vector<Service> &services,
                             std::vector<Readings> &readings) {
    for (const Service &service : services) {
        bench::pin_to_cpu(owner_pid(handset, service.bus_name), kServiceCpu);
    }
    bench::Clients clients(handset.system_bus().address(), kManyClients);
    std::printf("kesa-bench: %d rounds of calls, services pinned to CPU %d\n", kRounds,
                kServiceCpu);
    for (int round = 0; round < kRounds; ++round) {
        for (std::size_t i = 0; i < services.size(); ++i) {
            const std::size_t s = (i + round) % services.size();
            measure_calls(clients, services[s], readings[s]);
        }
    }
}

/* Wakeups over an idle window, and private memory afterwards, of every service at once. */
void measure_idle(sim::Handset &handset, const std::vector<Service> &services,
                  std::vector<Readings> &readings) {
    std::printf("kesa-bench: %lld s of idling\n", static_cast<long long>(kIdleWindow.count()));
    std::vector<std::uint64_t> before;
    for (const Service &service : services) {
        before.push_back(bench::context_switches(owner_pid(handset, service.bus_name)));
    }
    const auto start = std::chrono::steady_clock::now();
    sim::wait_until([&] { return std::chrono::steady_clock::now() - start >= kIdleWindow; },
                    kIdleWindow + 5s);
    const std::chrono::duration<double> idled = std::chrono::steady_clock::now() - start;
    for (std::size_t s = 0; s < services.size(); ++s) {
        const pid_t pid = owner_pid(handset, services[s].bus_name);
        readings[s]["wakeups"].push_back(
            static_cast<double>(bench::context_switches(pid) - before[s]) / idled.count());
        readings[s]["uss"].push_back(static_cast<double>(bench::private_memory_kib(pid)));
        readings[s]["rss"].push_back(static_cast<double>(bench::resident_memory_kib(pid)));
    }
    if (sim::string_value(handset.client().get("state")) != "disabled") {
        throw std::runtime_error("kesad was not off while idling");
    }
}

/* The system calls of kTracedCalls Gets, then as many Sets, per call, of kesad and the first
 * baseline side by side: what a call costs kesad beyond the bus and the binding. */
void print_syscalls(sim::Handset &handset, const std::vector<Service> &services) {
    bench::Clients clients(handset.system_bus().address(), 1);
    std::printf("\nSystem calls per call (strace -c -f, %zu calls each; strace slows the "
                "services, so only the counts mean something):\n",
                kTracedCalls);
    for (Method method : {Method::Get, Method::Set}) {
        std::vector<bench::SyscallCounts> counts;
        for (std::size_t s = 0; s < 2; ++s) {
            const bench::PropertyCall call{services[s].bus_name, method};
            counts.push_back(bench::count_syscalls(owner_pid(handset, services[s].bus_name), [&] {
                bench::round_trips(clients, call, kTracedCalls);
            }));
        }
        std::printf("%-28s %11s %11s\n", method == Method::Get ? "Get" : "Set",
                    services[0].label.c_str(), services[1].label.c_str());
        std::map<std::string, std::pair<double, double>> per_call;
        double totals[2] = {0, 0};
        for (std::size_t s = 0; s < 2; ++s) {
            for (const auto &[name, calls] : counts[s]) {
                const double each = static_cast<double>(calls) / kTracedCalls;
                (s == 0 ? per_call[name].first : per_call[name].second) = each;
                totals[s] += each;
            }
        }
        for (const auto &[name, each] : per_call) {
            if (each.first >= 0.05 || each.second >= 0.05) {
                std::printf("  %-26s %11.2f %11.2f\n", name.c_str(), each.first, each.second);
            }
        }
        std::printf("  %-26s %11.2f %11.2f\n", "all", totals[0], totals[1]);
    }
}

/* Measures kesad of one profile, in that profile's simulated handset, against the baselines. */
void bench_profile(sim::Profile profile, bool syscalls) {
    std::printf("== kesad in the %s profile\n", bench::profile_name(profile));
    sim::HandsetOptions options;
    options.profile = profile;
    options.system_bus_config = baseline_policy();
    sim::Handset handset(options);
    Baseline first(handset, kBaselineNames[0]);
    Baseline second(handset, kBaselineNames[1]);
    const std::vector<Service> services = {
        {"kesad", KESA_SERVICE_NAME, [&] { handset.stop_daemon(); },
         [&] { handset.start_daemon(); }},
        {"baseline", kBaselineNames[0], [&] { first.stop(); }, [&] { first.launch(); }},
        {"baseline'", kBaselineNames[1], [&] { second.stop(); }, [&] { second.launch(); }},
    };
    std::vector<Readings> readings(services.size());
    measure_launches(handset, services, readings);
    measure_calls_in_rounds(handset, services, readings);
    measure_idle(handset, services, readings);
    print_table(services, readings);
    if (profile == sim::Profile::mainline) {
        print_targets(readings);
    }
    if (syscalls) {
        print_syscalls(handset, services);
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv) {
    /* Progress shows as it happens also when the output goes to a file or a pipe. */
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::variant<bench::BenchOptions, std::string> parsed =
        bench::parse_bench_options(std::vector<std::string>(argv + 1, argv + argc));
    if (const std::string *refusal = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "kesa-bench: %s\n%s", refusal->c_str(), bench::kUsage);
        return 2;
    }
    const bench::BenchOptions &options = std::get<bench::BenchOptions>(parsed);
    if (options.help) {
        std::printf("%s", bench::kUsage);
        return 0;
    }
    /* The mainline handset announces its devices with uevents, which umockdev sends only from
     * a process under its preload: the benchmark starts again under it first. */
    if (std::find(options.profiles.begin(), options.profiles.end(), sim::Profile::mainline) !=
        options.profiles.end()) {
        sim::Testbed::reexec_under_umockdev(argc, argv);
    }
    try {
        for (sim::Profile profile : options.profiles) {
            bench_profile(profile, options.syscalls);
        }
        return 0;
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "kesa-bench: %s\n", failure.what());
        return 1;
    }
}
