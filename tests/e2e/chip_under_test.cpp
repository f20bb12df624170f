/*
 * Reads back what the simulated transmitter received, taking it from one of two sources chosen by
 * the handset's chip option. For the handset chip it decodes the radio device's recorded ioctl
 * requests and reads the chip's attribute files. For a V4L2 modulator it filters the modulator's
 * recorded requests and reads its controls. forget() clears the recorded requests, so
 * mute_values(), tunings() and the V4L2 power levels count only what came after it; the handset
 * chip's power levels count from the capture that forget() starts.
 */
#include "chip_under_test.h"

#include <linux/videodev2.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <variant>

#include "devices/radio_record.h"

namespace e2e {

namespace {

// Drops trailing blanks only, so "Kavri   " becomes "Kavri"; an all-blank text gives npos, and
// npos + 1 wraps to 0, so the whole text is erased.
std::string without_padding(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// A record counts only if it names exactly this one control, carries a value and succeeded, so
// failed writes and multi-control requests are skipped.
bool names(const sim::V4l2RequestRecord &record, std::uint32_t control) {
    return record.controls.size() == 1 && record.controls.front() == control &&
           !record.values.empty() && record.error == 0;
}

// Needs a record that names() accepted: std::get throws if the first value is not an int64.
std::int64_t number(const sim::V4l2RequestRecord &record) {
    return std::get<std::int64_t>(record.values.front());
}

} // namespace

// Handset chip: each successful set-control request whose payload is exactly one control record
// gives its value; V4L2: only set-control requests naming the mute control.
std::vector<std::int32_t> ChipUnderTest::mute_values() const {
    std::vector<std::int32_t> values;
    if (!v4l2()) {
        for (const sim::RadioRequest &request : handset_.radio().requests()) {
            v4l2_control_record control{};
            if (request.request == sim::kVidiocSCtrl && request.error == 0 &&
                request.bytes.size() == sizeof control) {
                // Copied out because the recorded bytes carry no guarantee of the struct's
                // alignment.
                std::memcpy(&control, request.bytes.data(), sizeof control);
                values.push_back(control.value);
            }
        }
        return values;
    }
    for (const sim::V4l2RequestRecord &record : handset_.modulator().requests()) {
        if (record.request == VIDIOC_S_CTRL && names(record, V4L2_CID_AUDIO_MUTE)) {
            values.push_back(static_cast<std::int32_t>(number(record)));
        }
    }
    return values;
}

bool ChipUnderTest::tuned_to(unsigned khz) const {
    if (!v4l2()) {
        // The low flag switches the driver's unit from 1/16 MHz to 1/16000 MHz: 100000 kHz gives
        // 1600 units, or 1600000 with the flag; rint rounds to the nearest unit.
        bool low = (handset_.options().tuner_flags & sim::kVideoTunerLow) != 0;
        auto units = static_cast<std::uint32_t>(std::rint(khz / 1000.0 * (low ? 16000.0 : 16.0)));
        // Only the most recent tuning is compared, not how many there were.
        return handset_.radio().last_frequency() == units;
    }
    const sim::ModulatorOptions &options = handset_.modulator().options();
    return handset_.modulator().frequency() ==
           sim::V4l2Modulator::units_from_khz(khz, options.low_units);
}

// Counts successful frequency requests only, so a refused tuning adds nothing.
std::size_t ChipUnderTest::tunings() const {
    std::size_t count = 0;
    if (!v4l2()) {
        for (const sim::RadioRequest &request : handset_.radio().requests()) {
            count += request.request == sim::kVidiocSFreq && request.error == 0 ? 1 : 0;
        }
        return count;
    }
    for (const sim::V4l2RequestRecord &record : handset_.modulator().requests()) {
        count += record.request == VIDIOC_S_FREQUENCY && record.error == 0 ? 1 : 0;
    }
    return count;
}

std::vector<std::int64_t> ChipUnderTest::power_writes() const {
    std::vector<std::int64_t> levels;
    if (!v4l2()) {
        // forget() makes the chip keep each write, separated by NUL bytes: "150\0150" gives {150,
        // 150}; an empty capture gives no levels, and a trailing NUL ends the loop without an
        // empty entry.
        std::string written = handset_.chip().read("power_level");
        for (std::size_t start = 0; start < written.size();) {
            std::size_t end = written.find('\0', start);
            levels.push_back(std::stoll(written.substr(start, end - start)));
            start = end == std::string::npos ? written.size() : end + 1;
        }
        return levels;
    }
    for (const sim::V4l2RequestRecord &record : handset_.modulator().requests()) {
        // The level may arrive by either the single or the extended set-control request, and both
        // count.
        if (names(record, V4L2_CID_TUNE_POWER_LEVEL) &&
            (record.request == VIDIOC_S_CTRL || record.request == VIDIOC_S_EXT_CTRLS)) {
            levels.push_back(number(record));
        }
    }
    return levels;
}

std::string ChipUnderTest::station_name() const {
    return without_padding(v4l2() ? handset_.modulator().text(V4L2_CID_RDS_TX_PS_NAME)
                                  : handset_.chip().text("rds_ps_name"));
}

std::string ChipUnderTest::radio_text() const {
    return without_padding(v4l2() ? handset_.modulator().text(V4L2_CID_RDS_TX_RADIO_TEXT)
                                  : handset_.chip().text("rds_radio_text"));
}

void ChipUnderTest::forget() {
    if (v4l2()) {
        handset_.modulator().clear_requests();
        return;
    }
    // Clearing the requests resets mute_values() and tunings() for the handset chip too.
    handset_.radio().clear_requests();
    /* Every write from now on is kept, one after the other. */
    handset_.chip().capture("power_level");
}

void ChipUnderTest::refuse_station_name() {
    if (v4l2()) {
        // The modulator fails every later write of this control with EIO.
        handset_.modulator().fail_control(V4L2_CID_RDS_TX_PS_NAME, EIO);
    } else {
        handset_.chip().make_unwritable("rds_ps_name");
    }
}

} // namespace e2e
