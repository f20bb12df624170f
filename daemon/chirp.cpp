/*
 * Drives the transmitter's test tone and the related timing. update_chirp writes either the tone
 * values or all zeros to four sysfs attributes, depending on whether the transmitter is enabled
 * with no audio routed through it. It also arms the auto-off timer once and resumes a suspended
 * transmitter when audio may return.
 */
#include "chirp.h"

#include <cstdio>
#include <string_view>

#include "attribute_file.h"
#include "suspension.h"

namespace {

struct ToneAttribute {
    const char *name;
    const char *open_message;
    std::string_view chirp;
    std::string_view silence;
};

using namespace std::string_view_literals;

/* Written in this order; every value carries its terminating NUL. */
constexpr ToneAttribute kToneAttributes[] = {
    {"tone_frequency", "kesad Error opening tone_frequency file", "1760\0"sv, "0\0"sv},
    {"tone_deviation", "kesad Error opening tone_deviation file", "6750\0"sv, "0\0"sv},
    {"tone_off_time", "kesad Error opening tone_off_time file", "2000\0"sv, "0\0"sv},
    {"tone_on_time", "kesad Error opening tone_on_time file", "50\0"sv, "0\0"sv},
};

enum class Tone { chirp, silence };

void write_tone(Tone tone) {
    // All four attributes are written on every call, in table order, whichever tone is chosen.
    for (const ToneAttribute &attribute : kToneAttributes) {
        write_attribute_or_report(attribute.name,
                                  tone == Tone::chirp ? attribute.chirp : attribute.silence,
                                  attribute.open_message, "kesad kesa chirping error");
    }
}

bool audio_may_resume(const KesaObject *obj) {
    // The 1 comparisons require exactly 1, not just nonzero. Any offline, headphone, USB or call
    // condition keeps the transmitter suspended.
    return obj->suspended == 1 && obj->sink_running == 1 && !obj->offline &&
           !obj->headphones_connected && !obj->usb_connected && !obj->call_active;
}

} // namespace

bool audio_through_transmitter(const KesaObject *obj) {
    return obj->mixer_function_on == 1 && obj->sink_running == 1;
}

void update_chirp(KesaObject *obj) {
    // The early return below means resume and silence are skipped while the tone plays.
    if (kesa_object_state_is(obj, "enabled") && !audio_through_transmitter(obj)) {
        write_tone(Tone::chirp);
        // A nonzero id means a timer is already armed, so repeated updates do not stack timers.
        // The delay is 50000 ms, i.e. 50 s.
        if (obj->auto_off_timer == 0) {
            obj->auto_off_timer = g_timeout_add(kAutoOffDelayMs, on_auto_off_timeout, obj);
        }
        return;
    }
    // Resuming happens before the silence is written, so a resumed transmitter is left with the
    // tone off.
    if (audio_may_resume(obj)) {
        resume_transmitter(obj);
    }
    write_tone(Tone::silence);
}
