/* kesa-bench-baseline: a service that does nothing but answer Get and Set of two properties
 * ("frequency", an unsigned number, and "state", a string), built on the same bus binding as
 * kesad and exported at the same object path. The benchmark measures kesad against it.
 *
 *   kesa-bench-baseline [--polkit-action ACTION] BUS_NAME
 *
 * Claims BUS_NAME on the system bus and runs until it is signalled. With --polkit-action, every
 * Set first asks polkit whether its caller may do ACTION, as kesad's mainline profile does, and
 * is answered when polkit has answered. */
#include <dbus/dbus-glib-bindings.h>
#include <dbus/dbus-glib-lowlevel.h>
#include <dbus/dbus-glib.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "glib_owners.h"
#include "kesa_names.h"
#include "polkit_question.h"

namespace {

constexpr GQuark kErrorDomain = 32;
constexpr gint kInvalidArgument = 16;
constexpr gint kNotAuthorized = 4;

struct BaselineObject {
    GObject parent;
    guint frequency;
    gchar *state;
    baseline::PolkitQuestion *polkit; // not owned; nullptr: Sets ask nobody
};

struct BaselineObjectClass {
    GObjectClass parent_class;
};

gboolean baseline_object_get(BaselineObject *self, const char *, const char *name, GValue *value,
                             GError **error);
gboolean baseline_object_set(BaselineObject *self, const char *, const char *name, GValue *value,
                             DBusGMethodInvocation *context);

} // namespace

#include "baseline-service-glue.h"

namespace {

gboolean no_such_property(GError **error) {
    g_set_error_literal(error, kErrorDomain, kInvalidArgument, "Property does not exist");
    return FALSE;
}

gboolean baseline_object_get(BaselineObject *self, const char *, const char *name, GValue *value,
                             GError **error) {
    const std::string_view property = name != nullptr ? name : "";
    if (property == "frequency") {
        g_value_init(value, G_TYPE_UINT);
        g_value_set_uint(value, self->frequency);
        return TRUE;
    }
    if (property == "state") {
        g_value_init(value, G_TYPE_STRING);
        g_value_set_string(value, self->state);
        return TRUE;
    }
    return no_such_property(error);
}

bool store_property(BaselineObject *self, std::string_view property, const GValue *value) {
    if (property == "frequency" && G_VALUE_HOLDS_UINT(value)) {
        self->frequency = g_value_get_uint(value);
        return true;
    }
    if (property == "state" && G_VALUE_HOLDS_STRING(value)) {
        g_free(self->state);
        self->state = g_value_dup_string(value);
        return true;
    }
    return false;
}

/* Stores the value and answers the Set. */
void finish_set(BaselineObject *self, std::string_view property, const GValue *value,
                DBusGMethodInvocation *context) {
    if (store_property(self, property, value)) {
        dbus_g_method_return(context);
        return;
    }
    kesa::ErrorSlot error;
    no_such_property(error.out());
    dbus_g_method_return_error(context, error.get());
}

/* A Set waiting for polkit's answer: the binding's value lives only as long as the call. */
struct WaitingSet {
    BaselineObject *self;
    std::string property;
    GValue value = G_VALUE_INIT;
    DBusGMethodInvocation *context;

    WaitingSet(BaselineObject *object, const char *name, const GValue *from,
               DBusGMethodInvocation *invocation)
        : self(object), property(name), context(invocation) {
        g_value_init(&value, G_VALUE_TYPE(from));
        g_value_copy(from, &value);
    }
    ~WaitingSet() { g_value_unset(&value); }
    WaitingSet(const WaitingSet &) = delete;
    WaitingSet &operator=(const WaitingSet &) = delete;
};

gboolean baseline_object_set(BaselineObject *self, const char *, const char *name, GValue *value,
                             DBusGMethodInvocation *context) {
    const char *property = name != nullptr ? name : "";
    if (self->polkit == nullptr) {
        finish_set(self, property, value, context);
        return TRUE;
    }
    auto waiting = std::make_shared<WaitingSet>(self, property, value, context);
    const kesa::StringOwner sender(dbus_g_method_get_sender(context));
    self->polkit->ask(sender.get(), [waiting](bool allowed) {
        if (allowed) {
            finish_set(waiting->self, waiting->property, &waiting->value, waiting->context);
            return;
        }
        GError *refusal = g_error_new_literal(kErrorDomain, kNotAuthorized, "Not authorized");
        dbus_g_method_return_error(waiting->context, refusal);
        g_error_free(refusal);
    });
    return TRUE;
}

void baseline_object_finalize(GObject *object) {
    g_free(reinterpret_cast<BaselineObject *>(object)->state);
    G_OBJECT_CLASS(g_type_class_peek(G_TYPE_OBJECT))->finalize(object);
}

void baseline_object_class_init(BaselineObjectClass *klass, gpointer) {
    G_OBJECT_CLASS(klass)->finalize = baseline_object_finalize;
    dbus_g_object_type_install_info(G_TYPE_FROM_CLASS(klass),
                                    &dbus_glib_baseline_object_object_info);
}

void baseline_object_init(BaselineObject *self, gpointer) {
    self->frequency = 88100;
    self->state = g_strdup("disabled");
    self->polkit = nullptr;
}

GType baseline_object_get_type() {
    static gsize type_id = 0;
    if (g_once_init_enter(&type_id)) {
        GType type = g_type_register_static_simple(
            G_TYPE_OBJECT, g_intern_static_string("BaselineObject"), sizeof(BaselineObjectClass),
            reinterpret_cast<GClassInitFunc>(baseline_object_class_init), sizeof(BaselineObject),
            reinterpret_cast<GInstanceInitFunc>(baseline_object_init), static_cast<GTypeFlags>(0));
        g_once_init_leave(&type_id, type);
    }
    return type_id;
}

bool claim_name(DBusGConnection *connection, const char *name) {
    kesa::ObjectOwner<DBusGProxy> bus(dbus_g_proxy_new_for_name(
        connection, DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS));
    kesa::ErrorSlot error;
    guint result = 0;
    if (!org_freedesktop_DBus_request_name(bus.get(), name, 0, &result, error.out()) ||
        result != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
        std::fprintf(stderr, "kesa-bench-baseline: cannot own %s (%s)\n", name,
                     error ? error->message : "not the primary owner");
        return false;
    }
    return true;
}

struct Arguments {
    std::optional<std::string> polkit_action;
    const char *bus_name = nullptr;
};

std::optional<Arguments> parse_arguments(int argc, char **argv) {
    Arguments arguments;
    int next = 1;
    if (argc == 4 && std::string_view(argv[1]) == "--polkit-action") {
        arguments.polkit_action = argv[2];
        next = 3;
    }
    if (argc != next + 1 || argv[next][0] == '-') {
        return std::nullopt;
    }
    arguments.bus_name = argv[next];
    return arguments;
}

int serve(const Arguments &arguments) {
    kesa::ErrorSlot error;
    DBusGConnection *connection = dbus_g_bus_get(DBUS_BUS_SYSTEM, error.out());
    if (connection == nullptr) {
        std::fprintf(stderr, "kesa-bench-baseline: no system bus (%s)\n", error->message);
        return 1;
    }
    std::unique_ptr<baseline::PolkitQuestion> polkit;
    if (arguments.polkit_action) {
        polkit = std::make_unique<baseline::PolkitQuestion>(*arguments.polkit_action);
    }
    kesa::ObjectOwner<GObject> object(G_OBJECT(g_object_new(baseline_object_get_type(), nullptr)));
    reinterpret_cast<BaselineObject *>(object.get())->polkit = polkit.get();
    dbus_g_connection_register_g_object(connection, KESA_OBJECT_PATH, object.get());
    if (!claim_name(connection, arguments.bus_name)) {
        return 1;
    }
    std::unique_ptr<GMainLoop, decltype(&g_main_loop_unref)> loop(g_main_loop_new(nullptr, FALSE),
                                                                  g_main_loop_unref);
    g_main_loop_run(loop.get());
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    std::optional<Arguments> arguments = parse_arguments(argc, argv);
    if (!arguments) {
        std::fprintf(stderr, "usage: kesa-bench-baseline [--polkit-action ACTION] BUS_NAME\n");
        return 2;
    }
    try {
        return serve(*arguments);
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "kesa-bench-baseline: %s\n", failure.what());
        return 1;
    }
}
