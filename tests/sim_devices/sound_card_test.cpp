/*
 * Drives sim::SoundCard, an emulated ALSA card, through alsa-lib the way a client does. It follows
 * the mixer path: open, attach hw:N for card "0", register simple elements, load. It also follows
 * the control path: snd_ctl on hw:0 with card-interface elements. Each test points
 * ALSA_CONFIG_PATH at a config written under the testbed root and frees alsa-lib's global config
 * afterwards, so every test reads its own testbed's config. The card shows a "KESA Function"
 * enumerated element whose reads are counted and can be made to fail, an optional headphone jack
 * control, and a presence switch; variants leave out the element or card 0.
 */
#include "alsa_config.h"
#include "sound_card.h"
#include "testbed.h"
#include "base/wait_until.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <memory>
#include <string>

namespace {

using Kind = sim::SoundCard::Kind;

struct MixerClose {
    void operator()(snd_mixer_t *mixer) const { snd_mixer_close(mixer); }
};
using Mixer = std::unique_ptr<snd_mixer_t, MixerClose>;

// The steps of opening the mixer as the daemon takes them; `failed_step` names the first one
// that failed ("" when all succeeded).
struct MixerOpening {
    Mixer mixer;
    std::string failed_step;
    int error = 0;
};

// Stops at the first failing step, leaving its name and negative error; a mixer that was opened
// stays owned by the result, so it is closed on every path.
MixerOpening open_mixer() {
    MixerOpening opening;
    char device[32];
    // When no card "0" exists the index is negative and the device reads "hw:" followed by that
    // negative number, which makes the attach fail.
    std::snprintf(device, sizeof device, "hw:%i", snd_card_get_index("0"));
    snd_mixer_t *mixer = nullptr;
    if ((opening.error = snd_mixer_open(&mixer, 0)) < 0) {
        opening.failed_step = "snd_mixer_open";
        return opening;
    }
    opening.mixer.reset(mixer);
    if ((opening.error = snd_mixer_attach(mixer, device)) < 0)
        opening.failed_step = "snd_mixer_attach";
    else if ((opening.error = snd_mixer_selem_register(mixer, nullptr, nullptr)) < 0)
        opening.failed_step = "snd_mixer_selem_register";
    else if ((opening.error = snd_mixer_load(mixer)) < 0)
        opening.failed_step = "snd_mixer_load";
    return opening;
}

// Walks the elements for the whole name, as the daemon does.
snd_mixer_elem_t *find_element(snd_mixer_t *mixer, const char *name, int *count = nullptr) {
    snd_mixer_selem_id_t *id;
    // The id lives on this function's stack and is reused for every element.
    snd_mixer_selem_id_alloca(&id);
    int seen = 0;
    snd_mixer_elem_t *found = nullptr;
    for (snd_mixer_elem_t *elem = snd_mixer_first_elem(mixer); elem != nullptr;
         elem = snd_mixer_elem_next(elem)) {
        ++seen;
        snd_mixer_selem_get_id(elem, id);
        if (found == nullptr && std::string(snd_mixer_selem_id_get_name(id)) == name)
            found = elem;
    }
    if (count != nullptr)
        *count = seen;
    return found;
}

class SoundCardTest : public testing::TestWithParam<Kind> {
  protected:
    // The testbed member is built before this body runs, so its root already exists when the
    // config is written there.
    SoundCardTest() {
        setenv("ALSA_CONFIG_PATH", sim::write_alsa_config(testbed.root()).c_str(), 1);
    }
    ~SoundCardTest() override {
        // Dropping alsa-lib's cached global config makes the next test read the config of its own
        // testbed.
        snd_config_update_free_global();
        unsetenv("ALSA_CONFIG_PATH");
    }

    sim::Testbed testbed;
};

class FunctionElement : public SoundCardTest {
  protected:
    // Built after the base class's testbed, which it needs.
    sim::SoundCard card{testbed};
};

TEST_F(FunctionElement, ReadsTheItemTheTestSetsAndFollowsChanges) {
    card.set_function_item(1);
    MixerOpening opening = open_mixer();
    ASSERT_EQ(opening.failed_step, "") << snd_strerror(opening.error);
    snd_mixer_elem_t *elem = find_element(opening.mixer.get(), "KESA Function");
    ASSERT_NE(elem, nullptr);
    ASSERT_TRUE(snd_mixer_selem_is_enumerated(elem));
    EXPECT_EQ(snd_mixer_selem_get_enum_items(elem), 2);
    char name[16];
    ASSERT_EQ(snd_mixer_selem_get_enum_item_name(elem, 1, sizeof name, name), 0);
    EXPECT_STREQ(name, "On");

    // The sentinel 7 shows the get overwrote item. The read count shows each get reads from the
    // card: two gets add exactly 2, and the second sees the item changed by set_function_item(0)
    // with nothing else called.
    unsigned item = 7;
    int reads = card.elem_reads();
    ASSERT_EQ(snd_mixer_selem_get_enum_item(elem, SND_MIXER_SCHN_FRONT_LEFT, &item), 0);
    EXPECT_EQ(item, 1u);
    card.set_function_item(0);
    ASSERT_EQ(snd_mixer_selem_get_enum_item(elem, SND_MIXER_SCHN_FRONT_LEFT, &item), 0);
    EXPECT_EQ(item, 0u);
    EXPECT_EQ(card.elem_reads(), reads + 2);
}

TEST_F(FunctionElement, FailingReadReturnsAnError) {
    MixerOpening opening = open_mixer();
    ASSERT_EQ(opening.failed_step, "") << snd_strerror(opening.error);
    snd_mixer_elem_t *elem = find_element(opening.mixer.get(), "KESA Function");
    ASSERT_NE(elem, nullptr);
    card.fail_elem_read(true);
    unsigned item = 0;
    // With reads failing the get returns a negative error; once cleared, the next get sees the
    // item set in the meantime.
    EXPECT_LT(snd_mixer_selem_get_enum_item(elem, SND_MIXER_SCHN_FRONT_LEFT, &item), 0);
    card.fail_elem_read(false);
    card.set_function_item(1);
    ASSERT_EQ(snd_mixer_selem_get_enum_item(elem, SND_MIXER_SCHN_FRONT_LEFT, &item), 0);
    EXPECT_EQ(item, 1u);
}

TEST_F(FunctionElement, FailingSubscriptionFailsTheLoad) {
    card.fail_subscribe(true);
    MixerOpening opening = open_mixer();
    // Attach and register still succeed; the refused subscription shows up only when the mixer is
    // loaded.
    EXPECT_EQ(opening.failed_step, "snd_mixer_load");
}

TEST_F(FunctionElement, ClosingTheMixerClosesTheControlDevice) {
    MixerOpening opening = open_mixer();
    ASSERT_EQ(opening.failed_step, "");
    // The open mixer holds one client; the close may reach the card later, so the drop to 0 is
    // polled for up to 2 seconds.
    EXPECT_EQ(card.open_clients(), 1);
    opening.mixer.reset();
    EXPECT_TRUE(sim::wait_until([&] { return card.open_clients() == 0; }, std::chrono::seconds(2)));
}

class CardWithout : public SoundCardTest {};

TEST_P(CardWithout, FunctionElementIsNotFound) {
    sim::SoundCard card(testbed, GetParam());
    MixerOpening opening = open_mixer();
    ASSERT_EQ(opening.failed_step, "") << snd_strerror(opening.error);
    int count = 0;
    EXPECT_EQ(find_element(opening.mixer.get(), "KESA Function", &count), nullptr);
    // The mixer still opens; other_element has one element, not the wanted one, and no_elements
    // has none.
    EXPECT_EQ(count, GetParam() == Kind::other_element ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Variants, CardWithout,
                         testing::Values(Kind::no_elements, Kind::other_element),
                         [](const testing::TestParamInfo<Kind> &info) {
                             // These strings become the test-name suffixes.
                             return info.param == Kind::no_elements ? "NoElements" : "OtherElement";
                         });

struct ControlClose {
    void operator()(snd_ctl_t *control) const { snd_ctl_close(control); }
};

// A card control's type, writability and first value, read as a control client does.
struct ControlRead {
    int error = 0;
    snd_ctl_elem_type_t type = SND_CTL_ELEM_TYPE_NONE;
    bool writable = false;
    long value = -1;
};

// Returns at the first failing step with its negative error, leaving later fields at their
// defaults; for a missing name the info query answers -ENOENT and value stays -1.
ControlRead read_card_control(const char *name) {
    ControlRead read;
    snd_ctl_t *raw = nullptr;
    if ((read.error = snd_ctl_open(&raw, "hw:0", 0)) < 0)
        return read;
    std::unique_ptr<snd_ctl_t, ControlClose> control(raw);
    snd_ctl_elem_info_t *info;
    snd_ctl_elem_info_alloca(&info);
    // The control is looked up by name on the card interface, not through the mixer.
    snd_ctl_elem_info_set_interface(info, SND_CTL_ELEM_IFACE_CARD);
    snd_ctl_elem_info_set_name(info, name);
    if ((read.error = snd_ctl_elem_info(control.get(), info)) < 0)
        return read;
    read.type = snd_ctl_elem_info_get_type(info);
    read.writable = snd_ctl_elem_info_is_writable(info);
    snd_ctl_elem_value_t *value;
    snd_ctl_elem_value_alloca(&value);
    snd_ctl_elem_value_set_interface(value, SND_CTL_ELEM_IFACE_CARD);
    snd_ctl_elem_value_set_name(value, name);
    if ((read.error = snd_ctl_elem_read(control.get(), value)) < 0)
        return read;
    // Only the first boolean value is read.
    read.value = snd_ctl_elem_value_get_boolean(value, 0);
    return read;
}

TEST_F(FunctionElement, AJackIsAReadOnlyBooleanOfTheCardBesideTheMixerElement) {
    // Before add_jack the control does not exist.
    EXPECT_EQ(read_card_control("Headphone Jack").error, -ENOENT);
    card.add_jack();
    ControlRead jack = read_card_control("Headphone Jack");
    ASSERT_EQ(jack.error, 0) << snd_strerror(jack.error);
    EXPECT_EQ(jack.type, SND_CTL_ELEM_TYPE_BOOLEAN);
    EXPECT_FALSE(jack.writable);
    EXPECT_EQ(jack.value, 0);
    card.set_jack_plugged(true);
    EXPECT_EQ(read_card_control("Headphone Jack").value, 1);

    MixerOpening opening = open_mixer();
    ASSERT_EQ(opening.failed_step, "") << snd_strerror(opening.error);
    // The jack sits beside the mixer element: adding it leaves "KESA Function" findable.
    EXPECT_NE(find_element(opening.mixer.get(), "KESA Function"), nullptr);
    opening.mixer.reset();

    card.remove_jack();
    EXPECT_EQ(read_card_control("Headphone Jack").error, -ENOENT);
    // Once removed the jack is gone again, and setting it throws std::out_of_range.
    EXPECT_THROW(card.set_jack_plugged(true), std::out_of_range);
}

TEST_F(FunctionElement, ACardThatGoesFailsEveryRequestUntilItComesBack) {
    card.add_jack();
    // While absent the card fails the control request; after set_present(true) the same read
    // succeeds again.
    card.set_present(false);
    EXPECT_LT(read_card_control("Headphone Jack").error, 0);
    card.set_present(true);
    EXPECT_EQ(read_card_control("Headphone Jack").error, 0);
}

TEST_F(SoundCardTest, WithoutCardZeroTheAttachFails) {
    sim::SoundCard card(testbed, Kind::no_card);
    // Without card 0 its index is negative, so open_mixer stops at snd_mixer_attach.
    EXPECT_LT(snd_card_get_index("0"), 0);
    MixerOpening opening = open_mixer();
    EXPECT_EQ(opening.failed_step, "snd_mixer_attach");
}

} // namespace
