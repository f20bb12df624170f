/*
 * Keeps a main-loop view of the FM transmitter service and sends changes to it. It connects
 * asynchronously to the system bus or to a given address, subscribes to the service's signals, and
 * confirms the match rules with a bus call. Only after that does it watch the name and read the
 * properties, one Get at a time. At most one reading runs and at most one more is queued; signals
 * that arrive meanwhile are held and told after that reading. Changes wait until the connection
 * exists. Every client callback goes through notify(), which checks a shared life token, so a
 * callback may destroy the Transmitter.
 */
#include "transmitter.h"

#include <utility>

#include "bus_call.h"
#include "glib_owners.h"
#include "kesa_names.h"
#include "property_calls.h"

namespace kesaclient {

namespace {

// A task for the main loop that runs only while its owner lives: the owner keeps `life`, the
// task a weak reference to it.
struct PostedTask {
    // Only a weak reference, so a task posted before the owner is destroyed runs nothing
    // afterwards.
    std::weak_ptr<int> life;
    std::function<void()> run;
};

gboolean run_posted(gpointer data) {
    // Takes ownership back from the idle source's data, so the task is freed whether or not it
    // runs; returning G_SOURCE_REMOVE makes it run at most once.
    std::unique_ptr<PostedTask> task(static_cast<PostedTask *>(data));
    if (!task->life.expired()) {
        task->run();
    }
    return G_SOURCE_REMOVE;
}

void post(const std::shared_ptr<int> &life, std::function<void()> run) {
    // The task is released into raw ownership for g_idle_add and reclaimed in run_posted; the
    // callback then runs from the main loop instead of inside the caller.
    g_idle_add(run_posted,
               std::make_unique<PostedTask>(PostedTask{life, std::move(run)}).release());
}

// The strings and string lists among a signal's arguments; other values in their printed form.
void split_arguments(GVariant *parameters, std::vector<std::string> &strings,
                     std::vector<std::string> &lists) {
    GVariantIter iter;
    g_variant_iter_init(&iter, parameters);
    // Each child is a new reference, owned by `child` and released on each pass; the loop ends
    // when the iterator returns null.
    while (GVariant *raw_child = g_variant_iter_next_value(&iter)) {
        const kesa::VariantOwner child(raw_child);
        if (g_variant_is_of_type(child.get(), G_VARIANT_TYPE_STRING)) {
            strings.emplace_back(g_variant_get_string(child.get(), nullptr));
        } else if (g_variant_is_of_type(child.get(), G_VARIANT_TYPE_STRING_ARRAY)) {
            gsize count = 0;
            // g_variant_get_strv returns an array of pointers into child's data, so only the array
            // is freed and the strings are copied into `lists` while `child` still lives. Items of
            // several arrays all end up in the one `lists`. Example: ("a", ["b", "c"], 3) gives
            // strings {"a", "3"} and lists {"b", "c"}.
            const std::unique_ptr<const gchar *, decltype(&g_free)> items(
                g_variant_get_strv(child.get(), &count), g_free);
            lists.insert(lists.end(), items.get(), items.get() + count);
        } else {
            // Printed with type annotations, so the text shows the value's type where needed.
            const kesa::StringOwner printed(g_variant_print(child.get(), TRUE));
            strings.emplace_back(printed.get());
        }
    }
}

} // namespace

// Callbacks reach this object through raw `this` pointers, which is why the destructor cancels and
// unsubscribes before the members go.
class Transmitter::Impl {
  public:
    Impl(std::optional<std::string> address, Events events, StartService start)
        : events_(std::move(events)), start_(start) {
        connect(address);
    }

    ~Impl() {
        // Cancelling first makes take_connection return without touching this object. The name
        // watch and the signal subscriptions, whose callbacks hold `this`, are removed next.
        g_cancellable_cancel(cancellable_.get());
        if (watch_id_ != 0) {
            g_bus_unwatch_name(watch_id_);
        }
        if (connection_) {
            for (guint id : subscriptions_) {
                g_dbus_connection_signal_unsubscribe(connection_.get(), id);
            }
            if (closed_handler_ != 0) {
                g_signal_handler_disconnect(connection_.get(), closed_handler_);
            }
        }
    }

    Impl(const Impl &) = delete;
    Impl &operator=(const Impl &) = delete;

    // Stays `connecting` until the first reading ends or the connection fails.
    Presence presence_ = Presence::connecting;
    std::string detail_;
    // The last reading that found the service running; it is kept when the service later stops or
    // cannot be reached.
    std::optional<DeviceStatus> status_;

    void set(const char *property, GVariant *value, Done done, Interaction interaction) {
        kesa::ObjectOwner<GDBusMessage> message =
            property_call("Set", g_variant_new("(ssv)", KESA_DEVICE_INTERFACE, property, value),
                          AutoStart::allowed, interaction);
        // The message is built at once, with auto-start allowed, so a change may start the
        // service.
        PendingSet pending{std::move(message), call_timeout_ms(interaction), std::move(done)};
        if (connection_) {
            send_set(std::move(pending));
        } else if (connect_failure_) {
            // PendingSet holds a move-only owner; wrapping it in a shared_ptr lets the lambda be
            // copied into std::function. Posting it tells `done` about the connection failure from
            // the main loop.
            post(life_, [this, pending = std::make_shared<PendingSet>(std::move(pending))] {
                finish_set(pending->done, connect_failure_);
            });
        } else {
            // Sent in order by connected(), or failed by connection_failed().
            waiting_sets_.push_back(std::move(pending));
        }
    }

    void refresh(StartService start, std::function<void()> read) {
        if (read) {
            // `read` waits for the next reading to begin, not one already under way, so it is told
            // after values read after this call.
            waiting_for_reading_.push_back(std::move(read));
        }
        // after_changed is false: a refresh is not reported through `reread`.
        request_reading(start == StartService::yes ? AutoStart::allowed : AutoStart::forbidden,
                        false);
    }

  private:
    // A change asked for before the bus connection was made, sent once it is.
    struct PendingSet {
        kesa::ObjectOwner<GDBusMessage> message;
        int timeout_ms;
        Done done;
    };

    // One reading of the nine properties, one Get after the other.
    struct Reading {
        AutoStart auto_start;
        // Set when a Changed signal caused the reading; the reading is then reported through
        // events_.reread with the status from before.
        bool after_changed;
        DeviceStatus status;
        // Index, into status_properties(), of the next property to Get.
        std::size_t next = 0;
        // Told once this reading has been told (refresh() calls made before it began).
        std::vector<std::function<void()>> read = {};
    };

    // A reading asked for while another is under way: at most one follows it.
    struct Queued {
        // auto_start only ever rises to `allowed`, and after_changed stays set once set, so
        // merging requests keeps the strongest of them.
        bool wanted = false;
        AutoStart auto_start = AutoStart::forbidden;
        bool after_changed = false;
    };

    // --- the connection ---

    // What a connection callback holds: the Impl, used only while `cancellable` (kept alive
    // here) was not cancelled, which the Impl's destructor does first.
    struct ConnectWait {
        // The wait holds its own reference to the cancellable, so it can still be checked after
        // the Impl and its cancellable_ are gone.
        kesa::ObjectOwner<GCancellable> cancellable;
        Impl *impl;
    };

    void connect(const std::optional<std::string> &address) {
        auto wait = std::make_unique<ConnectWait>(ConnectWait{
            kesa::ObjectOwner<GCancellable>(G_CANCELLABLE(g_object_ref(cancellable_.get()))),
            this});
        if (address) {
            g_dbus_connection_new_for_address(
                address->c_str(),
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, cancellable_.get(), on_connected_to_address, wait.release());
        } else {
            g_bus_get(G_BUS_TYPE_SYSTEM, cancellable_.get(), on_connected_to_system_bus,
                      wait.release());
        }
    }

    static void on_connected_to_address(GObject *, GAsyncResult *result, gpointer data) {
        kesa::ErrorSlot error;
        kesa::ObjectOwner<GDBusConnection> connection(
            g_dbus_connection_new_for_address_finish(result, error.out()));
        take_connection(std::move(connection), error.get(), data);
    }

    static void on_connected_to_system_bus(GObject *, GAsyncResult *result, gpointer data) {
        kesa::ErrorSlot error;
        kesa::ObjectOwner<GDBusConnection> connection(g_bus_get_finish(result, error.out()));
        take_connection(std::move(connection), error.get(), data);
    }

    static void take_connection(kesa::ObjectOwner<GDBusConnection> connection, const GError *error,
                                gpointer data) {
        // Ownership of the ConnectWait comes back here and it is freed on every path.
        const std::unique_ptr<ConnectWait> wait(static_cast<ConnectWait *>(data));
        // Cancelled means the Impl is being destroyed or is gone, so `impl` must not be touched.
        if (g_cancellable_is_cancelled(wait->cancellable.get())) {
            return;
        }
        if (!connection) {
            wait->impl->connection_failed("cannot connect to the bus: " + kesa::error_text(error));
            return;
        }
        wait->impl->connected(std::move(connection));
    }

    void connection_failed(const std::string &reason) {
        // Kept so that set() calls made later fail at once, through post(), instead of waiting.
        connect_failure_ = Failure{FailureKind::unreachable, reason};
        presence_ = Presence::unreachable;
        detail_ = reason;
        // Moved into a local so that each `done` stays alive while it runs, even if it destroys
        // this Transmitter. `changed` is told first, then each waiting change fails with the same
        // reason, in the order asked.
        std::vector<PendingSet> waiting = std::move(waiting_sets_);
        if (!notify(events_.changed)) {
            return;
        }
        for (PendingSet &pending : waiting) {
            if (!finish_set(pending.done, connect_failure_)) {
                return;
            }
        }
    }

    void connected(kesa::ObjectOwner<GDBusConnection> connection) {
        connection_ = std::move(connection);
        /* A bus that goes away is reported as unreachable; it does not end the process. */
        g_dbus_connection_set_exit_on_close(connection_.get(), FALSE);
        closed_handler_ =
            g_signal_connect(connection_.get(), "closed", G_CALLBACK(on_closed), this);
        subscribe(KESA_DEVICE_INTERFACE, "Changed");
        subscribe(KESA_DEVICE_INTERFACE, "Error");
        subscribe(KESA_POLICY_INTERFACE, "info");
        confirm_subscriptions();
        // std::exchange empties waiting_sets_ before the sends; the changes go out in the order
        // they were asked for.
        for (PendingSet &pending : std::exchange(waiting_sets_, {})) {
            send_set(std::move(pending));
        }
    }

    void subscribe(const char *interface, const char *member) {
        // Filtered by sender (the service's name), interface and member; any object path is
        // accepted. The ids are kept for the destructor.
        subscriptions_.push_back(g_dbus_connection_signal_subscribe(
            connection_.get(), KESA_SERVICE_NAME, interface, member, nullptr, nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this, nullptr));
    }

    /* The bus takes one connection's messages in order: once it has answered a call sent after
     * the match rules, they are in effect and no signal can be missed from here on. Only then
     * is the name watched and the service read. */
    void confirm_subscriptions() {
        // Only the arrival of the answer matters; its content is not used.
        kesa::ObjectOwner<GDBusMessage> message = bus_driver_call("GetId", nullptr);
        send_call(connection_.get(), message.get(), call_timeout_ms(Interaction::forbidden),
                  cancellable_.get(), [this](CallAnswer answer) {
                      if (answer.failure) {
                          // confirmed_ stays false, so later requests for readings are only
                          // queued. Callers waiting on refresh() are told at once through
                          // unreachable().
                          unreachable("cannot subscribe to the service's signals: " +
                                      answer.failure->text);
                          return;
                      }
                      confirmed_ = true;
                      watch_name();
                  });
    }

    void watch_name() {
        // GDBus reports appeared or vanished once, as soon as it knows the owner; watch_reported_
        // marks that first report.
        watch_id_ = g_bus_watch_name_on_connection(connection_.get(), KESA_SERVICE_NAME,
                                                   G_BUS_NAME_WATCHER_FLAGS_NONE, on_appeared,
                                                   on_vanished, this, nullptr);
    }

    static void on_closed(GDBusConnection *, gboolean, GError *error, gpointer data) {
        auto *self = static_cast<Impl *>(data);
        const std::string reason =
            error != nullptr ? std::string(error->message) : "the bus ended the connection";
        // closed_ stops new readings and makes finish_reading discard one under way. `closed` is
        // told before `changed`, and `changed` only if the Transmitter still exists.
        self->closed_ = true;
        self->presence_ = Presence::unreachable;
        self->detail_ = "the connection to the bus was closed: " + reason;
        if (!self->notify(self->events_.closed, reason)) {
            return;
        }
        self->notify(self->events_.changed);
    }

    // --- the service's name and signals ---

    static void on_appeared(GDBusConnection *, const gchar *, const gchar *owner, gpointer data) {
        auto *self = static_cast<Impl *>(data);
        const bool first = !self->watch_reported_;
        self->watch_reported_ = true;
        // The same owner as before means nothing changed. owner_ is the unique name and starts
        // empty, so the first appearance is always read, and a service that restarts under a new
        // unique name is read again.
        if (self->owner_ == owner) {
            return;
        }
        self->owner_ = owner;
        self->request_reading(self->first_auto_start(first), false);
    }

    static void on_vanished(GDBusConnection *, const gchar *, gpointer data) {
        auto *self = static_cast<Impl *>(data);
        const bool first = !self->watch_reported_;
        self->watch_reported_ = true;
        // A vanish after the first report while no owner is known repeats what is already known.
        if (!first && self->owner_.empty()) {
            return;
        }
        self->owner_.clear();
        /* A reading without starting the service finds nobody and tells stopped from not
         * installed; the very first one may start it. */
        self->request_reading(self->first_auto_start(first), false);
    }

    AutoStart first_auto_start(bool first) const {
        // Example: on the first report with start_ == yes, the result is `allowed`. A later vanish
        // gives `forbidden`, so a service that left while idle is not started again just to be
        // read.
        return first && start_ == StartService::yes ? AutoStart::allowed : AutoStart::forbidden;
    }

    static void on_signal(GDBusConnection *, const gchar *, const gchar *, const gchar *,
                          const gchar *member, GVariant *parameters, gpointer data) {
        auto *self = static_cast<Impl *>(data);
        const std::string name = member;
        // Changed only starts or queues a reading, marked after_changed; its arguments are not
        // used.
        if (name == "Changed") {
            self->request_reading(AutoStart::forbidden, true);
            return;
        }
        std::vector<std::string> strings;
        std::vector<std::string> lists;
        split_arguments(parameters, strings, lists);
        if (name == "Error") {
            // The first string argument is taken as the message identifier; none gives an empty
            // identifier.
            const std::string id = strings.empty() ? std::string() : strings.front();
            // Captured by value, since the event may be held and run after this handler returns.
            self->deliver([self, id] { return self->notify(self->events_.error, id); });
        } else {
            self->deliver([self, strings, lists] {
                return self->notify(self->events_.info, strings, lists);
            });
        }
    }

    /* Signals sent after a Changed are told after the reading that Changed brought about. */
    void deliver(std::function<bool()> event) {
        // Events are held while a reading runs or one is queued, and are run in the order they
        // arrived, after that reading's `changed`. A held event returns false when the Transmitter
        // was destroyed.
        if (current_ || queued_.wanted) {
            held_.push_back(std::move(event));
            return;
        }
        event();
    }

    // --- reading the properties ---

    void request_reading(AutoStart auto_start, bool after_changed) {
        if (closed_) {
            return;
        }
        // Requests made before confirmation, or during a reading, collapse into one queued
        // reading. finish_reading starts it when the next reading ends.
        if (current_ || !confirmed_) {
            queued_.wanted = true;
            if (auto_start == AutoStart::allowed) {
                queued_.auto_start = AutoStart::allowed;
            }
            queued_.after_changed = queued_.after_changed || after_changed;
            return;
        }
        current_ =
            Reading{auto_start, after_changed, {}, 0, std::exchange(waiting_for_reading_, {})};
        read_next_property();
    }

    void read_next_property() {
        const std::vector<const char *> names = status_properties();
        // Every property has been stored, so the service counts as running.
        if (current_->next == names.size()) {
            finish_reading(Presence::running, {});
            return;
        }
        const char *property = names[current_->next];
        kesa::ObjectOwner<GDBusMessage> message =
            property_call("Get", g_variant_new("(ss)", KESA_DEVICE_INTERFACE, property),
                          current_->auto_start, Interaction::forbidden);
        send_call(connection_.get(), message.get(), call_timeout_ms(Interaction::forbidden),
                  cancellable_.get(),
                  [this, property](CallAnswer answer) { on_property(property, answer); });
    }

    void on_property(const char *property, const CallAnswer &answer) {
        if (answer.failure) {
            // With no owner, the reading goes on to tell stopped from not installed; with no
            // reply, it checks whether the service is still there. Any other failure ends the
            // reading as unreachable, with the failure's text.
            if (is_no_owner_error(answer.error_name)) {
                ask_whether_activatable();
            } else if (answer.error_name == "org.freedesktop.DBus.Error.NoReply") {
                ask_whether_still_running(answer.failure->text);
            } else {
                finish_reading(Presence::unreachable, answer.failure->text);
            }
            return;
        }
        // A Get answer is a single variant. Any other type ends the reading, e.g. "the service
        // answered Get of frequency with (s)".
        if (!g_variant_is_of_type(answer.body.get(), G_VARIANT_TYPE("(v)"))) {
            finish_reading(Presence::unreachable, std::string("the service answered Get of ") +
                                                      property + " with " +
                                                      g_variant_get_type_string(answer.body.get()));
            return;
        }
        GVariant *raw_value = nullptr;
        g_variant_get(answer.body.get(), "(v)", &raw_value);
        const kesa::VariantOwner value(raw_value);
        // store_property returns a description of a value it would not take, or nothing once the
        // value is stored.
        if (std::optional<std::string> wrong =
                store_property(property, value.get(), current_->status)) {
            finish_reading(Presence::unreachable, "the service sent " + *wrong);
            return;
        }
        // `next` advances only after a stored value, so the Gets run strictly one after another.
        ++current_->next;
        read_next_property();
    }

    /* No reply: the service ended while the call was under way (as when it leaves on its own
     * while idle), or it hangs. Whether the name still has an owner tells which. */
    void ask_whether_still_running(const std::string &no_reply) {
        kesa::ObjectOwner<GDBusMessage> message =
            bus_driver_call("NameHasOwner", g_variant_new("(s)", KESA_SERVICE_NAME));
        send_call(connection_.get(), message.get(), call_timeout_ms(Interaction::forbidden),
                  cancellable_.get(), [this, no_reply](CallAnswer answer) {
                      // `owned` starts TRUE, so a failed or malformed NameHasOwner answer ends the
                      // reading as unreachable with the no-reply text.
                      gboolean owned = TRUE;
                      if (!answer.failure &&
                          g_variant_is_of_type(answer.body.get(), G_VARIANT_TYPE("(b)"))) {
                          g_variant_get(answer.body.get(), "(b)", &owned);
                      }
                      if (owned) {
                          finish_reading(Presence::unreachable, no_reply);
                      } else {
                          ask_whether_activatable();
                      }
                  });
    }

    /* Nobody owns the name: the bus's list of names it can start tells whether the service is
     * installed. */
    void ask_whether_activatable() {
        kesa::ObjectOwner<GDBusMessage> message = bus_driver_call("ListActivatableNames", nullptr);
        send_call(connection_.get(), message.get(), call_timeout_ms(Interaction::forbidden),
                  cancellable_.get(), [this](CallAnswer answer) {
                      if (answer.failure) {
                          finish_reading(Presence::unreachable, answer.failure->text);
                      } else {
                          // Example: the service's name is in the list, so it is stopped;
                          // otherwise it is not installed.
                          finish_reading(is_activatable(answer.body.get())
                                             ? Presence::stopped
                                             : Presence::not_installed,
                                         {});
                      }
                  });
    }

    static bool is_activatable(GVariant *body) {
        // An answer of another type counts as "not activatable", which gives not_installed.
        if (!g_variant_is_of_type(body, G_VARIANT_TYPE("(as)"))) {
            return false;
        }
        GVariantIter *raw_names = nullptr;
        // "as" yields a new iterator, freed with g_variant_iter_free. "&s" borrows each string
        // from `body` without copying it.
        g_variant_get(body, "(as)", &raw_names);
        const std::unique_ptr<GVariantIter, decltype(&g_variant_iter_free)> names(
            raw_names, g_variant_iter_free);
        const gchar *name = nullptr;
        while (g_variant_iter_next(names.get(), "&s", &name)) {
            if (std::string_view(name) == KESA_SERVICE_NAME) {
                return true;
            }
        }
        return false;
    }

    void finish_reading(Presence presence, const std::string &detail) {
        // Moved out and reset first, so that request_reading, from here or from a callback, can
        // start a new reading.
        Reading done = std::move(*current_);
        current_.reset();
        // Closed while reading: the result, the held signals and this reading's refresh()
        // callbacks are dropped; on_closed has already told `changed`.
        if (closed_) {
            held_.clear();
            return;
        }
        // The status from before this reading, handed to `reread`.
        const std::optional<DeviceStatus> before = status_;
        presence_ = presence;
        detail_ = detail;
        // Any other presence keeps the last running status.
        if (presence == Presence::running) {
            status_ = std::move(done.status);
        }
        /* The next reading is under way before anyone hears of this one, so that a refresh()
         * from an event joins it instead of overlapping it. */
        std::vector<std::function<bool()>> held = std::exchange(held_, {});
        if (queued_.wanted) {
            // queued_ is reset before the new reading starts, so requests made during it queue
            // afresh.
            const Queued next = std::exchange(queued_, {});
            request_reading(next.auto_start, next.after_changed);
        }
        // The order is `reread` (only for a reading caused by Changed), then `changed`, the held
        // signals and the refresh() callbacks; each step stops if the Transmitter was destroyed.
        if (done.after_changed && !notify(events_.reread, before)) {
            return;
        }
        if (!notify(events_.changed)) {
            return;
        }
        for (std::function<bool()> &event : held) {
            if (!event()) {
                return;
            }
        }
        for (std::function<void()> &read : done.read) {
            if (!notify(read)) {
                return;
            }
        }
    }

    /* Nothing can be read: whoever waits for a reading is told now. */
    void unreachable(const std::string &detail) {
        presence_ = Presence::unreachable;
        detail_ = detail;
        if (!notify(events_.changed)) {
            return;
        }
        // Readings already queued stay queued; only the refresh() callbacks are told here.
        for (std::function<void()> &read : std::exchange(waiting_for_reading_, {})) {
            if (!notify(read)) {
                return;
            }
        }
    }

    // --- changes ---

    void send_set(PendingSet pending) {
        send_call(connection_.get(), pending.message.get(), pending.timeout_ms, cancellable_.get(),
                  [this, done = std::move(pending.done)](CallAnswer answer) {
                      // An answer without a failure means the service accepted the change.
                      finish_set(done, answer.failure);
                  });
    }

    bool finish_set(const Done &done, const std::optional<Failure> &failure) {
        return notify(done, failure);
    }

    /* Runs a client's callback; false when the callback destroyed this Transmitter, so that the
     * caller touches nothing of it afterwards. */
    template <typename Function, typename... Arguments>
    bool notify(const Function &function, const Arguments &...arguments) {
        // The weak copy is taken before the call: if the callback destroys the Transmitter, life_
        // is freed and `alive` expires. An empty function is skipped, and the result is still
        // true.
        const std::weak_ptr<int> alive = life_;
        if (function) {
            function(arguments...);
        }
        return !alive.expired();
    }

    Events events_;
    StartService start_;
    // refresh() calls waiting for the next reading to begin.
    std::vector<std::function<void()>> waiting_for_reading_;
    // Its value is never used; only its lifetime matters. post() and notify() hold weak references
    // to it.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    // Shared by every asynchronous call and connection wait, and cancelled first in the
    // destructor.
    kesa::ObjectOwner<GCancellable> cancellable_{g_cancellable_new()};
    kesa::ObjectOwner<GDBusConnection> connection_;
    // Set once connecting fails; from then on, new changes fail at once.
    std::optional<Failure> connect_failure_;
    std::vector<PendingSet> waiting_sets_;
    std::vector<guint> subscriptions_;
    gulong closed_handler_ = 0;
    guint watch_id_ = 0;
    bool confirmed_ = false; // the match rules are in effect and the name is watched
    // True after the name watcher's first report.
    bool watch_reported_ = false;
    bool closed_ = false;
    // The unique bus name of the service's current owner; empty while none is known.
    std::string owner_;
    // The reading under way; there is at most one.
    std::optional<Reading> current_;
    Queued queued_;
    std::vector<std::function<bool()>> held_;
};

Transmitter::Transmitter(std::optional<std::string> address, Events events, StartService start)
    : impl_(std::make_unique<Impl>(std::move(address), std::move(events), start)) {}

// Defined here, where Impl is complete, so that unique_ptr can destroy it.
Transmitter::~Transmitter() = default;

Presence Transmitter::presence() const {
    return impl_->presence_;
}

const std::string &Transmitter::presence_detail() const {
    return impl_->detail_;
}

const std::optional<DeviceStatus> &Transmitter::status() const {
    return impl_->status_;
}

void Transmitter::set_enabled(bool on, Done done, Interaction interaction) {
    // The service's "state" property takes the string "enabled" or "disabled".
    impl_->set("state", g_variant_new_string(on ? "enabled" : "disabled"), std::move(done),
               interaction);
}

// The value in kHz goes to the service as it is; no range check happens here.
void Transmitter::set_frequency(std::uint32_t khz, Done done, Interaction interaction) {
    impl_->set("frequency", g_variant_new_uint32(khz), std::move(done), interaction);
}

void Transmitter::set_rds_ps(const std::string &text, Done done, Interaction interaction) {
    impl_->set("rds_ps", g_variant_new_string(text.c_str()), std::move(done), interaction);
}

void Transmitter::set_rds_text(const std::string &text, Done done, Interaction interaction) {
    impl_->set("rds_text", g_variant_new_string(text.c_str()), std::move(done), interaction);
}

void Transmitter::refresh(StartService start, std::function<void()> read) {
    impl_->refresh(start, std::move(read));
}

} // namespace kesaclient
