// The radio node's requests as the handset's 32-bit kernel encodes them: the daemon's own
// definitions, so that the emulation cannot drift from what the daemon sends.
#pragma once

#include "radio_requests.h"

namespace sim {

using ::v4l2_control_record;
using ::video_tuner_record;

using ::kVidiocGTuner;
using ::kVidiocSCtrl;
using ::kVidiocSFreq;
using ::kVidiocSTuner;

using ::kV4l2CidAudioMute;
using ::kVideoTunerLow;

} // namespace sim
