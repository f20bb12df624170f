/*
 * Writes the transmitter chip's attribute files, each value in its own byte format, all through
 * the single write(). write_or_report adds a system-error report. write_power_level reports
 * through warnings instead, and write_tone carries on past failures. decimal_bytes formats numbers
 * for these writes into a caller's ten-byte buffer.
 */
#include "drivers/handset/chip_attributes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "report/report.h"
#include "base/unique_fd.h"

namespace kesa {

namespace {

using namespace std::string_view_literals;

// One attribute: its name, its exact bytes, and the messages for a failed open and a failed write.
struct FixedSetting {
    const char *name;
    std::string_view bytes;
    const char *open_message;
    const char *write_message;
};

/* Written once at start, in this order. */
constexpr FixedSetting kFixedSettings[] = {
    {"pilot_frequency", "19000\0"sv, text::kPilotFrequencyFileNotOpened,
     text::kPilotFrequencyNotSet},
    {"pilot_enabled", "1"sv, text::kPilotEnableFileNotOpened, text::kPilotNotSet},
    {"rds_pi", "6099"sv, text::kRdsPiFileNotOpened, text::kRdsPiNotSet},
};

// One tone attribute with its value for the chirp and its value for silence.
struct ToneAttribute {
    const char *name;
    const char *open_message;
    std::string_view chirp;
    std::string_view silence;
};

/* Written in this order; every value carries its terminating NUL. */
constexpr ToneAttribute kToneAttributes[] = {
    {"tone_frequency", text::kToneFrequencyFileNotOpened, "1760\0"sv, "0\0"sv},
    {"tone_deviation", text::kToneDeviationFileNotOpened, "6750\0"sv, "0\0"sv},
    {"tone_off_time", text::kToneOffTimeFileNotOpened, "2000\0"sv, "0\0"sv},
    {"tone_on_time", text::kToneOnTimeFileNotOpened, "50\0"sv, "0\0"sv},
};

} // namespace

AttributeWrite ChipAttributes::write(const char *name, std::string_view bytes) const {
    // The directory must end with a slash; the default does.
    std::string path = directory_ + name;
    // No O_CREAT, so a missing attribute gives open_failed instead of creating a file.
    UniqueFd fd(open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (!fd.valid()) {
        return AttributeWrite::open_failed;
    }
    // One write call; only -1 fails, so a short write counts as ok.
    if (::write(fd.get(), bytes.data(), bytes.size()) == -1) {
        return AttributeWrite::write_failed;
    }
    return AttributeWrite::ok;
}

Result ChipAttributes::write_or_report(const char *name, std::string_view bytes,
                                       const char *open_message, const char *write_message) const {
    switch (write(name, bytes)) {
    case AttributeWrite::open_failed:
        report::system_error(open_message);
        return Result::failed;
    case AttributeWrite::write_failed:
        report::system_error(write_message);
        return Result::failed;
    case AttributeWrite::ok:
        break;
    }
    return Result::done;
}

// Returns the first result that is not done, leaving later attributes unwritten.
Result ChipAttributes::write_fixed_settings() const {
    for (const FixedSetting &setting : kFixedSettings) {
        Result result = write_or_report(setting.name, setting.bytes, setting.open_message,
                                        setting.write_message);
        if (result != Result::done) {
            return result;
        }
    }
    return Result::done;
}

Result ChipAttributes::write_preemphasis(unsigned microseconds) const {
    char buffer[10];
    // With its NUL, e.g. 75 becomes the three bytes "75\0".
    return write_or_report("region_preemphasis", decimal_bytes(buffer, microseconds, true),
                           text::kPreemphasisFileNotOpened, text::kPreemphasisNotSet);
}

Result ChipAttributes::write_rds_text(std::string_view text) const {
    // The copy makes c_str end with a NUL, which size()+1 includes. Example: "Hi" is written as
    // three bytes.
    std::string bytes(text);
    return write_or_report("rds_radio_text", std::string_view(bytes.c_str(), bytes.size() + 1),
                           text::kRdsTextFileNotOpened, text::kRdsTextNotSet);
}

Result ChipAttributes::write_rds_station_name(std::string_view name) const {
    char record[kRdsStationNameLength + 1];
    // Blank padding, then a cut at eight. "Kavri" becomes "Kavri   \0" and "LongerName" becomes
    // "LongerNa\0", nine bytes each.
    std::memset(record, ' ', kRdsStationNameLength);
    std::memcpy(record, name.data(), std::min<size_t>(name.size(), kRdsStationNameLength));
    record[kRdsStationNameLength] = '\0';
    return write_or_report("rds_ps_name", std::string_view(record, sizeof record),
                           text::kStationNameFileNotOpened, text::kStationNameNotSet);
}

Result ChipAttributes::write_power_level(unsigned level) const {
    char buffer[10];
    // Failures become warnings carrying the text for errno, not system-error reports.
    switch (write("power_level", decimal_bytes(buffer, level, true))) {
    case AttributeWrite::open_failed:
        report::warning(text::kPowerFileNotOpened, g_strerror(errno));
        return Result::failed;
    case AttributeWrite::write_failed:
        report::warning(text::kPowerNotSet, g_strerror(errno));
        return Result::failed;
    case AttributeWrite::ok:
        break;
    }
    return Result::done;
}

void ChipAttributes::write_tone(Tone tone) const {
    for (const ToneAttribute &attribute : kToneAttributes) {
        // Every attribute is written even after a failure, and all share one write-failure
        // message.
        write_or_report(attribute.name, tone == Tone::chirp ? attribute.chirp : attribute.silence,
                        attribute.open_message, text::kToneNotSet);
    }
}

std::string_view decimal_bytes(char (&buffer)[10], unsigned value, bool with_nul) {
    // snprintf returns the length the text would have had; a negative return is treated as empty.
    int length = snprintf(buffer, sizeof buffer, "%u", value);
    if (length < 0) {
        length = 0;
    }
    // The buffer holds nine digits and a NUL. 4294967295 has ten digits, so it is cut to
    // "429496729".
    if (length > static_cast<int>(sizeof buffer) - 1) {
        length = sizeof buffer - 1;
    }
    return std::string_view(buffer, static_cast<size_t>(length) + (with_nul ? 1 : 0));
}

} // namespace kesa
