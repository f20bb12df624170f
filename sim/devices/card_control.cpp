/*
 * Answers control-device requests from a CardState, filling each reply in the layout of the sound
 * core's structures. Elements are addressed by position in one list: the mixer elements, then the
 * jack controls. A numid is position plus one, and find_element maps ids back to positions, using
 * the element count as its not-found value. Every request is recorded in state.requests before it
 * is answered. The fail_elem_read and fail_subscribe flags turn the matching requests into EIO.
 */
#include "card_control.h"

#include <sys/ioctl.h>

#include <sound/asound.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sim {

namespace {

// The value a PVERSION request stores into the caller's argument.
constexpr int kProtocolVersion = SNDRV_PROTOCOL_VERSION(2, 0, 8);

// Zero-fills the field and copies at most N-1 bytes, so the text always ends in a NUL. A
// 40-character text in a 32-byte field keeps 31 characters.
template <std::size_t N> void copy_text(unsigned char (&field)[N], const std::string &text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// The same as above for the structures' char fields; asound.h uses both char and unsigned char
// arrays.
template <std::size_t N> void copy_text(char (&field)[N], const std::string &text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// strnlen stops at N, so a field the caller filled without a NUL still yields at most N
// characters.
template <std::size_t N> std::string field_text(const unsigned char (&field)[N]) {
    const char *text = reinterpret_cast<const char *>(field);
    return std::string(text, strnlen(text, N));
}

// Describes one fixed card 0 whatever the state holds; only present decides whether this is
// reached.
IoctlReply card_info(IoctlCall &call) {
    snd_ctl_card_info info{};
    info.card = 0;
    copy_text(info.id, "Handset");
    copy_text(info.driver, "handset");
    copy_text(info.name, "Handset");
    copy_text(info.longname, "Handset audio with FM transmitter");
    copy_text(info.mixername, "Handset mixer");
    call.store(info);
    return IoctlReply::success();
}

// Jacks follow the mixer elements. With 2 elements and 1 jack the count is 3, and position 2 is
// jack 0.
std::size_t element_count(const CardState &state) {
    return state.elements.size() + state.jacks.size();
}

bool is_jack(const CardState &state, std::size_t position) {
    return position >= state.elements.size();
}

const JackControl &jack_at(const CardState &state, std::size_t position) {
    return state.jacks[position - state.elements.size()];
}

// The full id of the element at `position` (numids count from 1 in list order).
snd_ctl_elem_id element_id(const CardState &state, std::size_t position) {
    snd_ctl_elem_id id{};
    id.numid = static_cast<unsigned>(position + 1);
    // Jacks sit on the card interface and mixer elements on the mixer interface, so a lookup by
    // name must also match the interface.
    if (is_jack(state, position)) {
        id.iface = SNDRV_CTL_ELEM_IFACE_CARD;
        copy_text(id.name, jack_at(state, position).name);
    } else {
        id.iface = SNDRV_CTL_ELEM_IFACE_MIXER;
        copy_text(id.name, state.elements[position].name);
    }
    return id;
}

// Finds the element an id names: by numid, or by interface, name and index when numid is 0.
// Returns the number of elements when there is none.
std::size_t find_element(const CardState &state, const snd_ctl_elem_id &id) {
    std::size_t count = element_count(state);
    if (id.numid != 0)
        return id.numid <= count ? id.numid - 1 : count;
    for (std::size_t position = 0; position < count; ++position) {
        snd_ctl_elem_id candidate = element_id(state, position);
        // Only index 0 can match, because every emulated element has index 0; an id with a nonzero
        // index is never found.
        if (id.iface == candidate.iface && id.index == 0 &&
            field_text(id.name) == field_text(candidate.name))
            return position;
    }
    return count;
}

// First asked with no space (answers the count), then with space for the ids.
IoctlReply element_list(const CardState &state, IoctlCall &call) {
    snd_ctl_elem_list list = call.load<snd_ctl_elem_list>();
    std::size_t count = element_count(state);
    // Offset and space are clamped to the list. With 5 elements, offset 3 and space 10, ids 3 and
    // 4 are copied and used is 2. An offset past the end copies nothing.
    std::size_t first = std::min<std::size_t>(list.offset, count);
    std::size_t used = std::min<std::size_t>(list.space, count - first);
    if (used > 0) {
        // The ids go into the caller's pids buffer, reached through umockdev for exactly the used
        // entries. count is always the full total, so the first call can size that buffer.
        std::span<std::uint8_t> ids =
            call.pointee(offsetof(snd_ctl_elem_list, pids), used * sizeof(snd_ctl_elem_id));
        for (std::size_t i = 0; i < used; ++i) {
            snd_ctl_elem_id id = element_id(state, first + i);
            std::memcpy(ids.data() + i * sizeof id, &id, sizeof id);
        }
    }
    list.count = static_cast<unsigned>(count);
    list.used = static_cast<unsigned>(used);
    call.store(list);
    return IoctlReply::success();
}

// A jack control as the kernel's jack layer makes it: one read-only boolean.
void describe_jack(snd_ctl_elem_info &info) {
    info.type = SNDRV_CTL_ELEM_TYPE_BOOLEAN;
    info.access = SNDRV_CTL_ELEM_ACCESS_READ;
    info.count = 1;
    info.owner = 0;
    info.value.integer.min = 0;
    info.value.integer.max = 1;
    info.value.integer.step = 0;
}

void describe_enum(const EnumElement &element, snd_ctl_elem_info &info) {
    info.type = SNDRV_CTL_ELEM_TYPE_ENUMERATED;
    info.access = SNDRV_CTL_ELEM_ACCESS_READWRITE;
    info.count = 1;
    info.owner = 0;
    info.value.enumerated.items = static_cast<unsigned>(element.items.size());
    // Like the kernel, an item beyond the last one is answered as the last one.
    info.value.enumerated.item =
        std::min<unsigned>(info.value.enumerated.item, info.value.enumerated.items - 1);
    copy_text(info.value.enumerated.name, element.items[info.value.enumerated.item]);
}

// Reads the caller's id and answers ENOENT for an unknown one. Otherwise it overwrites the id with
// the full one, so the caller learns the numid and name whichever way it asked.
IoctlReply element_info(const CardState &state, IoctlCall &call) {
    snd_ctl_elem_info info = call.load<snd_ctl_elem_info>();
    std::size_t position = find_element(state, info.id);
    if (position == element_count(state))
        return IoctlReply::failure(ENOENT);
    info.id = element_id(state, position);
    if (is_jack(state, position))
        describe_jack(info);
    else
        describe_enum(state.elements[position], info);
    call.store(info);
    return IoctlReply::success();
}

IoctlReply element_read(CardState &state, IoctlCall &call) {
    // Counted before the failure check, so elem_reads includes reads that fail.
    ++state.elem_reads;
    if (state.fail_elem_read)
        return IoctlReply::failure(EIO);
    snd_ctl_elem_value value = call.load<snd_ctl_elem_value>();
    std::size_t position = find_element(state, value.id);
    if (position == element_count(state))
        return IoctlReply::failure(ENOENT);
    value.id = element_id(state, position);
    // A jack's state goes into the integer member of the value union and a mixer item into the
    // enumerated member, matching the types that describe_jack and describe_enum report.
    if (is_jack(state, position))
        value.value.integer.value[0] = jack_at(state, position).plugged ? 1 : 0;
    else
        value.value.enumerated.item[0] = state.elements[position].item;
    call.store(value);
    return IoctlReply::success();
}

// Logs the node and the request number to stderr so that an unexpected request shows in the test
// output, then fails it with the given errno.
IoctlReply refuse(IoctlCall &call, int error, const char *why) {
    std::fprintf(stderr, "sim: %s: request 0x%lx %s\n", call.devnode().c_str(), call.request(),
                 why);
    return IoctlReply::failure(error);
}

} // namespace

IoctlReply answer_control_request(CardState &state, IoctlCall &call) {
    // Recorded before any check, so requests made on a stub and refused requests are listed too.
    state.requests.push_back(call.request());
    if (!state.present) {
        // alsa-lib looks for cards by asking every control node for its card information.
        if (call.request() == SNDRV_CTL_IOCTL_CARD_INFO)
            return IoctlReply::failure(ENODEV);
        return refuse(call, ENODEV, "on a card that does not exist");
    }
    switch (call.request()) {
    case SNDRV_CTL_IOCTL_CARD_INFO:
        return card_info(call);
    case SNDRV_CTL_IOCTL_PVERSION:
        call.store(kProtocolVersion);
        return IoctlReply::success();
    case SNDRV_CTL_IOCTL_ELEM_LIST:
        return element_list(state, call);
    case SNDRV_CTL_IOCTL_ELEM_INFO:
        return element_info(state, call);
    case SNDRV_CTL_IOCTL_ELEM_READ:
        return element_read(state, call);
    case SNDRV_CTL_IOCTL_SUBSCRIBE_EVENTS:
        // Subscription only succeeds or fails; nothing here queues events.
        return state.fail_subscribe ? IoctlReply::failure(EIO) : IoctlReply::success();
    default:
        return refuse(call, ENOTTY, "is not emulated");
    }
}

} // namespace sim
