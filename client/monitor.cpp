#include "monitor.h"

#include <glib-unix.h>

#include <csignal>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "kesa_names.h"
#include "signal_lines.h"

namespace kesactl {

namespace {

// An id handed out by GLib or GDBus (source, subscription, name watch, signal handler) that is
// given back when the holder goes.
class HeldId {
  public:
    HeldId(guint id, std::function<void(guint)> release) : id_(id), release_(std::move(release)) {}
    ~HeldId() {
        if (id_ != 0) {
            release_(id_);
        }
    }
    HeldId(const HeldId &) = delete;
    HeldId &operator=(const HeldId &) = delete;
    // For a source that removed itself (its callback returned G_SOURCE_REMOVE).
    void forget() { id_ = 0; }

  private:
    guint id_;
    std::function<void(guint)> release_;
};

void print_line(const char *kind, const std::string &text) {
    std::string padded = kind;
    padded.resize(8, ' ');
    std::cout << clock_prefix() << padded << " " << text << std::endl;
}

// The strings and string lists among a signal's arguments.
void split_arguments(GVariant *parameters, std::vector<std::string> &strings,
                     std::vector<std::string> &lists) {
    GVariantIter iter;
    g_variant_iter_init(&iter, parameters);
    while (GVariant *raw_child = g_variant_iter_next_value(&iter)) {
        const VariantOwner child(raw_child);
        if (g_variant_is_of_type(child.get(), G_VARIANT_TYPE_STRING)) {
            strings.emplace_back(g_variant_get_string(child.get(), nullptr));
        } else if (g_variant_is_of_type(child.get(), G_VARIANT_TYPE_STRING_ARRAY)) {
            gsize count = 0;
            const std::unique_ptr<const gchar *, decltype(&g_free)> items(
                g_variant_get_strv(child.get(), &count), g_free);
            lists.insert(lists.end(), items.get(), items.get() + count);
        } else {
            const kesa::StringOwner printed(g_variant_print(child.get(), TRUE));
            strings.emplace_back(printed.get());
        }
    }
}

class Monitor {
  public:
    explicit Monitor(DeviceClient &client) : client_(client) {}

    ExitStatus run() {
        GDBusConnection *connection = client_.connection();
        HeldId changed = subscribe(KESA_DEVICE_INTERFACE, "Changed");
        HeldId error = subscribe(KESA_DEVICE_INTERFACE, "Error");
        HeldId info = subscribe(KESA_POLICY_INTERFACE, "info");
        HeldId closed(g_signal_connect(connection, "closed", G_CALLBACK(on_closed), this),
                      [connection](guint id) { g_signal_handler_disconnect(connection, id); });
        if (!confirm_subscriptions()) {
            return ExitStatus::unreachable;
        }
        std::cout << "Monitoring " KESA_SERVICE_NAME " on " << client_.bus_description()
                  << "; Ctrl-C ends." << std::endl;
        owner_ = current_owner();
        if (owner_.empty()) {
            print_line("service", "not running (the next call to it starts it)");
        } else {
            snapshot_ = read_snapshot(nullptr);
            print_line("service", "running");
        }
        HeldId watch(g_bus_watch_name_on_connection(connection, KESA_SERVICE_NAME,
                                                    G_BUS_NAME_WATCHER_FLAGS_NONE, on_appeared,
                                                    on_vanished, this, nullptr),
                     g_bus_unwatch_name);
        interrupt_ = std::make_unique<HeldId>(g_unix_signal_add(SIGINT, on_interrupt, this),
                                              [](guint id) { g_source_remove(id); });
        terminate_ = std::make_unique<HeldId>(g_unix_signal_add(SIGTERM, on_interrupt, this),
                                              [](guint id) { g_source_remove(id); });
        g_main_loop_run(loop_.get());
        return status_;
    }

  private:
    HeldId subscribe(const char *interface, const char *member) {
        GDBusConnection *connection = client_.connection();
        return HeldId(
            g_dbus_connection_signal_subscribe(connection, KESA_SERVICE_NAME, interface, member,
                                               nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                               on_signal, this, nullptr),
            [connection](guint id) { g_dbus_connection_signal_unsubscribe(connection, id); });
    }

    /* The bus takes one connection's messages in order: once it has answered a call sent after
     * the match rules, they are in effect and no signal can be missed from here on. */
    bool confirm_subscriptions() {
        kesa::ErrorSlot error;
        const VariantOwner reply(g_dbus_connection_call_sync(
            client_.connection(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "GetId", nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE,
            -1, nullptr, error.out()));
        if (!reply) {
            std::cerr << "kesactl: cannot subscribe on " << client_.bus_description() << ": "
                      << error->message << std::endl;
            return false;
        }
        return true;
    }

    std::string current_owner() {
        kesa::ErrorSlot error;
        const VariantOwner reply(g_dbus_connection_call_sync(
            client_.connection(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "GetNameOwner", g_variant_new("(s)", KESA_SERVICE_NAME),
            G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, error.out()));
        if (!reply) {
            return {};
        }
        const gchar *owner = nullptr;
        g_variant_get(reply.get(), "(&s)", &owner);
        return owner;
    }

    /* Reads every property without starting the service; on failure says why in `why`. */
    std::optional<DeviceStatus> read_snapshot(std::string *why) {
        std::variant<DeviceStatus, Failure> read = read_status(client_, AutoStart::forbidden);
        if (const Failure *failure = std::get_if<Failure>(&read)) {
            if (why != nullptr) {
                *why = failure->text;
            }
            return std::nullopt;
        }
        return std::get<DeviceStatus>(read);
    }

    void on_changed() {
        std::string why;
        std::optional<DeviceStatus> now = read_snapshot(&why);
        if (!now) {
            print_line("Changed", "(cannot read the properties: " + why + ")");
            return;
        }
        print_line("Changed", describe_changes(snapshot_, *now));
        snapshot_ = std::move(now);
    }

    static void on_signal(GDBusConnection *, const gchar *, const gchar *, const gchar *,
                          const gchar *member, GVariant *parameters, gpointer data) {
        auto *self = static_cast<Monitor *>(data);
        std::vector<std::string> strings;
        std::vector<std::string> lists;
        split_arguments(parameters, strings, lists);
        const std::string name = member;
        if (name == "Changed") {
            self->on_changed();
        } else if (name == "Error") {
            print_line("Error", describe_error(strings.empty() ? "" : strings.front()));
        } else {
            print_line("info", describe_info(strings, lists));
        }
    }

    static void on_appeared(GDBusConnection *, const gchar *, const gchar *owner, gpointer data) {
        auto *self = static_cast<Monitor *>(data);
        if (self->owner_ == owner) {
            return;
        }
        self->owner_ = owner;
        print_line("service", "came back");
        self->snapshot_ = self->read_snapshot(nullptr);
    }

    static void on_vanished(GDBusConnection *, const gchar *, gpointer data) {
        auto *self = static_cast<Monitor *>(data);
        if (self->owner_.empty()) {
            return;
        }
        self->owner_.clear();
        print_line("service", "went away");
    }

    static void on_closed(GDBusConnection *, gboolean, GError *error, gpointer data) {
        auto *self = static_cast<Monitor *>(data);
        std::cerr << "kesactl: the connection to " << self->client_.bus_description()
                  << " was closed" << (error != nullptr ? std::string(": ") + error->message : "")
                  << std::endl;
        self->status_ = ExitStatus::unreachable;
        g_main_loop_quit(self->loop_.get());
    }

    static gboolean on_interrupt(gpointer data) {
        auto *self = static_cast<Monitor *>(data);
        self->status_ = ExitStatus::success;
        g_main_loop_quit(self->loop_.get());
        return G_SOURCE_CONTINUE;
    }

    DeviceClient &client_;
    std::unique_ptr<GMainLoop, decltype(&g_main_loop_unref)> loop_{g_main_loop_new(nullptr, FALSE),
                                                                   g_main_loop_unref};
    std::optional<DeviceStatus> snapshot_;
    std::string owner_;
    ExitStatus status_ = ExitStatus::success;
    std::unique_ptr<HeldId> interrupt_;
    std::unique_ptr<HeldId> terminate_;
};

} // namespace

ExitStatus run_monitor(DeviceClient &client) {
    return Monitor(client).run();
}

} // namespace kesactl
