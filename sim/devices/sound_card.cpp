/*
 * Emulates a sound card's control device or devices. make_shared_state() fills a CardState
 * according to Kind. The constructor adds the nodes to the testbed and attaches an IoctlHandler
 * whose function answers every request from that state, under the Shared mutex, through
 * answer_control_request. The test-side setters and getters lock the same mutex, so a change they
 * make is seen by the next request the handler serves. Jack controls are kept in a list searched
 * by exact name.
 */
#include "sound_card.h"

#include "card_control.h"
#include "testbed.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace sim {

// Shared between the test's accessors and the handler's lambda, which holds its own shared_ptr;
// `mutex` guards `state`.
struct SoundCard::Shared {
    mutable std::mutex mutex;
    CardState state;
};

namespace {

// alsa-lib knows cards 0 to 31; without card 0 every one of them is looked at.
constexpr int kCardSlots = 32;

std::string node_description(int card) {
    std::string name = "controlC" + std::to_string(card);
    return "P: /devices/virtual/sound/card" + std::to_string(card) + "/" + name + "\nN: snd/" +
           name + "\nE: SUBSYSTEM=sound\nE: DEVNAME=/dev/snd/" + name + "\n";
}

// Adds the control node(s) to the testbed and answers their paths.
std::vector<std::string> add_nodes(Testbed &testbed, SoundCard::Kind kind) {
    // no_card adds 32 records, controlC0 to controlC31, and returns their 32 paths, all served by
    // the one handler. Every other kind adds only controlC0.
    int cards = kind == SoundCard::Kind::no_card ? kCardSlots : 1;
    std::vector<std::string> devnodes;
    for (int card = 0; card < cards; ++card) {
        testbed.add_from_string(node_description(card));
        devnodes.push_back("/dev/snd/controlC" + std::to_string(card));
    }
    return devnodes;
}

} // namespace

std::shared_ptr<SoundCard::Shared> SoundCard::make_shared_state(Kind kind) {
    auto shared = std::make_shared<SoundCard::Shared>();
    CardState &state = shared->state;
    switch (kind) {
    // Each kind gives at most one element, so front() in the item accessors is always that
    // element. other_element differs only in its name.
    case Kind::function_element:
        state.elements.push_back({std::string(SoundCard::kFunctionElement), {"Off", "On"}, 0});
        break;
    case Kind::other_element:
        state.elements.push_back({"Speaker Function", {"Off", "On"}, 0});
        break;
    case Kind::no_elements:
        break;
    case Kind::no_card:
        // no_card keeps no elements and marks the card absent.
        state.present = false;
        break;
    }
    return shared;
}

// shared_ is declared before handler_, so it is set before the lambda copies it. The nodes are
// added while handler_ is being built, before it attaches to them.
SoundCard::SoundCard(Testbed &testbed, Kind kind)
    : shared_(make_shared_state(kind)),
      handler_(testbed, add_nodes(testbed, kind), [shared = shared_](IoctlCall &call) {
          std::lock_guard lock(shared->mutex);
          return answer_control_request(shared->state, call);
      }) {}

void SoundCard::set_function_item(unsigned item) {
    std::lock_guard lock(shared_->mutex);
    std::vector<EnumElement> &elements = shared_->state.elements;
    // With items {"Off", "On"}, item 2 throws. A no_elements or no_card card throws for any item.
    if (elements.empty() || item >= elements.front().items.size())
        throw std::out_of_range("sim: the sound card's element has no item " +
                                std::to_string(item));
    elements.front().item = item;
}

unsigned SoundCard::function_item() const {
    std::lock_guard lock(shared_->mutex);
    const std::vector<EnumElement> &elements = shared_->state.elements;
    if (elements.empty())
        throw std::out_of_range("sim: the sound card has no element");
    return elements.front().item;
}

namespace {

// Linear search with an exact name comparison; returns end() when no jack matches.
std::vector<JackControl>::iterator find_jack(CardState &state, std::string_view name) {
    return std::find_if(state.jacks.begin(), state.jacks.end(),
                        [name](const JackControl &jack) { return jack.name == name; });
}

std::vector<JackControl>::iterator existing_jack(CardState &state, std::string_view name) {
    auto jack = find_jack(state, name);
    if (jack == state.jacks.end())
        throw std::out_of_range("sim: the sound card has no control \"" + std::string(name) + "\"");
    return jack;
}

} // namespace

void SoundCard::add_jack(std::string_view name) {
    std::lock_guard lock(shared_->mutex);
    CardState &state = shared_->state;
    // Names must be unique, because every later lookup takes the first match.
    if (find_jack(state, name) != state.jacks.end())
        throw std::invalid_argument("sim: the sound card has a control \"" + std::string(name) +
                                    "\" already");
    // New jacks are appended after existing ones and start unplugged.
    state.jacks.push_back({std::string(name), false});
}

void SoundCard::set_jack_plugged(bool plugged, std::string_view name) {
    std::lock_guard lock(shared_->mutex);
    existing_jack(shared_->state, name)->plugged = plugged;
}

bool SoundCard::jack_plugged(std::string_view name) const {
    std::lock_guard lock(shared_->mutex);
    return existing_jack(shared_->state, name)->plugged;
}

void SoundCard::remove_jack(std::string_view name) {
    std::lock_guard lock(shared_->mutex);
    // Throws before erasing when the name is unknown; erasing moves later jacks forward, which
    // keeps their order.
    shared_->state.jacks.erase(existing_jack(shared_->state, name));
}

void SoundCard::set_present(bool present) {
    std::lock_guard lock(shared_->mutex);
    shared_->state.present = present;
}

void SoundCard::fail_elem_read(bool fail) {
    std::lock_guard lock(shared_->mutex);
    shared_->state.fail_elem_read = fail;
}

void SoundCard::fail_subscribe(bool fail) {
    std::lock_guard lock(shared_->mutex);
    shared_->state.fail_subscribe = fail;
}

// The count stays as it is until the card is destroyed; nothing shown here resets it.
int SoundCard::elem_reads() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->state.elem_reads;
}

std::vector<unsigned long> SoundCard::requests() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->state.requests;
}

} // namespace sim
