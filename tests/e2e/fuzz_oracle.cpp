/*
 * Decides whether a reply is a proper answer to a fuzzed call: nullopt means proper, and a text
 * says what is wrong. judge() rejects a reply that never came. It sends calls that are off the
 * daemon's object or property interface, or not well formed, to judge_protocol_error, and routes
 * the rest by member to judge_get, judge_set or judge_get_all. Those judges check the reply
 * against name sets and against a table of the daemon's error texts and codes. A daemon error must
 * carry one of the texts its operation allows and an error name with the unmapped prefix and the
 * text's ".Code" suffix.
 */
#include "fuzz_oracle.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "kesa_names.h"

namespace fuzz {
namespace {

using Problem = std::optional<std::string>;

// One entry of the daemon's table. The code becomes the ".Code<n>" suffix of the error name.
struct ErrorText {
    std::string_view text;
    int code;
};

/* The daemon's error texts and their codes. */
constexpr ErrorText kDaemonErrors[] = {
    {"Property does not exist", 16},
    {"Property is read only", 9},
    {"Frequency is not currently allowed", 16},
    {"Frequency could not be set", 0},
    {"Device initialization failed", 0},
    {"Device is in offline mode", 0},
    {"Headphones are connected", 0},
    {"Usb device is connected", 0},
    {"Unknown state", 16},
    {"Failed to change kesa state", 0},
    {"Invalid RDS station name", 16},
    {"RDS station name could not be set", 0},
    {"Invalid RDS text", 16},
    {"RDS text could not be set", 0},
    {"Unknown return code", 0},
};

/* Errors of the bus binding and of the message bus for calls the daemon never sees or cannot
 * take apart. */
constexpr std::string_view kProtocolErrors[] = {
    "org.freedesktop.DBus.Error.InvalidArgs",      "org.freedesktop.DBus.Error.InvalidSignature",
    "org.freedesktop.DBus.Error.UnknownMethod",    "org.freedesktop.DBus.Error.UnknownObject",
    "org.freedesktop.DBus.Error.UnknownInterface", "org.freedesktop.DBus.Error.AccessDenied",
};

/* The binding's reply when a handler answers failure without an error of its own. */
constexpr std::string_view kBindingFailure = "org.freedesktop.DBus.GLib.ErrorError";

// The required start of the error name of any daemon error.
constexpr std::string_view kUnmappedErrorPrefix = "org.freedesktop.DBus.GLib.UnmappedError.";

// Get of these must answer a uint32.
constexpr std::string_view kUintProperties[] = {"version", "frequency", "freq_min", "freq_max",
                                                "freq_step"};
// Get of these must answer a string.
constexpr std::string_view kStringProperties[] = {"startable", "state", "rds_ps", "rds_text"};
// Set of any of these must fail as read only. The three long names also count here, although Get
// treats them as unknown, while Set of freq_min, freq_max or freq_step falls through to "Property
// does not exist".
constexpr std::string_view kReadOnly[] = {"version", "frequency_min", "frequency_max",
                                          "frequency_step", "startable"};

template <std::size_t N> bool among(const std::string_view (&names)[N], std::string_view name) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

std::string shown(const Reply &reply) {
    switch (reply.kind) {
    case Reply::Kind::Return:
        return "success";
    case Reply::Kind::Error:
        return "error " + reply.error_name + ": " + reply.message;
    default:
        return "no reply (" + reply.message + ")";
    }
}

// Builds a text such as "answered success; wanted a value".
Problem unexpected(const Reply &reply, const std::string &wanted) {
    return "answered " + shown(reply) + "; wanted " + wanted;
}

/* A daemon error with one of `texts`, its code in the error name. */
Problem daemon_error(const Reply &reply, std::vector<std::string_view> texts) {
    // The reply must be an error whose text exactly matches one of texts. Every text the callers
    // pass is in kDaemonErrors, so the lookup below always finds an entry. For example "Property
    // is read only" requires the prefix and an error name ending in ".Code9".
    std::string wanted = "one of:";
    for (std::string_view text : texts) {
        wanted += " \"" + std::string(text) + "\"";
    }
    if (reply.kind != Reply::Kind::Error ||
        std::find(texts.begin(), texts.end(), reply.message) == texts.end()) {
        return unexpected(reply, wanted);
    }
    const auto entry = std::find_if(std::begin(kDaemonErrors), std::end(kDaemonErrors),
                                    [&](const ErrorText &e) { return e.text == reply.message; });
    const std::string suffix = ".Code" + std::to_string(entry->code);
    const std::string_view name = reply.error_name;
    if (!name.starts_with(kUnmappedErrorPrefix) || !name.ends_with(suffix)) {
        return unexpected(reply, "the error name to end in " + suffix);
    }
    return std::nullopt;
}

Problem success_or(const Reply &reply, std::vector<std::string_view> texts) {
    return reply.kind == Reply::Kind::Return ? std::nullopt : daemon_error(reply, std::move(texts));
}

// An unknown name must fail as not existing. A known name must succeed with "(v)" holding a value
// of the name's type.
Problem judge_get(const CallShape &shape, const Reply &reply) {
    const bool uint_property = among(kUintProperties, shape.property);
    if (!uint_property && !among(kStringProperties, shape.property)) {
        return daemon_error(reply, {"Property does not exist"});
    }
    if (reply.kind != Reply::Kind::Return) {
        return unexpected(reply, "a value");
    }
    if (!g_variant_is_of_type(reply.body.get(), G_VARIANT_TYPE("(v)"))) {
        return unexpected(reply, "a variant");
    }
    kesa::VariantOwner inner(g_variant_get_child_value(reply.body.get(), 0));
    kesa::VariantOwner value(g_variant_get_variant(inner.get()));
    const GVariantType *wanted = uint_property ? G_VARIANT_TYPE_UINT32 : G_VARIANT_TYPE_STRING;
    if (!g_variant_is_of_type(value.get(), wanted)) {
        // Wrong inner type: reported directly, not through unexpected.
        return std::string("answered a value of type ") + g_variant_get_type_string(value.get());
    }
    return std::nullopt;
}

// The read-only check comes first, so a read-only name fails as read only whatever value it
// carries.
Problem judge_set(const CallShape &shape, const Reply &reply) {
    const std::string_view name = shape.property;
    const bool is_string = shape.value_type == "s";
    if (among(kReadOnly, name)) {
        return daemon_error(reply, {"Property is read only"});
    }
    if (name == "frequency") {
        if (shape.value_type != "u") { /* reads as 0, which is off the grid */
            return daemon_error(reply, {"Frequency is not currently allowed"});
        }
        // A uint32 may be off the grid or be refused by the device, so success and these three
        // errors are all proper.
        return success_or(reply, {"Frequency is not currently allowed",
                                  "Frequency could not be set", "Unknown return code"});
    }
    if (name == "state") {
        // Only the exact strings "enabled" and "disabled" pass. For example " enabled" or
        // "Enabled" must fail with "Unknown state".
        if (!is_string || (shape.value_text != "enabled" && shape.value_text != "disabled")) {
            return daemon_error(reply, {"Unknown state"});
        }
        return success_or(reply, {"Failed to change kesa state", "Device initialization failed",
                                  "Device is in offline mode", "Headphones are connected",
                                  "Usb device is connected"});
    }
    if (name == "rds_ps") {
        // A string may still be refused as invalid, for example for its length. A non-string reads
        // as no text and must fail as invalid.
        return is_string
                   ? success_or(reply, {"Invalid RDS station name",
                                        "RDS station name could not be set", "Unknown return code"})
                   : daemon_error(reply, {"Invalid RDS station name"});
    }
    if (name == "rds_text") {
        return is_string ? success_or(reply, {"Invalid RDS text", "RDS text could not be set",
                                              "Unknown return code"})
                         : daemon_error(reply, {"Invalid RDS text"});
    }
    // Near misses, noise and the freq_ names end here.
    return daemon_error(reply, {"Property does not exist"});
}

Problem judge_get_all(const Reply &reply) {
    // A well-formed GetAll to the daemon is never proper as success. It must get exactly the
    // binding's failure reply.
    if (reply.kind != Reply::Kind::Error || reply.error_name != kBindingFailure) {
        return unexpected(reply, "the binding's failure reply " + std::string(kBindingFailure));
    }
    return std::nullopt;
}

/* The bus library answers GetMachineId itself and fails it on a machine whose machine ID is
 * missing or empty, as in a fresh chroot or container. */
constexpr std::string_view kMachineIdErrors[] = {
    "org.freedesktop.DBus.Error.InvalidFileContent",
    "org.freedesktop.DBus.Error.FileNotFound",
};

bool is_protocol_error(const Reply &reply) {
    return reply.kind == Reply::Kind::Error && among(kProtocolErrors, reply.error_name);
}

bool is_machine_id_failure(const CallShape &shape, const Reply &reply) {
    return reply.kind == Reply::Kind::Error && shape.interface == "org.freedesktop.DBus.Peer" &&
           shape.member == "GetMachineId" && among(kMachineIdErrors, reply.error_name);
}

/* A call that does not match the object's table: the binding's own property handler, the
 * binding's dispatch or the bus answers it. */
Problem judge_protocol_error(const CallShape &shape, const Reply &reply) {
    // Success is proper from the introspection and peer interfaces.
    const bool may_succeed = shape.interface == "org.freedesktop.DBus.Introspectable" ||
                             shape.interface == "org.freedesktop.DBus.Peer";
    if (reply.kind == Reply::Kind::Return && may_succeed) {
        return std::nullopt;
    }
    /* The binding's own GetAll answers an empty set for any interface name. */
    const bool own_get_all = shape.path == KESA_OBJECT_PATH &&
                             shape.interface == KESA_PROPERTIES_INTERFACE &&
                             shape.member == "GetAll";
    // On this path a GetAll to the object is one whose body is not "(s)". A success from it must
    // be a single dictionary of variants.
    if (reply.kind == Reply::Kind::Return && own_get_all) {
        return g_variant_is_of_type(reply.body.get(), G_VARIANT_TYPE("(a{sv})"))
                   ? std::nullopt
                   : unexpected(reply, "a set of properties");
    }
    // Every other answer must be a listed protocol error, or the failure of GetMachineId on a
    // machine without an ID.
    if (!is_protocol_error(reply) && !is_machine_id_failure(shape, reply)) {
        return unexpected(reply, "an error of the binding or the bus");
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> judge(const CallShape &shape, const Reply &reply) {
    // Local means no reply at all: a time-out, a lost connection or a send failure.
    if (reply.kind == Reply::Kind::Local) {
        return unexpected(reply, "a reply");
    }
    const bool on_the_object =
        shape.path == KESA_OBJECT_PATH && shape.interface == KESA_PROPERTIES_INTERFACE;
    // Both the path and the interface must match before the daemon's own rules apply.
    if (!on_the_object || !shape.well_formed) {
        return judge_protocol_error(shape, reply);
    }
    if (shape.member == "Get") {
        return judge_get(shape, reply);
    }
    if (shape.member == "Set") {
        return judge_set(shape, reply);
    }
    // A well-formed call on the object is always Get, Set or GetAll, so only GetAll remains here.
    return judge_get_all(reply);
}

} // namespace fuzz
