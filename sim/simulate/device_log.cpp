/*
 * Tracks what the daemon wrote to the simulated devices and turns it into narration lines. In chip
 * mode, each chip attribute is captured and the bytes already consumed are counted per attribute,
 * so take_chip_writes reports only the newest value since the last call; radio requests are
 * tracked by index the same way. In modulator mode, the chip methods return nothing and requests
 * come from the first plugged modulator, restarting from zero when its serial changes. The free
 * functions format single requests and quote values that are not plain.
 */
#include "device_log.h"

#include <cstdio>
#include <cstring>

#include <linux/videodev2.h>

#include "devices/radio_record.h"
#include "modulator_requests_text.h"

namespace simulate {

namespace {

// The values in captured bytes: each write ends with a NUL, except the few the daemon writes
// without one (once each at start), which end the bytes.
std::vector<std::string> written_values(const std::string &bytes) {
    std::vector<std::string> values;
    std::size_t start = 0;
    while (start < bytes.size()) {
        // For example, "on\0off\0" yields "on" and "off": after the last NUL, start equals the
        // size and the loop ends without an empty value.
        std::size_t end = bytes.find('\0', start);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        values.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return values;
}

// Copies the start of the bytes into a trivially copyable record. A request shorter than the
// record is refused rather than read past.
template <typename Record> bool read_record(const sim::RadioRequest &request, Record &record) {
    if (request.bytes.size() < sizeof record) {
        return false;
    }
    std::memcpy(&record, request.bytes.data(), sizeof record);
    return true;
}

std::string describe_request_body(const sim::RadioRequest &request) {
    if (request.request == sim::kVidiocGTuner) {
        return "tuner query";
    }
    if (request.request == sim::kVidiocSTuner) {
        return "tuner set";
    }
    if (request.request == sim::kVidiocSFreq) {
        std::uint32_t value = 0;
        return read_record(request, value) ? "tuner value " + std::to_string(value) + " (1/16 MHz)"
                                           : std::string("tuner value (short record)");
    }
    if (request.request == sim::kVidiocSCtrl) {
        sim::v4l2_control_record control{};
        if (!read_record(request, control)) {
            return "control (short record)";
        }
        if (control.id == sim::kV4l2CidAudioMute) {
            return control.value != 0 ? "mute on" : "mute off";
        }
        return "control " + std::to_string(control.id) + " = " + std::to_string(control.value);
    }
    // An unrecognised request shows its code in hex.
    char number[32];
    std::snprintf(number, sizeof number, "request 0x%lx", request.request);
    return number;
}

} // namespace

// In modulator mode, the requests already made are consumed so narration starts from now.
// Otherwise each chip attribute starts being captured and the radio requests already recorded are
// skipped.
DeviceLog::DeviceLog(sim::Handset &handset)
    : handset_(handset), modulator_(handset.options().chip == sim::Chip::v4l2) {
    if (modulator_) {
        take_modulator_requests();
        return;
    }
    for (std::string_view attribute : sim::ChipDevice::kAttributes) {
        handset_.chip().capture(attribute);
    }
    radio_requests_seen_ = handset_.radio().requests().size();
}

// The offset is clamped, so a capture shorter than the consumed count gives an empty string
// instead of substr throwing.
std::string DeviceLog::unread_bytes(std::string_view attribute) {
    if (modulator_) {
        return {};
    }
    const std::string bytes = handset_.chip().read(attribute);
    auto consumed = consumed_.find(attribute);
    const std::size_t from = consumed == consumed_.end() ? 0 : consumed->second;
    return bytes.substr(std::min(from, bytes.size()));
}

// Counts new values without consuming them.
std::size_t DeviceLog::pending_writes(std::string_view attribute) {
    return written_values(unread_bytes(attribute)).size();
}

// Consumes each attribute's new bytes and reports only the last new value. For example, new bytes
// "1\0" then "0\0" give a single line ending in "=0". Attributes with nothing new are skipped.
std::vector<std::string> DeviceLog::take_chip_writes() {
    std::vector<std::string> writes;
    if (modulator_) {
        return writes;
    }
    for (std::string_view attribute : sim::ChipDevice::kAttributes) {
        const std::string fresh = unread_bytes(attribute);
        consumed_[std::string(attribute)] += fresh.size();
        const std::vector<std::string> values = written_values(fresh);
        if (values.empty()) {
            continue;
        }
        last_values_[std::string(attribute)] = values.back();
        writes.push_back(std::string(attribute) + "=" + shown_value(values.back()));
    }
    return writes;
}

/* The requests to the modulator plugged in first; one plugged in since is told from its
 * first request. */
std::vector<std::string> DeviceLog::take_modulator_requests() {
    std::vector<std::string> lines;
    const sim::V4l2Modulator *modulator = handset_.first_plugged_modulator();
    const std::uint64_t serial = modulator != nullptr ? modulator->serial() : 0;
    // A different serial, including 0 when none is plugged in, counts as a different modulator, so
    // its requests are read from the start.
    if (serial != watched_serial_) {
        watched_serial_ = serial;
        radio_requests_seen_ = 0;
    }
    if (modulator == nullptr) {
        return lines;
    }
    const std::vector<sim::V4l2RequestRecord> requests = modulator->requests();
    const bool low_units = modulator->options().low_units;
    // Lines that describe_modulator_request returns empty are dropped.
    for (std::size_t i = radio_requests_seen_; i < requests.size(); ++i) {
        std::string line = describe_modulator_request(requests[i], low_units);
        if (!line.empty()) {
            lines.push_back(std::move(line));
        }
    }
    radio_requests_seen_ = requests.size();
    return lines;
}

std::vector<std::string> DeviceLog::take_radio_requests() {
    if (modulator_) {
        return take_modulator_requests();
    }
    std::vector<std::string> lines;
    const std::vector<sim::RadioRequest> requests = handset_.radio().requests();
    for (std::size_t i = radio_requests_seen_; i < requests.size(); ++i) {
        lines.push_back(describe_radio_request(requests[i]));
    }
    radio_requests_seen_ = requests.size();
    return lines;
}

// Pending writes are consumed first so the stored last values are current. Lines follow
// kAttributes order and skip attributes that were never written.
std::vector<std::string> DeviceLog::last_chip_values() {
    take_chip_writes();
    std::vector<std::string> values;
    for (std::string_view attribute : sim::ChipDevice::kAttributes) {
        auto last = last_values_.find(attribute);
        if (last != last_values_.end()) {
            values.push_back(std::string(attribute) + "=" + shown_value(last->second));
        }
    }
    return values;
}

// Describes the first plugged modulator: frequency, mute and power level, then the two RDS texts.
std::string DeviceLog::modulator_settings() {
    const sim::V4l2Modulator *plugged = handset_.first_plugged_modulator();
    if (plugged == nullptr) {
        return "none plugged in";
    }
    const sim::V4l2Modulator &modulator = *plugged;
    std::string text =
        "frequency " + modulator_mhz(modulator.frequency(), modulator.options().low_units);
    for (std::uint32_t id : {V4L2_CID_AUDIO_MUTE, V4L2_CID_TUNE_POWER_LEVEL}) {
        text += ", " + control_setting(id, modulator.value(id));
    }
    for (std::uint32_t id : {V4L2_CID_RDS_TX_PS_NAME, V4L2_CID_RDS_TX_RADIO_TEXT}) {
        text += ", " + control_setting(id, modulator.text(id));
    }
    return text;
}

// In chip mode, reports the radio's last tuner value and last mute setting, or "none" and "never
// set".
std::string DeviceLog::last_radio_settings() {
    if (modulator_) {
        return modulator_settings();
    }
    std::optional<std::uint32_t> tuned = handset_.radio().last_frequency();
    std::vector<std::int32_t> mutes = handset_.radio().mute_values();
    return "last tuner value " +
           (tuned ? std::to_string(*tuned) + " (1/16 MHz)" : std::string("none")) + ", mute " +
           (mutes.empty()       ? std::string("never set")
            : mutes.back() != 0 ? "on"
                                : "off");
}

// Adds the strerror text when the recorded request failed.
std::string describe_radio_request(const sim::RadioRequest &request) {
    std::string text = describe_request_body(request);
    if (request.error != 0) {
        text += " failed (" + std::string(std::strerror(request.error)) + ")";
    }
    return text;
}

// A value is plain when it is non-empty and every byte is printable ASCII other than space and the
// double quote. Otherwise it is quoted: quotes and backslashes get a backslash, control bytes and
// DEL become \xNN, and bytes from 0x80 up are copied unchanged. So an empty value becomes "".
std::string shown_value(const std::string &value) {
    bool plain = !value.empty();
    for (unsigned char c : value) {
        plain = plain && c > ' ' && c < 0x7f && c != '"';
    }
    if (plain) {
        return value;
    }
    std::string quoted = "\"";
    for (unsigned char c : value) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c < ' ' || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            quoted += escaped;
        } else {
            quoted += static_cast<char>(c);
        }
    }
    return quoted + "\"";
}

} // namespace simulate
