// The radio node's requests as the handset's 32-bit kernel defines them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

// The version-1 tuner record in the handset's layout: fixed 32-bit fields, 52 bytes, whatever
// the size of long on the machine running the emulation.
struct video_tuner_record {
    int32_t tuner;
    char name[32];
    uint32_t rangelow;
    uint32_t rangehigh;
    uint32_t flags;
    uint16_t mode;
    uint16_t signal;
};
static_assert(sizeof(video_tuner_record) == 52);
static_assert(offsetof(video_tuner_record, flags) == 44);

constexpr unsigned long kVidiocGTuner = 0xc0347604;
constexpr unsigned long kVidiocSTuner = 0x40347605;
constexpr unsigned long kVidiocSFreq = 0x4004760f;
constexpr unsigned long kVidiocSCtrl = 0xc008561c;

// The tuner counts in 1/16 kHz instead of 1/16 MHz.
constexpr uint32_t kVideoTunerLow = 0x0008;
constexpr uint32_t kV4l2CidAudioMute = 0x00980909;

} // namespace sim
