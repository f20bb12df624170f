#include "policy/conditions.h"

namespace kesa {

namespace {

struct ConditionRule {
    bool Conditions::*holds;
    const char *text; /* why switching on is refused; nullptr when it is not */
    bool suspends;    /* switches a transmitter that is on off, to come back later */
};

/* Offline mode switches the transmitter off for good (no suspension); a call suspends it
 * without blocking a client's switch-on. A transmitter pulled out suspends like headphones; it
 * comes last, so that startable names it whatever else holds. */
constexpr ConditionRule kConditionRules[] = {
    {&Conditions::offline, "Device is in offline mode", false},
    {&Conditions::headphones, "Headphones are connected", true},
    {&Conditions::usb, "Usb device is connected", true},
    {&Conditions::call, nullptr, true},
    {&Conditions::no_transmitter, "No FM transmitter connected", true},
};

} // namespace

const char *switch_on_refusal(const Conditions &conditions) {
    for (const ConditionRule &rule : kConditionRules) {
        if (rule.text != nullptr && conditions.*rule.holds) {
            return rule.text;
        }
    }
    return nullptr;
}

const char *startable_text(const Conditions &conditions) {
    const char *text = "true";
    for (const ConditionRule &rule : kConditionRules) {
        if (rule.text != nullptr && conditions.*rule.holds) {
            text = rule.text;
        }
    }
    return text;
}

bool switch_on_blocked(const Conditions &conditions) {
    return switch_on_refusal(conditions) != nullptr;
}

bool suspension_holds(const Conditions &conditions) {
    for (const ConditionRule &rule : kConditionRules) {
        if (rule.suspends && conditions.*rule.holds) {
            return true;
        }
    }
    return false;
}

bool audio_through_transmitter(const Conditions &conditions) {
    return conditions.sink_running && conditions.mixer_routed;
}

bool audio_may_resume(const Conditions &conditions) {
    return conditions.sink_running && !switch_on_blocked(conditions) &&
           !suspension_holds(conditions);
}

} // namespace kesa
