/*
 * Holds the descriptor of the first radio device that opens and sends it the V4L control requests
 * for muting and tuning. Each failure is reported, and tune also returns it as Result::failed.
 */
#include "drivers/handset/radio_node.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/ioctl.h>

#include "radio_requests.h"
#include "report/report.h"
#include "rules/tuner_value.h"

namespace kesa {

bool RadioNode::open() {
    for (int index = 0; index <= 1; ++index) {
        char path[50];
        snprintf(path, sizeof path, "%s%i", "/dev/radio", index);
        fd_.reset(::open(path, O_RDONLY | O_CLOEXEC));
        if (fd_.valid()) {
            return true;
        }
    }
    report::system_error(text::kRadioNodeNotOpened);
    return false;
}

void RadioNode::set_mute(bool mute) {
    v4l2_control_record control{kV4l2CidAudioMute, mute ? 1 : 0};
    if (ioctl(fd_.get(), kVidiocSCtrl, &control) < 0) {
        report::line(text::kMuteNotToggled);
    }
}

Result RadioNode::tune(uint32_t khz) {
    video_tuner_record tuner{};
    // Tuner 0 is selected first. Reading it back fills flags, whose kVideoTunerLow flag chooses
    // the units that tuner_value converts kHz into.
    tuner.tuner = 0;
    bool ok = ioctl(fd_.get(), kVidiocSTuner, &tuner) >= 0 &&
              ioctl(fd_.get(), kVidiocGTuner, &tuner) >= 0;
    if (ok) {
        uint32_t value = tuner_value(khz, (tuner.flags & kVideoTunerLow) != 0);
        // The frequency is only sent when both tuner requests succeeded.
        ok = ioctl(fd_.get(), kVidiocSFreq, &value) >= 0;
    }
    if (!ok) {
        report::system_error(text::kFrequencyNotSet);
        return Result::failed;
    }
    return Result::done;
}

} // namespace kesa
