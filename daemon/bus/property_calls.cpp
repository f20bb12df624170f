/*
 * Answers property Get and Set on the transmitter object. Each call is counted for the activity
 * listener while it runs. Get reads the transmitter and fills the caller's GValue. Set maps the
 * property to a transmitter operation and turns its Result into TRUE, with "changed" (and, for
 * state, "info") queued on Notices, or into a GError. The free functions at the bottom are the
 * handlers the generated table dispatches to. They reach PropertyCalls through obj->calls, which
 * TransmitterExport sets before it registers the object and clears after it unregisters it.
 */
#include "bus/property_calls.h"

#include <string_view>

#include "kesa_names.h"
#include "bus/state_text.h"

namespace kesa {

namespace {

/* The first failure text recorded during one call; later ones are dropped. */
class ErrorRecord {
  public:
    // First record wins: once a text is held, later calls change neither text nor code, so earlier
    // checks take precedence in the reply.
    void record(const char *text, gint code) {
        if (text_ == nullptr) {
            text_ = text;
            code_ = code;
        }
    }
    // With nothing recorded, the reply is "Unknown return code" under kPropertyErrorFailed, the
    // default code.
    gboolean fail(GError **error) const {
        g_set_error_literal(error, kPropertyErrorDomain, code_,
                            text_ != nullptr ? text_ : "Unknown return code");
        return FALSE;
    }

  private:
    const char *text_ = nullptr;
    gint code_ = kPropertyErrorFailed;
};

/* Tells the activity listener of a call for as long as it runs. */
class CallScope {
  public:
    // call_started runs on construction and call_finished on destruction, so every return path of
    // get and set, including the early error returns, is paired.
    explicit CallScope(CallActivity &activity) : activity_(activity) { activity_.call_started(); }
    ~CallScope() { activity_.call_finished(); }
    CallScope(const CallScope &) = delete;
    CallScope &operator=(const CallScope &) = delete;

  private:
    CallActivity &activity_;
};

bool put_uint(GValue *value, guint number) {
    g_value_init(value, G_TYPE_UINT);
    g_value_set_uint(value, number);
    return true;
}

bool put_string(GValue *value, const char *text) {
    g_value_init(value, G_TYPE_STRING);
    g_value_set_string(value, text);
    return true;
}

guint value_as_uint(const GValue *value) {
    // A missing value or one of another type reads as 0. For "frequency" that 0 goes to
    // set_frequency, which then decides.
    return value != nullptr && G_VALUE_HOLDS_UINT(value) ? g_value_get_uint(value) : 0;
}

const char *value_as_string(const GValue *value) {
    // Returns nullptr for a missing or non-text value. The transmitter setters receive that
    // nullptr as the requested text.
    return value != nullptr && G_VALUE_HOLDS_STRING(value) ? g_value_get_string(value) : nullptr;
}

gboolean no_such_property(GError **error) {
    g_set_error_literal(error, kPropertyErrorDomain, kPropertyErrorInvalid,
                        "Property does not exist");
    return FALSE;
}

struct OperationTexts {
    const char *rejected;
    const char *failed;
};

/* The reply to a value operation: success (with "changed" queued) or the refusal's text. */
gboolean answer_operation(Notices &notices, Result result, const OperationTexts &texts,
                          GError **error) {
    // Only one case records a text, so the record here just supplies the fallback text when result
    // is outside the known values.
    ErrorRecord record;
    switch (result) {
    case Result::done:
        // The "changed" notice is only queued, so the client sees the Set reply before the signal.
        notices.queue_changed();
        return TRUE;
    case Result::rejected:
        // A refusal is reported as invalid input, while a failure during the operation uses the
        // generic failed code.
        record.record(texts.rejected, kPropertyErrorInvalid);
        break;
    case Result::failed:
        record.record(texts.failed, kPropertyErrorFailed);
        break;
    default:
        record.record("Unknown return code", kPropertyErrorFailed);
        break;
    }
    return record.fail(error);
}

/* Names that Set refuses as read-only; the band's limits go by their long names here. */
bool is_read_only_name(std::string_view name) {
    // Checked before any writable name, so a Set of these is answered "read only" rather than
    // "does not exist".
    return name == "version" || name == "frequency_min" || name == "frequency_max" ||
           name == "frequency_step" || name == "startable";
}

} // namespace

/* Fills value with the named property; false for a name Get does not know. */
bool PropertyCalls::read(const char *property_name, GValue *value) const {
    // Names are compared in full by string_view, so a prefix such as "freq" matches nothing and
    // falls through to false.
    std::string_view name = property_name;
    if (name == "version") {
        return put_uint(value, kInterfaceVersion);
    }
    if (name == "frequency") {
        return put_uint(value, transmitter_.frequency());
    }
    if (name == "freq_max") {
        return put_uint(value, transmitter_.band().freq_max);
    }
    if (name == "freq_min") {
        return put_uint(value, transmitter_.band().freq_min);
    }
    if (name == "freq_step") {
        return put_uint(value, transmitter_.band().freq_step);
    }
    if (name == "startable") {
        // The pointers given to put_string must stay valid only for this call, because
        // g_value_set_string copies the text.
        return put_string(value, transmitter_.startable_text());
    }
    if (name == "state") {
        return put_string(value, state_text(transmitter_.state()));
    }
    if (name == "rds_ps") {
        return put_string(value, transmitter_.rds_station_name().c_str());
    }
    if (name == "rds_text") {
        return put_string(value, transmitter_.rds_text().c_str());
    }
    return false;
}

gboolean PropertyCalls::get(const char *property_name, GValue *value, GError **error) {
    CallScope scope(activity_);
    // A null name is refused like an unknown one. On that path value is left untouched for the
    // caller.
    if (property_name == nullptr || !read(property_name, value)) {
        return no_such_property(error);
    }
    return TRUE;
}

gboolean PropertyCalls::set(const char *property_name, const GValue *value, GError **error) {
    CallScope scope(activity_);
    // A null name becomes the empty view, which matches no branch and ends in "Property does not
    // exist".
    std::string_view name = property_name != nullptr ? property_name : "";
    if (is_read_only_name(name)) {
        g_set_error_literal(error, kPropertyErrorDomain, kPropertyErrorReadOnly,
                            "Property is read only");
        return FALSE;
    }
    // Each writable property pairs its operation with its own refusal and failure texts. For
    // example, a rejected frequency gives kPropertyErrorInvalid with "Frequency is not currently
    // allowed".
    if (name == "frequency") {
        return answer_operation(
            notices_, transmitter_.set_frequency(value_as_uint(value)),
            {"Frequency is not currently allowed", "Frequency could not be set"}, error);
    }
    if (name == "state") {
        return set_state(value, error);
    }
    if (name == "rds_ps") {
        return answer_operation(notices_, transmitter_.set_rds_station_name(value_as_string(value)),
                                {"Invalid RDS station name", "RDS station name could not be set"},
                                error);
    }
    if (name == "rds_text") {
        return answer_operation(notices_, transmitter_.set_rds_text(value_as_string(value)),
                                {"Invalid RDS text", "RDS text could not be set"}, error);
    }
    return no_such_property(error);
}

/* A failed start-up is named first, then what blocks a switch-on, then the request itself. */
gboolean PropertyCalls::set_state(const GValue *value, GError **error) {
    // A transmitter already in state error records its text first, so it wins over everything
    // recorded later.
    ErrorRecord record;
    if (transmitter_.state() == TransmitterState::error) {
        record.record("Device initialization failed", kPropertyErrorFailed);
    }
    const char *requested = value_as_string(value);
    std::string_view request = requested != nullptr ? requested : "";
    // Starts as rejected, so a request that is neither "enabled" nor "disabled" never counts as
    // done.
    Result result = Result::rejected;
    if (requested != nullptr && request == "enabled") {
        // The refusal text is recorded without skipping switch_on. If switch_on still returns
        // done, the call succeeds and the text is discarded.
        if (const char *refusal = transmitter_.switch_on_refusal()) {
            record.record(refusal, kPropertyErrorFailed);
        }
        result = transmitter_.switch_on();
    } else if (requested != nullptr && request == "disabled") {
        result = transmitter_.switch_off();
    } else {
        // Example: a request "on" in a transmitter not in error records "Unknown state" with
        // kPropertyErrorInvalid. The generic text below is then ignored.
        record.record("Unknown state", kPropertyErrorInvalid);
    }
    if (result == Result::done) {
        // A state change queues "info" after "changed", so the policy daemon also hears the new
        // on-air state.
        notices_.queue_changed_and_info();
        return TRUE;
    }
    // This is the fallback text: it appears only when no earlier check recorded one, e.g.
    // switch_off returning failed.
    record.record("Failed to change kesa state", kPropertyErrorFailed);
    return record.fail(error);
}

} // namespace kesa

/* The method table generated from kesa-device.xml calls these by name. */
static gboolean kesa_object_properties_get(KesaObject *obj, const char *, const char *name,
                                           GValue *value, GError **error) {
    // obj->calls is the PropertyCalls that TransmitterExport stored, so both handlers forward to
    // the one instance for this object.
    return obj->calls->get(name, value, error);
}

static gboolean kesa_object_properties_set(KesaObject *obj, const char *, const char *name,
                                           GValue *value, GError **error) {
    return obj->calls->set(name, value, error);
}

/* GetAll always fails: clients read the properties one by one. */
static gboolean kesa_object_properties_get_all(KesaObject *, const char *, GHashTable **,
                                               GError **) {
    return FALSE;
}

#include "kesa-device-glue.h"

namespace kesa {

TransmitterExport::TransmitterExport(DBusGConnection *connection, KesaObject *obj,
                                     PropertyCalls &calls)
    : connection_(connection), obj_(obj), introspection_(connection, KESA_OBJECT_PATH),
      screen_(connection, KESA_OBJECT_PATH, calls) {
    // Set before registration, so the first call routed to the object already finds its calls.
    obj_->calls = &calls;
    // The method table must be installed for the type before the object is registered at its path.
    dbus_g_object_type_install_info(KESA_TYPE_OBJECT, &dbus_glib_kesa_object_object_info);
    dbus_g_connection_register_g_object(connection_, KESA_OBJECT_PATH, G_OBJECT(obj_));
}

TransmitterExport::~TransmitterExport() {
    // Unregistering before clearing calls means no routed call can run while calls is null.
    dbus_g_connection_unregister_g_object(connection_, G_OBJECT(obj_));
    obj_->calls = nullptr;
}

} // namespace kesa
