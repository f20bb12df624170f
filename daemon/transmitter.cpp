/*
 * Applies transmitter settings by writing chip attribute files and issuing radio ioctls. Results
 * are "rejected" for invalid input and "failed" for I/O errors. The object's cached copies (RDS
 * texts, power level, frequency) change only after their write succeeds, except the frequency,
 * which is recorded before tuning. apply_frequency validates the frequency against the band grid,
 * records it, optionally stores it in the settings, and tunes only while enabled, resetting the
 * power level to the calibrated level afterwards.
 */
#include "transmitter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/ioctl.h>

#include "attribute_file.h"
#include "glib_owners.h"
#include "frequency_rules.h"
#include "radio_requests.h"

Result set_preemphasis(KesaObject *, guint value) {
    char buffer[10];
    return write_attribute_or_report("region_preemphasis", decimal_bytes(buffer, value, true),
                                     "kesad Could not open pre-emphasis file",
                                     "kesad Could not set FM tx pre-emphasis level");
}

Result set_rds_text(KesaObject *obj, const gchar *text) {
    // A missing text, or one longer than kRdsTextLimit bytes, is refused before anything is
    // written.
    if (text == nullptr || std::strlen(text) > kRdsTextLimit) {
        return Result::rejected;
    }
    // The terminating NUL is written along with the text.
    Result result = write_attribute_or_report(
        "rds_radio_text", std::string_view(text, std::strlen(text) + 1),
        "kesad Could not open rds text file", "kesad Could not set rds info text");
    if (result == Result::done) {
        kesa_object_replace_string(&obj->rds_text, text);
    }
    return result;
}

Result set_rds_ps(KesaObject *obj, const gchar *name) {
    if (name == nullptr) {
        return Result::rejected;
    }
    /* The chip takes exactly eight characters, padded with blanks, and a NUL. */
    char record[kRdsStationNameLength + 1];
    // Example: "Radio" becomes "Radio" followed by three blanks and a NUL; a longer name keeps
    // only its first kRdsStationNameLength bytes.
    std::memset(record, ' ', kRdsStationNameLength);
    std::memcpy(record, name, std::min<size_t>(std::strlen(name), kRdsStationNameLength));
    record[kRdsStationNameLength] = '\0';
    Result result = write_attribute_or_report(
        "rds_ps_name", std::string_view(record, sizeof record),
        "kesad Could not open rds station name file", "kesad Could not set rds station name");
    if (result == Result::done) {
        // The full name is kept, not the padded or cut record.
        kesa_object_replace_string(&obj->rds_ps, name);
    }
    return result;
}

void set_mute(KesaObject *obj, guint mute) {
    v4l2_control_record control{kV4l2CidAudioMute, static_cast<int32_t>(mute)};
    // A failure is only printed; callers get no result.
    if (ioctl(obj->radio_fd, kVidiocSCtrl, &control) < 0) {
        fputs("Could not toggle mute on the device\n", stderr);
    }
}

Result set_power_level(KesaObject *obj, guint level) {
    // The limit applies to the requested level, before the charger reduction.
    if (level > obj->calibrated_power_level) {
        return Result::rejected;
    }
    // With a calibrated level of 200, a request of 200 while charging writes 175, and power_level
    // then holds 175.
    unsigned effective = effective_power_level(level, obj->charger_connected != 0);
    char buffer[10];
    switch (write_attribute("power_level", decimal_bytes(buffer, effective, true))) {
    case AttributeWrite::open_failed:
        g_warning("kesad Could not open kesa power level file: %s", g_strerror(errno));
        return Result::failed;
    case AttributeWrite::write_failed:
        g_warning("kesad Could not set FM tx power level: %s", g_strerror(errno));
        return Result::failed;
    case AttributeWrite::ok:
        break;
    }
    obj->power_level = effective;
    return Result::done;
}

static void store_frequency_setting(KesaObject *obj, guint khz) {
    kesa::ErrorSlot error;
    gconf_client_set_int(obj->gconf_client, kFrequencyKey, static_cast<gint>(khz), error.out());
    if (error) {
        fprintf(stderr, "Could not set kesa settings: %s\n", error->message);
    }
}

/* Tunes the chip: set the tuner, read back its unit flags, send the frequency. */
static Result tune_radio(KesaObject *obj, guint khz) {
    video_tuner_record tuner{};
    // The tuner is selected and then read back, so that its flags tell which unit the frequency
    // must be given in.
    tuner.tuner = 0;
    bool ok = ioctl(obj->radio_fd, kVidiocSTuner, &tuner) >= 0 &&
              ioctl(obj->radio_fd, kVidiocGTuner, &tuner) >= 0;
    if (ok) {
        uint32_t value = tuner_value(khz, (tuner.flags & kVideoTunerLow) != 0);
        ok = ioctl(obj->radio_fd, kVidiocSFreq, &value) >= 0;
    }
    // A failure at any of the three ioctls reports errno from the call that failed.
    if (!ok) {
        perror("kesad Could not set frequency");
        return Result::failed;
    }
    return Result::done;
}

Result apply_frequency(KesaObject *obj, guint khz, StoreSetting store) {
    // Without an open radio device, nothing is checked or recorded.
    if (obj->radio_fd < 0) {
        return Result::failed;
    }
    // An inverted range rejects every frequency.
    if (obj->freq_min > obj->freq_max ||
        !frequency_on_grid(khz, obj->freq_min, obj->freq_max, obj->freq_step)) {
        return Result::rejected;
    }
    // The frequency is recorded, and optionally stored, even while the transmitter is off or if
    // tuning then fails.
    obj->frequency = khz;
    if (store == StoreSetting::yes) {
        store_frequency_setting(obj, khz);
    }
    if (!kesa_object_state_is(obj, "enabled")) {
        return Result::done;
    }
    Result result = tune_radio(obj, khz);
    // The power level is rewritten after each tune, even a failed one, at the calibrated level
    // rather than the previous one; its result is not returned.
    set_power_level(obj, obj->calibrated_power_level);
    return result;
}

Result set_frequency(KesaObject *obj, guint khz) {
    // Frequencies set through this entry point are always stored in the settings.
    return apply_frequency(obj, khz, StoreSetting::yes);
}
