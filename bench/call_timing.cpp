#include "call_timing.h"

#include <memory>
#include <stdexcept>

#include "base/bus_call.h"
#include "base/wait_until.h"
#include "kesa_names.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCallTimeoutMs = 10000;

GVariant *parameters(Method method, std::size_t index) {
    if (method == Method::Get) {
        return g_variant_new("(ss)", KESA_DEVICE_INTERFACE, "frequency");
    }
    const guint32 channel = index % 2 == 0 ? 88100 : 88200;
    return g_variant_new("(ssv)", KESA_DEVICE_INTERFACE, "frequency",
                         g_variant_new_uint32(channel));
}

const char *member(Method method) {
    return method == Method::Get ? "Get" : "Set";
}

/* The calls of one closed-loop run: each client sends its next call from the reply callback. */
struct LoopRun {
    GDBusConnection *connection = nullptr;
    PropertyCall call;
    std::size_t to_send = 0;
    std::size_t sent = 0;
    std::size_t answered = 0;
    std::string failure;
};

struct ClientSlot {
    std::shared_ptr<LoopRun> run;
    GDBusConnection *connection;
};

void send_next(const std::shared_ptr<LoopRun> &run, GDBusConnection *connection);

void on_answer(GObject *source, GAsyncResult *result, gpointer data) {
    std::unique_ptr<ClientSlot> slot(static_cast<ClientSlot *>(data));
    GError *raw_error = nullptr;
    kesa::VariantOwner reply(
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw_error));
    kesa::ErrorOwner error(raw_error);
    ++slot->run->answered;
    if (!reply && slot->run->failure.empty()) {
        slot->run->failure = kesa::error_text(error.get());
    }
    send_next(slot->run, slot->connection);
}

void send_next(const std::shared_ptr<LoopRun> &run, GDBusConnection *connection) {
    if (run->sent == run->to_send || !run->failure.empty()) {
        return;
    }
    const std::size_t index = run->sent++;
    g_dbus_connection_call(connection, run->call.service.c_str(), KESA_OBJECT_PATH,
                           KESA_PROPERTIES_INTERFACE, member(run->call.method),
                           parameters(run->call.method, index), nullptr, G_DBUS_CALL_FLAGS_NONE,
                           kCallTimeoutMs, nullptr, on_answer, new ClientSlot{run, connection});
}

} // namespace

Clients::Clients(const std::string &address, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        connections_.push_back(sim::open_bus_connection(address));
    }
}

std::vector<Microseconds> round_trips(const Clients &clients, const PropertyCall &call,
                                      std::size_t count) {
    std::vector<Microseconds> times;
    times.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        GError *raw_error = nullptr;
        const auto start = Clock::now();
        kesa::VariantOwner reply(g_dbus_connection_call_sync(
            clients.at(0), call.service.c_str(), KESA_OBJECT_PATH, KESA_PROPERTIES_INTERFACE,
            member(call.method), parameters(call.method, i), nullptr, G_DBUS_CALL_FLAGS_NONE,
            kCallTimeoutMs, nullptr, &raw_error));
        times.push_back(Clock::now() - start);
        kesa::ErrorOwner error(raw_error);
        if (!reply) {
            throw std::runtime_error(call.service +
                                     " did not answer: " + kesa::error_text(error.get()));
        }
    }
    return times;
}

double calls_per_second(const Clients &clients, std::size_t client_count, const PropertyCall &call,
                        std::size_t count) {
    auto run = std::make_shared<LoopRun>();
    run->call = call;
    run->to_send = count;
    const auto start = Clock::now();
    for (std::size_t i = 0; i < client_count; ++i) {
        send_next(run, clients.at(i));
    }
    sim::wait_until(
        [&] { return run->answered == run->sent && (run->sent == count || !run->failure.empty()); },
        std::chrono::seconds(120));
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    if (!run->failure.empty() || run->answered != count) {
        throw std::runtime_error(call.service + " did not answer every call: " + run->failure);
    }
    return static_cast<double>(count) / elapsed.count();
}

} // namespace bench
