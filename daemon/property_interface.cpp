/*
 * Serves Get and Set of the transmitter object's properties. Get fills the caller's GValue from
 * fields of KesaObject. Set turns the value into a call of set_frequency, set_enabled or an RDS
 * setter, then turns the Result into a reply with an error code and text. Both hold the idle-exit
 * countdown off for the length of the call through IdleExitPause. A successful value change queues
 * "changed", and a successful state change queues the announcement pair instead.
 */
#include "property_interface.h"

#include <string_view>

#include "announce.h"
#include "enable.h"
#include "startup.h"
#include "transmitter.h"

namespace {

constexpr guint kInterfaceVersion = 1;

/* The first failure text recorded during one call; later ones are dropped. */
class ErrorRecord {
  public:
    // Only the first call sticks, so callers record the most specific reason before the generic
    // one; "Unknown state" followed by "Failed to change kesa state" fails with "Unknown state"
    // and the invalid code.
    void record(const char *text, gint code) {
        if (text_ == nullptr) {
            text_ = text;
            code_ = code;
        }
    }
    // With nothing recorded, the reply carries "Unknown return code" and the failed code; it
    // always returns FALSE so the caller can return it as the reply.
    gboolean fail(GError **error) const {
        g_set_error_literal(error, kPropertyErrorDomain, code_,
                            text_ != nullptr ? text_ : "Unknown return code");
        return FALSE;
    }

  private:
    const char *text_ = nullptr;
    gint code_ = kPropertyErrorFailed;
};

/* Cancels the idle-exit countdown for the length of one call and restarts it afterwards
 * while the transmitter is off and no automatic switch-on is pending. */
class IdleExitPause {
  public:
    // Removing the timer at once keeps the countdown from running while a call is served; the
    // destructor runs on every return path, failures included.
    explicit IdleExitPause(KesaObject *obj) : obj_(obj) {
        kesa_object_remove_timer(&obj_->idle_exit_timer);
    }
    ~IdleExitPause() { arm_idle_exit_if_idle(obj_); }
    IdleExitPause(const IdleExitPause &) = delete;
    IdleExitPause &operator=(const IdleExitPause &) = delete;

  private:
    KesaObject *obj_;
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

/* Fills value with the named property; false for a name Get does not know. */
bool read_property(const KesaObject *obj, std::string_view name, GValue *value) {
    // Names must match exactly; any name not matched here ends as "Property does not exist" in the
    // caller.
    if (name == "version") {
        return put_uint(value, kInterfaceVersion);
    }
    if (name == "frequency") {
        return put_uint(value, obj->frequency);
    }
    if (name == "freq_max") {
        return put_uint(value, obj->freq_max);
    }
    if (name == "freq_min") {
        return put_uint(value, obj->freq_min);
    }
    if (name == "freq_step") {
        return put_uint(value, obj->freq_step);
    }
    if (name == "startable") {
        // startable is worked out afresh at each Get from the offline, headphone and USB flags,
        // not stored.
        return put_string(value, startable_text(obj));
    }
    if (name == "state") {
        return put_string(value, obj->state);
    }
    if (name == "rds_ps") {
        return put_string(value, obj->rds_ps);
    }
    if (name == "rds_text") {
        return put_string(value, obj->rds_text);
    }
    return false;
}

// A missing or wrongly typed value becomes 0 here and nullptr below, so the setters decide how
// such a value is refused.
guint value_as_uint(const GValue *value) {
    return value != nullptr && G_VALUE_HOLDS_UINT(value) ? g_value_get_uint(value) : 0;
}

const char *value_as_string(const GValue *value) {
    return value != nullptr && G_VALUE_HOLDS_STRING(value) ? g_value_get_string(value) : nullptr;
}

struct OperationTexts {
    const char *rejected;
    const char *failed;
};

/* Turns the result of a value operation into the reply, queuing "changed" on success. */
gboolean answer_operation(KesaObject *obj, Result result, const OperationTexts &texts,
                          GError **error) {
    ErrorRecord record;
    // rejected maps to the invalid code and failed to the failed code, each with the property's
    // own text; any other Result gets "Unknown return code".
    switch (result) {
    case Result::done:
        queue_changed(obj);
        return TRUE;
    case Result::rejected:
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

gboolean set_state_property(KesaObject *obj, const GValue *value, GError **error) {
    ErrorRecord record;
    // These checks only choose the failure text, recorded in this order with the first winning;
    // set_enabled is still called, and a done from it makes the call succeed. Offline with
    // headphones plugged and a refused switch-on replies "Device is in offline mode".
    if (kesa_object_state_is(obj, "error")) {
        record.record("Device initialization failed", kPropertyErrorFailed);
    }
    const char *requested = value_as_string(value);
    std::string_view request = requested != nullptr ? requested : "";
    // Starting at rejected means a missing or unknown state string never reaches set_enabled and
    // fails with "Unknown state" and the invalid code.
    Result result = Result::rejected;
    if (requested != nullptr && request == "enabled") {
        if (obj->offline) {
            record.record("Device is in offline mode", kPropertyErrorFailed);
        }
        if (obj->headphones_connected) {
            record.record("Headphones are connected", kPropertyErrorFailed);
        }
        if (obj->usb_connected) {
            record.record("Usb device is connected", kPropertyErrorFailed);
        }
        result = set_enabled(obj, TRUE);
    } else if (requested != nullptr && request == "disabled") {
        result = set_enabled(obj, FALSE);
        // The auto-off timer is removed whatever set_enabled returned.
        kesa_object_remove_timer(&obj->auto_off_timer);
    } else {
        record.record("Unknown state", kPropertyErrorInvalid);
    }
    // A state change queues the announcement pair rather than the plain "changed" that
    // answer_operation queues.
    if (result == Result::done) {
        queue_announcement_pair(obj);
        return TRUE;
    }
    record.record("Failed to change kesa state", kPropertyErrorFailed);
    return record.fail(error);
}

// Set refuses these names with the read-only code before any other check.
bool is_read_only_name(std::string_view name) {
    return name == "version" || name == "frequency_min" || name == "frequency_max" ||
           name == "frequency_step" || name == "startable";
}

} // namespace

const char *startable_text(const KesaObject *obj) {
    // Each later check overwrites the text, so USB wins over headphones and headphones over
    // offline mode; with offline mode and USB both present the answer is "Usb device is
    // connected", and "true" only when none holds.
    const char *text = "true";
    if (obj->offline) {
        text = "Device is in offline mode";
    }
    if (obj->headphones_connected) {
        text = "Headphones are connected";
    }
    if (obj->usb_connected) {
        text = "Usb device is connected";
    }
    return text;
}

gboolean kesa_object_properties_get(KesaObject *obj, const char *, const char *property_name,
                                    GValue *value, GError **error) {
    IdleExitPause pause(obj);
    // A null name is answered like an unknown one.
    if (property_name == nullptr || !read_property(obj, property_name, value)) {
        g_set_error_literal(error, kPropertyErrorDomain, kPropertyErrorInvalid,
                            "Property does not exist");
        return FALSE;
    }
    return TRUE;
}

gboolean kesa_object_properties_set(KesaObject *obj, const char *, const char *property_name,
                                    GValue *value, GError **error) {
    IdleExitPause pause(obj);
    // A null name becomes empty, which matches nothing and ends as "Property does not exist".
    std::string_view name = property_name != nullptr ? property_name : "";
    if (is_read_only_name(name)) {
        g_set_error_literal(error, kPropertyErrorDomain, kPropertyErrorReadOnly,
                            "Property is read only");
        return FALSE;
    }
    // frequency is read as an unsigned integer, rds_ps and rds_text as strings.
    if (name == "frequency") {
        return answer_operation(
            obj, set_frequency(obj, value_as_uint(value)),
            {"Frequency is not currently allowed", "Frequency could not be set"}, error);
    }
    if (name == "state") {
        return set_state_property(obj, value, error);
    }
    if (name == "rds_ps") {
        return answer_operation(obj, set_rds_ps(obj, value_as_string(value)),
                                {"Invalid RDS station name", "RDS station name could not be set"},
                                error);
    }
    if (name == "rds_text") {
        return answer_operation(obj, set_rds_text(obj, value_as_string(value)),
                                {"Invalid RDS text", "RDS text could not be set"}, error);
    }
    g_set_error_literal(error, kPropertyErrorDomain, kPropertyErrorInvalid,
                        "Property does not exist");
    return FALSE;
}

gboolean kesa_object_properties_get_all(KesaObject *, const char *, GHashTable **, GError **) {
    return FALSE;
}
