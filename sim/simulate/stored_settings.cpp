/*
 * Reads and writes the settings the daemon keeps between starts. In the mainline profile they live
 * in a key file named "state" in the daemon's STATE_DIRECTORY, with "frequency" and "enabled" in
 * the "transmitter" group; otherwise they live in two GConf keys. seed_state_file() writes that
 * file before the daemon starts, and stored_settings() turns whichever store the profile uses into
 * one line, with "(none)" for each value it cannot read.
 */
#include "stored_settings.h"

#include <glib.h>

#include <filesystem>

#include "base/gconf_store.h"
#include "base/text_file.h"
#include "glib_owners.h"

namespace simulate {

namespace {

constexpr const char *kStateGroup = "transmitter";

std::filesystem::path state_file(sim::Handset &handset) {
    // at() throws std::out_of_range when the daemon environment has no STATE_DIRECTORY.
    return std::filesystem::path(handset.daemon_environment().at("STATE_DIRECTORY")) / "state";
}

std::string stored_line(const char *where, const std::optional<long long> &frequency,
                        const std::optional<bool> &enabled) {
    // Frequency 95000 and enabled false give "stored in the state file: frequency 95000, enabled
    // false".
    return std::string("stored in ") + where + ": frequency " +
           (frequency ? std::to_string(*frequency) : "(none)") + ", enabled " +
           (enabled ? (*enabled ? "true" : "false") : "(none)");
}

std::string state_file_settings(sim::Handset &handset) {
    const std::string text = sim::read_text_file(state_file(handset));
    kesa::KeyFileOwner file(g_key_file_new());
    // Empty text, or text GLib cannot parse as a key file, reports both values as "(none)".
    if (text.empty() || !g_key_file_load_from_data(file.get(), text.data(), text.size(),
                                                   G_KEY_FILE_NONE, nullptr)) {
        return stored_line("the state file", std::nullopt, std::nullopt);
    }
    GError *error = nullptr;
    // Each key is read on its own, and a missing or malformed key is told by the error rather than
    // the value, since GLib then returns 0 or FALSE; a file holding only a frequency still reports
    // it.
    const guint64 frequency = g_key_file_get_uint64(file.get(), kStateGroup, "frequency", &error);
    const bool has_frequency = error == nullptr;
    g_clear_error(&error);
    const gboolean enabled = g_key_file_get_boolean(file.get(), kStateGroup, "enabled", &error);
    const bool has_enabled = error == nullptr;
    g_clear_error(&error);
    return stored_line("the state file",
                       has_frequency ? std::optional<long long>(frequency) : std::nullopt,
                       has_enabled ? std::optional<bool>(enabled != FALSE) : std::nullopt);
}

} // namespace

void use_mainline_profile(sim::HandsetOptions &options) {
    options.profile = sim::Profile::mainline;
    options.chip = sim::Chip::v4l2;
    // Puts the routing element in the daemon's "sound-card" configuration group.
    options.configuration =
        "[sound-card]\nrouting-element=" + std::string(sim::SoundCard::kFunctionElement) + "\n";
}

void seed_state_file(sim::Handset &handset, unsigned khz) {
    const std::filesystem::path file = state_file(handset);
    std::filesystem::create_directories(file.parent_path());
    // Overwrites any existing file, and always writes enabled=false, so the daemon finds the
    // transmitter off.
    sim::write_text_file(file, "[" + std::string(kStateGroup) +
                                   "]\nfrequency=" + std::to_string(khz) + "\nenabled=false\n");
}

std::string stored_settings(sim::Handset &handset) {
    // Every profile other than mainline is read from GConf.
    if (handset.options().profile == sim::Profile::mainline) {
        return state_file_settings(handset);
    }
    const std::optional<int> stored = handset.gconf().get_int(sim::GConfStore::kFrequencyKey);
    const std::optional<bool> enabled = handset.gconf().get_bool(sim::GConfStore::kEnabledKey);
    return stored_line("GConf", stored ? std::optional<long long>(*stored) : std::nullopt, enabled);
}

} // namespace simulate
