// VIDIOC_G_EXT_CTRLS, VIDIOC_S_EXT_CTRLS and VIDIOC_TRY_EXT_CTRLS on an emulated V4L2 device.
#pragma once

#include "ioctl_handler.h"
#include "v4l2_control_set.h"
#include "v4l2_request_record.h"

#include <cstdint>
#include <map>

namespace sim {

// Answers one of the three requests as the kernel's control framework does, on `controls`:
//  - `which` V4L2_CTRL_WHICH_CUR_VAL, a control class (every control must be of it), or for a
//    get V4L2_CTRL_WHICH_DEF_VAL; a request's values (V4L2_CTRL_WHICH_REQUEST_VAL) are EACCES;
//  - an unknown control EINVAL; a class control EACCES;
//  - get: a string whose buffer (`size`) is too small for it and its NUL: ENOSPC, `size` set
//    to maximum + 1;
//  - set and try: numbers adjusted (see adjust_number) and written back to the client; strings
//    read and checked (see read_text). Nothing is stored unless every control passes; a failed
//    check sets `error_idx` to `count` for a set and to the control's index for a try;
//  - set: the controls are stored in the client's order; one in `failures` fails with its
//    errno there, `error_idx` its index, the ones before it stored.
// Records the ids and the values passed in `record`.
IoctlReply answer_ext_controls(V4l2ControlSet &controls,
                               const std::map<std::uint32_t, int> &failures, IoctlCall &call,
                               V4l2RequestRecord &record);

} // namespace sim
