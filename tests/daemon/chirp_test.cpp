#include "component_rig.h"

#include "chirp.h"
#include "enable.h"
#include "suspension.h"

namespace {

using namespace std::string_literals;
using component::armed_timer;
using component::expect_timer;

const char *kTones[] = {"tone_frequency", "tone_deviation", "tone_off_time", "tone_on_time"};

class Chirp : public component::Rig {
  protected:
    /* The tone attributes as the chip reads them (up to the NUL); exact bytes when asked. */
    std::vector<std::string> tones(bool exact = false) {
        std::vector<std::string> values;
        for (const char *tone : kTones) {
            values.push_back(exact ? chip().read(tone) : chip().text(tone));
        }
        chip().reset_all();
        return values;
    }
    const std::vector<std::string> chirp_values = {"1760", "6750", "2000", "50"};
    const std::vector<std::string> silence = {"0", "0", "0", "0"};
};

TEST_F(Chirp, PlaysWhileOnWithoutAudioAndArmsTheAutoOffOnce) {
    chip().reset_all();
    ASSERT_EQ(set_enabled(obj, TRUE), Result::done);
    EXPECT_EQ(tones(true), (std::vector<std::string>{"1760\0"s, "6750\0"s, "2000\0"s, "50\0"s}));
    guint timer = obj->auto_off_timer;
    expect_timer(timer, on_auto_off_timeout, kAutoOffDelayMs);
    update_chirp(obj);
    EXPECT_EQ(tones(), chirp_values);
    EXPECT_EQ(obj->auto_off_timer, timer) << "a second update does not restart it";
}

TEST_F(Chirp, AudioThroughTheTransmitterSilencesItAndLeavesTheTimer) {
    ASSERT_EQ(set_enabled(obj, TRUE), Result::done);
    guint timer = obj->auto_off_timer;
    chip().reset_all();
    struct Case {
        int sink_running, function_on;
        bool chirps;
    };
    for (Case c : {Case{1, 0, true}, Case{0, 1, true}, Case{1, 1, false}}) {
        obj->sink_running = c.sink_running;
        obj->mixer_function_on = c.function_on;
        update_chirp(obj);
        EXPECT_EQ(tones(), c.chirps ? chirp_values : silence) << c.sink_running << c.function_on;
        EXPECT_EQ(obj->auto_off_timer, timer);
    }
}

TEST_F(Chirp, SwitchingOffSilencesButKeepsTheAutoOffTimer) {
    ASSERT_EQ(set_enabled(obj, TRUE), Result::done);
    guint timer = obj->auto_off_timer;
    chip().reset_all();
    ASSERT_EQ(set_enabled(obj, FALSE), Result::done);
    EXPECT_EQ(tones(true), (std::vector<std::string>{"0\0"s, "0\0"s, "0\0"s, "0\0"s}));
    EXPECT_EQ(obj->auto_off_timer, timer);
    /* When it fires the transmitter is off: nothing is switched. */
    EXPECT_FALSE(on_auto_off_timeout(obj));
    EXPECT_EQ(obj->auto_off_timer, 0u);
    EXPECT_STREQ(obj->state, "disabled");
    EXPECT_EQ(obj->suspended, 0);
    g_source_remove(timer);
}

TEST_F(Chirp, RunningSinkResumesASuspendedTransmitterUnlessSomethingBlocks) {
    struct Case {
        const char *blocker;
        gint KesaObject::*flag;
        bool resumes;
    };
    const Case cases[] = {
        {"nothing", nullptr, true},
        {"call", &KesaObject::call_active, false},
        {"headphones", &KesaObject::headphones_connected, false},
        {"usb", &KesaObject::usb_connected, false},
        {"offline", &KesaObject::offline, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.blocker);
        ASSERT_EQ(set_enabled(obj, TRUE), Result::done);
        suspend_transmitter(obj, nullptr);
        ASSERT_EQ(obj->suspended, 1);
        guint window = obj->resume_timer;
        if (c.flag != nullptr) {
            obj->*(c.flag) = 1;
        }
        chip().reset_all();
        obj->sink_running = 1; /* the mixer function stays off */
        update_chirp(obj);
        EXPECT_STREQ(obj->state, c.resumes ? "enabled" : "disabled");
        EXPECT_EQ(obj->suspended, c.resumes ? 0 : 1);
        EXPECT_EQ(armed_timer(window).has_value(), !c.resumes);
        EXPECT_EQ(tones(), silence) << "after a resume the tone ends silent";
        if (c.flag != nullptr) {
            obj->*(c.flag) = 0;
        }
        obj->sink_running = 0;
        set_enabled(obj, FALSE);
        kesa_object_remove_timer(&obj->auto_off_timer);
    }
}

} // namespace
