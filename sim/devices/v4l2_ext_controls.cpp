/*
 * Carries one extended-control ioctl through fixed stages: check `which`, map the client's array,
 * look up and check every named control, then either read values out or check, write back and
 * store values in. Batch wraps the IoctlCall and keeps a local copy of the header, so refuse can
 * send error_idx back with it. Entries are copied in and out with memcpy. Checks cover the whole
 * batch before any value is written to the client or stored.
 */
#include "v4l2_ext_controls.h"

#include <linux/videodev2.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace sim {

namespace {

enum class Access { get, set, trial };

constexpr std::size_t kEntrySize = sizeof(v4l2_ext_control);
constexpr std::size_t kPointerOffset = offsetof(v4l2_ext_control, string);

Access access_of(unsigned long request) {
    if (request == VIDIOC_G_EXT_CTRLS)
        return Access::get;
    return request == VIDIOC_S_EXT_CTRLS ? Access::set : Access::trial;
}

// A control class given as `which`, the older way of naming the current values.
bool is_class(std::uint32_t which) {
    // The special values also pass the mask test (CUR_VAL is 0), so they are ruled out first;
    // V4L2_CTRL_CLASS_USER passes as a class.
    return which != V4L2_CTRL_WHICH_CUR_VAL && which != V4L2_CTRL_WHICH_DEF_VAL &&
           which != V4L2_CTRL_WHICH_REQUEST_VAL && V4L2_CTRL_ID2WHICH(which) == which;
}

// The client's batch: the header and its array of controls.
class Batch {
  public:
    // The header is loaded once and kept here, and changes to it reach the client only through
    // refuse.
    explicit Batch(IoctlCall &call) : call_(call), header_(call.load<v4l2_ext_controls>()) {}

    std::uint32_t which() const { return header_.which; }
    std::uint32_t count() const { return header_.count; }

    void reach_entries() {
        // This is called only once the count is known to be nonzero; entry, put and text all index
        // into this span.
        entries_ = call_.pointee(offsetof(v4l2_ext_controls, controls), count() * kEntrySize);
    }
    v4l2_ext_control entry(std::uint32_t index) const {
        v4l2_ext_control control;
        std::memcpy(&control, entries_.data() + index * kEntrySize, kEntrySize);
        return control;
    }
    void put(std::uint32_t index, const v4l2_ext_control &control) {
        std::memcpy(entries_.data() + index * kEntrySize, &control, kEntrySize);
    }
    // The memory the string pointer of entry `index` points to.
    std::span<std::uint8_t> text(std::uint32_t index, std::size_t length) {
        return call_.pointee(entries_.subspan(index * kEntrySize, kEntrySize), kPointerOffset,
                             length);
    }

    // error_idx travels in the header, so the header is stored back before the failure is
    // returned.
    IoctlReply refuse(std::uint32_t error_index, int error) {
        header_.error_idx = error_index;
        call_.store(header_);
        return IoctlReply::failure(error);
    }

  private:
    IoctlCall &call_;
    v4l2_ext_controls header_;
    std::span<std::uint8_t> entries_;
};

int check_which(std::uint32_t which, Access access) {
    if (which == V4L2_CTRL_WHICH_REQUEST_VAL)
        return EACCES;
    if (which == V4L2_CTRL_WHICH_DEF_VAL)
        return access == Access::get ? 0 : EINVAL;
    return which == V4L2_CTRL_WHICH_CUR_VAL || is_class(which) ? 0 : EINVAL;
}

int check_control(const V4l2Control *control, std::uint32_t which, Access access) {
    if (control == nullptr)
        return EINVAL;
    // When `which` names a class, a control of another class is EINVAL, for example Mute in a
    // batch that names the FM_TX class.
    if (is_class(which) && V4L2_CTRL_ID2WHICH(control->id) != which)
        return EINVAL;
    std::uint32_t refused =
        access == Access::get ? V4L2_CTRL_FLAG_WRITE_ONLY : V4L2_CTRL_FLAG_READ_ONLY;
    // Class controls carry both flags, so they are EACCES for gets, sets and tries alike.
    return (control->flags() & refused) != 0 ? EACCES : 0;
}

// The controls a batch names, or the first one that cannot be accessed and why.
struct Lookup {
    std::vector<const V4l2Control *> found;
    int error = 0;
    std::uint32_t error_index = 0;
};

Lookup find_controls(const V4l2ControlSet &controls, Batch &batch, Access access,
                     V4l2RequestRecord &record) {
    Lookup lookup;
    // Every id is recorded, including those after one that fails lookup.
    for (std::uint32_t i = 0; i < batch.count(); ++i)
        record.controls.push_back(batch.entry(i).id);
    for (std::uint32_t i = 0; i < batch.count(); ++i) {
        lookup.found.push_back(controls.find(batch.entry(i).id));
        lookup.error = check_control(lookup.found.back(), batch.which(), access);
        if (lookup.error != 0) {
            lookup.error_index = i;
            // found then ends at the failing control, which may be null, and callers use it only
            // on success.
            break;
        }
    }
    return lookup;
}

V4l2Value value_to_get(const V4l2ControlSet &controls, const V4l2Control &control,
                       std::uint32_t which) {
    // Default values come from the description, not from the stored value: for a string, that is
    // minimum spaces.
    return which == V4L2_CTRL_WHICH_DEF_VAL ? control.initial_value() : controls.value(control.id);
}

IoctlReply get(const V4l2ControlSet &controls, const std::vector<const V4l2Control *> &found,
               Batch &batch) {
    std::vector<V4l2Value> values;
    // The first pass only checks string buffer sizes, so an ENOSPC leaves every value unwritten.
    for (std::uint32_t i = 0; i < batch.count(); ++i) {
        values.push_back(value_to_get(controls, *found[i], batch.which()));
        v4l2_ext_control entry = batch.entry(i);
        const auto *text = std::get_if<std::string>(&values.back());
        // For example, a 16-character text needs size 17, so a size of 10 fails here and leaves
        // earlier entries untouched.
        if (text != nullptr && entry.size < text->size() + 1) {
            entry.size = found[i]->elem_size();
            batch.put(i, entry);
            return batch.refuse(i, ENOSPC);
        }
    }
    for (std::uint32_t i = 0; i < batch.count(); ++i) {
        if (const auto *text = std::get_if<std::string>(&values[i])) {
            std::span<std::uint8_t> buffer = batch.text(i, text->size() + 1);
            std::memcpy(buffer.data(), text->c_str(), text->size() + 1);
            continue;
        }
        v4l2_ext_control entry = batch.entry(i);
        // Numbers go back in the 32-bit value field, narrowed from 64 bits.
        entry.value = static_cast<std::int32_t>(std::get<std::int64_t>(values[i]));
        batch.put(i, entry);
    }
    return IoctlReply::success();
}

struct Checked {
    V4l2Value value;
    int error = 0;
};

// Reads and checks the value entry `index` carries for `control`, recording what was passed.
Checked check_value(const V4l2Control &control, Batch &batch, std::uint32_t index,
                    V4l2RequestRecord &record) {
    v4l2_ext_control entry = batch.entry(index);
    if (control.is_string()) {
        // At most maximum + 1 bytes are read, whatever size the client claims. A size of 0 reads
        // nothing, and read_text refuses it with ERANGE.
        std::size_t length = std::min<std::size_t>(entry.size, control.elem_size());
        std::span<std::uint8_t> bytes =
            length > 0 ? batch.text(index, length) : std::span<std::uint8_t>{};
        TextAdjustment text = read_text(control, bytes);
        record.values.emplace_back(text.text);
        return {text.text, text.error};
    }
    // The number is recorded as passed, before adjustment.
    record.values.emplace_back(std::int64_t{entry.value});
    NumberAdjustment number = adjust_number(control, entry.value);
    return {number.value, number.error};
}

IoctlReply set(V4l2ControlSet &controls, const std::map<std::uint32_t, int> &failures,
               const std::vector<const V4l2Control *> &found, Batch &batch, Access access,
               V4l2RequestRecord &record) {
    std::vector<V4l2Value> values;
    for (std::uint32_t i = 0; i < batch.count(); ++i) {
        Checked checked = check_value(*found[i], batch, i, record);
        if (checked.error != 0)
            return batch.refuse(access == Access::set ? batch.count() : i, checked.error);
        values.push_back(std::move(checked.value));
    }
    // The adjusted numbers go back to the client, as the kernel reports what it took.
    for (std::uint32_t i = 0; i < batch.count(); ++i) {
        if (const auto *number = std::get_if<std::int64_t>(&values[i])) {
            v4l2_ext_control entry = batch.entry(i);
            entry.value = static_cast<std::int32_t>(*number);
            batch.put(i, entry);
        }
    }
    // A try ends here, having written back adjusted numbers but stored nothing.
    if (access == Access::trial)
        return IoctlReply::success();
    for (std::uint32_t i = 0; i < batch.count(); ++i) {
        // Numbers were already written back for every control, including those that a failure here
        // leaves unstored.
        if (auto failure = failures.find(found[i]->id); failure != failures.end())
            return batch.refuse(i, failure->second);
        controls.store(found[i]->id, std::move(values[i]));
    }
    return IoctlReply::success();
}

} // namespace

IoctlReply answer_ext_controls(V4l2ControlSet &controls,
                               const std::map<std::uint32_t, int> &failures, IoctlCall &call,
                               V4l2RequestRecord &record) {
    Access access = access_of(call.request());
    Batch batch(call);
    // `which` is checked before count, so a bad `which` fails even an empty batch, with error_idx
    // 0.
    if (int error = check_which(batch.which(), access); error != 0)
        return batch.refuse(batch.count(), error);
    // An empty batch succeeds without following the client's controls pointer.
    if (batch.count() == 0)
        return IoctlReply::success();
    batch.reach_entries();
    Lookup lookup = find_controls(controls, batch, access, record);
    if (lookup.error != 0)
        return batch.refuse(access == Access::set ? batch.count() : lookup.error_index,
                            lookup.error);
    if (access == Access::get)
        return get(controls, lookup.found, batch);
    return set(controls, failures, lookup.found, batch, access, record);
}

} // namespace sim
