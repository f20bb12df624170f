/*
 * Reads and writes the frequency and on/off keys through the process's GConf client, and reports
 * each failure with GConf's own message. A successful store tells the write-out schedule of a
 * change, and the schedule later calls write_out, which asks GConf to sync to disk.
 */
#include "drivers/handset/gconf_settings.h"

#include "report/report.h"

namespace kesa {

GConfSettings::GConfSettings() : client_(gconf_client_get_default()) {}

void GConfSettings::write_out() {
    ErrorSlot error;
    gconf_client_suggest_sync(client_.get(), error.out());
    if (error) {
        report::failure(text::kSettingsNotWrittenOut, error->message);
    }
}

std::optional<unsigned> GConfSettings::read_frequency() {
    ErrorSlot error;
    gint stored = gconf_client_get_int(client_.get(), kFrequencyKey, error.out());
    if (error) {
        report::failure(text::kSettingsNotLoaded, error->message);
        return std::nullopt;
    }
    return static_cast<unsigned>(stored);
}

void GConfSettings::store_frequency(unsigned khz) {
    ErrorSlot error;
    gconf_client_set_int(client_.get(), kFrequencyKey, static_cast<gint>(khz), error.out());
    if (error) {
        report::failure(text::kFrequencyNotStored, error->message);
        // A failed write schedules no write-out, since nothing changed in the store.
        return;
    }
    write_out_.changed();
}

void GConfSettings::store_enabled(bool on) {
    ErrorSlot error;
    gconf_client_set_bool(client_.get(), kEnabledKey, on ? TRUE : FALSE, error.out());
    if (error) {
        report::failure(text::kEnabledNotStored, error->message);
        return;
    }
    write_out_.changed();
}

} // namespace kesa
