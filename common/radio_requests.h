/* The radio node's requests as the handset's 32-bit kernel encodes them; shared by the daemon
 * and the emulated radio node of the simulated handset.
 *
 * The version-1 tuner requests carry a 52-byte record with 32-bit fields; a record declared
 * with `unsigned long` would be 64 bytes on a 64-bit host and no longer match the request
 * numbers, so the record is spelled out with fixed-width fields. */
#ifndef KESA_RADIO_REQUESTS_H
#define KESA_RADIO_REQUESTS_H

#include <cstddef>
#include <cstdint>

struct video_tuner_record {
    int32_t tuner;
    char name[32];
    uint32_t rangelow;
    uint32_t rangehigh;
    uint32_t flags;
    uint16_t mode;
    uint16_t signal;
};
static_assert(sizeof(video_tuner_record) == 52, "the tuner record is 52 bytes");
static_assert(offsetof(video_tuner_record, flags) == 44, "the tuner flags sit at offset 44");

struct v4l2_control_record {
    uint32_t id;
    int32_t value;
};
static_assert(sizeof(v4l2_control_record) == 8, "the control record is 8 bytes");

constexpr unsigned long kVidiocGTuner = 0xc0347604;
constexpr unsigned long kVidiocSTuner = 0x40347605;
constexpr unsigned long kVidiocSFreq = 0x4004760f;
constexpr unsigned long kVidiocSCtrl = 0xc008561c;

constexpr uint32_t kVideoTunerLow = 0x0008;
constexpr uint32_t kV4l2CidAudioMute = 0x00980909;

#endif
