/*
 * Turns the text of a key file into a Configuration by checking each group and key against a fixed
 * table, whose apply functions validate a value and store it. parse_configuration loads the text
 * with GLib and rejects unknown groups. It then passes every key through key_fault and stops at
 * the first fault, paired with its line. read_configuration_file supplies the text from disk, with
 * defaults for a missing file. load_configuration picks the path, ends the start-up on a fault,
 * checks that a named profile is built and falls back to the profile variable.
 */
#include "root/configuration_file.h"

#include <glib.h>

#include <cstdarg>
#include <cstring>
#include <optional>

#include "glib_owners.h"
#include "report/report.h"
#include "root/built_profiles.h"
#include "rules/key_file_lines.h"

namespace kesa {

namespace {

/* ALSA keeps a control's name in 44 bytes with the terminating NUL. */
constexpr size_t kLongestControlName = 43;
/* ALSA numbers at most 32 cards, and keeps a card's id in 16 bytes with the NUL. */
constexpr guint64 kLastCardNumber = 31;
constexpr size_t kLongestCardId = 15;

std::string describe(const char *format, ...) G_GNUC_PRINTF(1, 2);

// Formats like printf through GLib and returns a std::string built from the formatted buffer.
std::string describe(const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    StringOwner text(g_strdup_vprintf(format, arguments));
    va_end(arguments);
    return text.get();
}

/* A value as it may be shown on the one line of a message: escapes for line breaks and other
 * control characters. */
std::string shown(const char *value) {
    // g_strescape turns control characters into escapes, so a value holding a line break shows as
    // \n and the message stays on one line.
    return StringOwner(g_strescape(value, nullptr)).get();
}

using Fault = std::optional<std::string>;

Fault apply_profile(const char *value, Configuration &configuration) {
    configuration.profile = profile_from_name(value);
    // An unknown name leaves profile unset, and the returned fault ends the parse anyway.
    return configuration.profile ? Fault() : describe(text::kBadProfile, shown(value).c_str());
}

Fault apply_region(const char *value, Configuration &configuration) {
    std::optional<uint8_t> code = region_code_from_text(value);
    if (!code) {
        return describe(text::kBadRegion, shown(value).c_str());
    }
    configuration.region = *code;
    return std::nullopt;
}

Fault apply_charger_power_level(const char *value, Configuration &configuration) {
    guint64 level = 0;
    // Base 10 from 0 to G_MAXINT32, so the cast to unsigned cannot overflow; "-1" and "2147483648"
    // are refused.
    if (!g_ascii_string_to_unsigned(value, 10, 0, G_MAXINT32, &level, nullptr)) {
        return describe(text::kBadPowerLevel, "charger-power-level", shown(value).c_str());
    }
    configuration.charger_power_level = static_cast<unsigned>(level);
    return std::nullopt;
}

bool card_id(const char *value) {
    size_t length = std::strlen(value);
    // At most 15 characters from letters, digits, underscore and hyphen; an empty value would pass
    // here, but key_fault refuses it first.
    return length <= kLongestCardId &&
           std::strspn(value, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-") ==
               length;
}

bool all_digits(const char *value) {
    return std::strspn(value, "0123456789") == std::strlen(value);
}

Fault apply_sound_card(const char *value, Configuration &configuration) {
    bool number = g_ascii_string_to_unsigned(value, 10, 0, kLastCardNumber, nullptr, nullptr);
    // "7" parses as a card number. "40" is out of range and all digits, so it is refused rather
    // than taken as an id. "Intel" passes as an id, and "my card" fails card_id.
    if (!number && (all_digits(value) || !card_id(value))) {
        return describe(text::kBadSoundCard, shown(value).c_str());
    }
    configuration.sound_card = value;
    return std::nullopt;
}

Fault control_name_fault(const char *key, const char *value) {
    if (std::strlen(value) > kLongestControlName) {
        return describe(text::kBadControlName, key, shown(value).c_str());
    }
    return std::nullopt;
}

Fault apply_jack_control(const char *value, Configuration &configuration) {
    // The value is stored before its length is checked; a fault ends the whole parse, so a stored
    // value that is too long is never returned.
    configuration.jack_control = value;
    return control_name_fault("jack-control", value);
}

Fault apply_routing_element(const char *value, Configuration &configuration) {
    configuration.routing_element = value;
    return control_name_fault("routing-element", value);
}

Fault apply_audio_source(const char *value, Configuration &configuration) {
    if (std::strcmp(value, "kernel") == 0) {
        configuration.audio_source = AudioSource::kernel;
    } else if (std::strcmp(value, "audio-server") == 0) {
        configuration.audio_source = AudioSource::audio_server;
    } else {
        return describe(text::kBadAudioSource, shown(value).c_str());
    }
    return std::nullopt;
}

Fault apply_sink(const char *value, Configuration &configuration) {
    // Any text that is not empty is taken as the sink name.
    configuration.sink = value;
    return std::nullopt;
}

struct Option {
    const char *group;
    const char *key;
    /* Takes a value that is not empty into the configuration; the fault when it is not allowed. */
    Fault (*apply)(const char *value, Configuration &configuration);
};

// known_group and find_option both scan this table, so a row added here makes both its group and
// its key known.
constexpr Option kOptions[] = {
    {"platform", "profile", apply_profile},
    {"transmitter", "region", apply_region},
    {"transmitter", "charger-power-level", apply_charger_power_level},
    {"sound-card", "card", apply_sound_card},
    {"sound-card", "jack-control", apply_jack_control},
    {"sound-card", "routing-element", apply_routing_element},
    {"sound-card", "audio-source", apply_audio_source},
    {"audio-server", "sink", apply_sink},
};

bool known_group(const char *group) {
    for (const Option &option : kOptions) {
        if (std::strcmp(option.group, group) == 0) {
            return true;
        }
    }
    return false;
}

const Option *find_option(const char *group, const char *key) {
    for (const Option &option : kOptions) {
        if (std::strcmp(option.group, group) == 0 && std::strcmp(option.key, key) == 0) {
            return &option;
        }
    }
    return nullptr;
}

/* The fault of one key, if it has one. */
std::optional<std::string> key_fault(GKeyFile *file, const char *group, const char *key,
                                     Configuration &configuration) {
    const Option *option = find_option(group, key);
    if (option == nullptr) {
        // The group is known, since parse_configuration checks it before asking for its keys.
        return describe(text::kUnknownKey, shown(key).c_str(), group);
    }
    ErrorSlot error;
    StringOwner value(g_key_file_get_string(file, group, key, error.out()));
    if (error) {
        // A value GLib cannot read as a string, such as one with a bad escape, fails with GLib's
        // own message.
        return std::string(error->message);
    }
    // Refused here, so each apply function may assume a value that is not empty.
    if (*value == '\0') {
        return describe(text::kEmptyValue, key);
    }
    return option->apply(value.get(), configuration);
}

} // namespace

ConfigurationRead parse_configuration(std::string_view text) {
    KeyFileOwner file(g_key_file_new());
    ErrorSlot error;
    if (!g_key_file_load_from_data(file.get(), text.data(), text.size(), G_KEY_FILE_NONE,
                                   error.out())) {
        // GLib's message is paired with the line that first_unparsable_line finds in the text.
        return ConfigurationFault{first_unparsable_line(text), error->message};
    }
    Configuration configuration;
    StrvOwner groups(g_key_file_get_groups(file.get(), nullptr));
    // Groups and keys are checked in turn, and the first fault returns at once with the partly
    // filled configuration discarded.
    for (gchar **group = groups.get(); *group != nullptr; ++group) {
        if (!known_group(*group)) {
            return ConfigurationFault{group_line(text, *group),
                                      describe(text::kUnknownGroup, shown(*group).c_str())};
        }
        StrvOwner keys(g_key_file_get_keys(file.get(), *group, nullptr, nullptr));
        for (gchar **key = keys.get(); *key != nullptr; ++key) {
            if (std::optional<std::string> fault =
                    key_fault(file.get(), *group, *key, configuration)) {
                return ConfigurationFault{key_line(text, *group, *key), std::move(*fault)};
            }
        }
    }
    return configuration;
}

ConfigurationRead read_configuration_file(const std::string &path) {
    gchar *contents = nullptr;
    gsize length = 0;
    ErrorSlot error;
    if (!g_file_get_contents(path.c_str(), &contents, &length, error.out())) {
        if (g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT)) {
            return Configuration{};
        }
        return ConfigurationFault{0, error->message};
    }
    // Owns the buffer so it is freed after parsing, whatever the result.
    StringOwner owned(contents);
    return parse_configuration(std::string_view(contents, length));
}

namespace {

/* Ends the start-up when `source` (the file or the variable) names a profile this build lacks. */
void require_built(const Configuration &configuration, const char *source) {
    // An unset profile passes; a named one must have parts in this build.
    if (configuration.profile && built_profile_parts(*configuration.profile) == nullptr) {
        const std::string fault =
            describe(text::kProfileNotBuilt, profile_name(*configuration.profile),
                     profile_build_option(*configuration.profile));
        report::fatal_in_file(source, 0, fault.c_str());
    }
}

/* The installation's profile, for a file that names none. */
void take_profile_from_environment(Configuration &configuration) {
    const char *named = g_getenv(kProfileVariable);
    // A profile named in the file wins over the variable, and an empty variable counts as unset.
    if (configuration.profile || named == nullptr || *named == '\0') {
        return;
    }
    configuration.profile = profile_from_name(named);
    if (!configuration.profile) {
        report::fatal_in_file(kProfileVariable, 0,
                              describe(text::kBadProfile, shown(named).c_str()).c_str());
    }
    // A profile taken from the variable is checked against the build too, with the variable named
    // as its source.
    require_built(configuration, kProfileVariable);
}

} // namespace

Configuration load_configuration() {
    const char *named = g_getenv(kConfigurationVariable);
    // An empty KESAD_CONFIG falls back to the standard path, as an unset one does.
    std::string path = named != nullptr && *named != '\0' ? named : kConfigurationFile;
    ConfigurationRead read = read_configuration_file(path);
    if (const auto *fault = std::get_if<ConfigurationFault>(&read)) {
        report::fatal_in_file(path.c_str(), fault->line, fault->what.c_str());
    }
    Configuration configuration = std::get<Configuration>(std::move(read));
    // The file's profile is checked before the variable fills an unset one, so each fault names
    // where its profile came from.
    require_built(configuration, path.c_str());
    take_profile_from_environment(configuration);
    return configuration;
}

} // namespace kesa
