/* kesa-bench: kesad against a do-nothing service on the same bus binding, in the simulated
 * handset. Prints one table: each measurement for kesad, the baseline and a second baseline
 * instance, the ratio of kesad to the baseline and the ratio of the two baselines (an A/A pair:
 * what the noise alone does to a ratio). Not a test: it judges nothing.
 *
 * Round trips and calls per second are measured in rounds; in each round every service gets
 * one chunk of each measurement, in an order that rotates from round to round, so that a
 * change in the machine's load spreads over all of them. The services are pinned to one CPU. */
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

#include "base/bus_call.h"
#include "base/wait_until.h"
#include "call_timing.h"
#include "handset.h"
#include "kesa_names.h"
#include "process_probe.h"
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
constexpr const char *kBaselineNames[] = {"com.kavri.Baseline.A", "com.kavri.Baseline.B"};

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

/* The baselines run as the daemon does: under umockdev-wrapper, with its environment. */
class Baseline {
  public:
    Baseline(sim::Handset &handset, std::string bus_name)
        : handset_(handset), bus_name_(std::move(bus_name)) {}
    void stop() { process_.reset(); }
    void launch() {
        stop();
        sim::Environment environment = handset_.daemon_environment();
        process_ = std::make_unique<sim::Process>(
            sim::ProcessSpec{{"umockdev-wrapper", KESA_BENCH_BASELINE_PATH, bus_name_},
                             environment,
                             handset_.folder(),
                             bus_name_,
                             handset_.folder()});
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

void print_table(const std::vector<Service> &services, const std::vector<Readings> &readings) {
    const std::vector<Row> rows = {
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
    };
    std::printf("\n%-32s %6s %11s %11s %11s %13s %10s\n", "measurement", "unit",
                services[0].label.c_str(), services[1].label.c_str(), services[2].label.c_str(),
                "kesad/base", "A/A");
    for (const Row &row : rows) {
        const double kesad = row.value(readings[0]);
        const double base = row.value(readings[1]);
        const double second = row.value(readings[2]);
        std::printf("%-32s %6s %11.1f %11.1f %11.1f %13s %10s\n", row.name.c_str(),
                    row.unit.c_str(), kesad, base, second, ratio_text(kesad, base).c_str(),
                    ratio_text(second, base).c_str());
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
    }
    if (sim::string_value(handset.client().get("state")) != "disabled") {
        throw std::runtime_error("kesad was not off while idling");
    }
}

} // namespace

int main() {
    try {
        sim::HandsetOptions options;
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
        return 0;
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "kesa-bench: %s\n", failure.what());
        return 1;
    }
}
