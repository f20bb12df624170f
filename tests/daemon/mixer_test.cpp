#include "component_rig.h"

#include "devices/alsa_config.h"
#include "devices/sound_card.h"
#include "enable.h"
#include "mixer.h"

namespace {

using sim::SoundCard;

class Mixer : public component::Rig {
  protected:
    void open_card(SoundCard::Kind kind) {
        card_ = std::make_unique<SoundCard>(testbed(), kind);
        g_setenv("ALSA_CONFIG_PATH", sim::write_alsa_config(folder_.path().string()).c_str(), TRUE);
        open_mixer(obj);
    }
    void TearDown() override {
        for (guint *timer : {&obj->idle_exit_timer, &obj->resume_timer, &obj->auto_off_timer}) {
            kesa_object_remove_timer(timer);
        }
        while (g_source_remove_by_user_data(obj)) { /* the poll */
        }
        if (obj->mixer != nullptr) {
            snd_mixer_close(obj->mixer);
        }
        card_.reset();
        component::Rig::TearDown();
    }
    /* Whether the poll re-evaluated the tone: every evaluation writes the tone attributes. */
    bool poll_evaluated() {
        chip().reset("tone_frequency");
        poll_mixer_function(obj);
        return !chip().read("tone_frequency").empty();
    }
    std::unique_ptr<SoundCard> card_;
    sim::TempDir folder_;
};

TEST_F(Mixer, AChangedItemIsSeenByOnePollAndEvaluatedOnce) {
    open_card(SoundCard::Kind::function_element);
    ASSERT_NE(obj->mixer_function_elem, nullptr);
    ASSERT_EQ(set_enabled(obj, TRUE), Result::done);
    obj->sink_running = 1;
    EXPECT_FALSE(poll_evaluated()) << "item 0 as before";
    card_->set_function_item(1);
    EXPECT_TRUE(poll_evaluated());
    EXPECT_EQ(obj->mixer_function_on, 1);
    EXPECT_EQ(chip().text("tone_frequency"), "0") << "audio flows: silence";
    EXPECT_FALSE(poll_evaluated()) << "the same item again";
    EXPECT_FALSE(poll_evaluated());
    card_->set_function_item(0);
    EXPECT_TRUE(poll_evaluated());
    EXPECT_EQ(obj->mixer_function_on, 0);
}

TEST_F(Mixer, AFailedReadKeepsTheValue) {
    open_card(SoundCard::Kind::function_element);
    card_->set_function_item(1);
    ASSERT_TRUE(poll_evaluated());
    card_->fail_elem_read(true);
    card_->set_function_item(0);
    int reads = card_->elem_reads();
    EXPECT_FALSE(poll_evaluated());
    EXPECT_EQ(card_->elem_reads(), reads + 1);
    EXPECT_EQ(obj->mixer_function_on, 1);
    card_->fail_elem_read(false);
    EXPECT_TRUE(poll_evaluated());
    EXPECT_EQ(obj->mixer_function_on, 0);
}

TEST_F(Mixer, WithoutTheElementThePollDoesNothing) {
    for (SoundCard::Kind kind : {SoundCard::Kind::other_element, SoundCard::Kind::no_elements}) {
        open_card(kind);
        EXPECT_EQ(obj->mixer_function_elem, nullptr);
        int reads = card_->elem_reads();
        EXPECT_FALSE(poll_evaluated());
        EXPECT_TRUE(poll_mixer_function(obj)) << "the poll keeps running";
        EXPECT_EQ(card_->elem_reads(), reads);
        EXPECT_EQ(obj->mixer_function_on, 0);
        TearDown();
        SetUp();
    }
}

TEST_F(Mixer, ThePollRunsEverySecond) {
    open_card(SoundCard::Kind::function_element);
    GSource *poll = g_main_context_find_source_by_user_data(nullptr, obj);
    ASSERT_NE(poll, nullptr);
    component::expect_timer(g_source_get_id(poll), poll_mixer_function, kMixerPollMs);
}

} // namespace
