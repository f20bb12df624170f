// The bus fuzzer: thousands of random calls of the property interface and around it, in bursts
// of up to hundreds in flight over several connections, against the daemon of each platform
// profile this build has (in the mainline profile every Set that may change something first
// waits for polkit's stand-in). Every call must be answered properly (see fuzz_oracle.h), and
// afterwards the daemon must serve and be consistent with the chip and the stored settings.
//
// KESA_FUZZ_CALLS sets the number of calls (a few thousand by default; 100000 for a long run),
// KESA_FUZZ_SEED replays a run: the same seed sends the same calls in the same bursts over the
// same connections (the daemon may still see two connections' calls interleaved otherwise).
#include "profile_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>

#include "fuzz_calls.h"
#include "fuzz_oracle.h"

namespace {

using namespace e2e;
using fuzz::Call;
using fuzz::Reply;

constexpr std::uint64_t kDefaultCalls = 5000;
constexpr std::size_t kConnections = 8;
constexpr std::size_t kLargestBurst = 500;
/* The bus refuses more replies pending on one connection (LimitsExceeded); a burst is dealt
 * out over the connections in turn, so none comes near it. */
constexpr std::size_t kBusPendingReplyLimit = 128;
static_assert(kLargestBurst / kConnections + 1 < kBusPendingReplyLimit);
constexpr int kCallTimeoutMs = 30000;
constexpr auto kBurstDeadline = 90s;
constexpr int kMaxReportedProblems = 20;

std::uint64_t number_from_environment(const char *name, std::uint64_t fallback) {
    const char *text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 0) : fallback;
}

struct Settings {
    std::uint64_t seed = number_from_environment("KESA_FUZZ_SEED", std::random_device{}());
    std::uint64_t calls = number_from_environment("KESA_FUZZ_CALLS", kDefaultCalls);
};

/* Replies of one burst, shared with the callbacks, which may outlive a burst that timed out. */
struct BurstReplies {
    std::vector<std::optional<Reply>> replies;
    std::size_t answered = 0;
};

struct ReplySlot {
    std::shared_ptr<BurstReplies> burst;
    std::size_t index;
};

Reply reply_from_message(GDBusMessage *message) {
    Reply reply;
    if (g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_ERROR) {
        reply.kind = Reply::Kind::Error;
        const char *name = g_dbus_message_get_error_name(message);
        reply.error_name = name != nullptr ? name : "";
        GVariant *body = g_dbus_message_get_body(message);
        if (body != nullptr && g_variant_n_children(body) > 0) {
            kesa::VariantOwner first(g_variant_get_child_value(body, 0));
            if (g_variant_is_of_type(first.get(), G_VARIANT_TYPE_STRING)) {
                reply.message = g_variant_get_string(first.get(), nullptr);
            }
        }
        return reply;
    }
    reply.kind = Reply::Kind::Return;
    GVariant *body = g_dbus_message_get_body(message);
    reply.body = kesa::adopt_variant(body != nullptr ? g_variant_ref(body) : g_variant_new("()"));
    return reply;
}

void on_reply(GObject *source, GAsyncResult *result, gpointer data) {
    std::unique_ptr<ReplySlot> slot(static_cast<ReplySlot *>(data));
    GError *raw_error = nullptr;
    kesa::ObjectOwner<GDBusMessage> message(g_dbus_connection_send_message_with_reply_finish(
        G_DBUS_CONNECTION(source), result, &raw_error));
    kesa::ErrorOwner error(raw_error);
    Reply reply;
    if (message) {
        reply = reply_from_message(message.get());
    } else {
        reply.message = kesa::error_text(error.get());
    }
    slot->burst->replies[slot->index] = std::move(reply);
    ++slot->burst->answered;
}

/* A descriptor to pass for values of type 'h'. */
class NullDevice {
  public:
    NullDevice() : fd_(open("/dev/null", O_RDONLY | O_CLOEXEC)) {}
    ~NullDevice() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    NullDevice(const NullDevice &) = delete;
    NullDevice &operator=(const NullDevice &) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

kesa::ObjectOwner<GDBusMessage> message_for(const Call &call, const NullDevice &null_device) {
    const auto &shape = call.shape;
    kesa::ObjectOwner<GDBusMessage> message(g_dbus_message_new_method_call(
        KESA_SERVICE_NAME, shape.path.c_str(),
        shape.interface.empty() ? nullptr : shape.interface.c_str(), shape.member.c_str()));
    g_dbus_message_set_body(message.get(), call.body.get());
    if (call.carries_fd) {
        kesa::ObjectOwner<GUnixFDList> descriptors(g_unix_fd_list_new());
        g_unix_fd_list_append(descriptors.get(), null_device.fd(), nullptr);
        g_dbus_message_set_unix_fd_list(message.get(), descriptors.get());
    }
    return message;
}

class Fuzzer {
  public:
    Fuzzer(sim::Handset &handset, const Settings &settings)
        : handset_(handset), generator_(settings.seed), random_(settings.seed ^ 0x5eed) {
        for (std::size_t i = 0; i < kConnections; ++i) {
            connections_.push_back(sim::open_bus_connection(handset.system_bus().address()));
        }
    }

    /* Sends `count` calls in bursts; reports every improper answer (up to a limit). */
    void run(std::uint64_t count) {
        for (std::uint64_t sent = 0; sent < count && problems_ < kMaxReportedProblems;) {
            std::size_t burst = std::min<std::uint64_t>(burst_size(), count - sent);
            run_burst(burst, sent);
            sent += burst;
            ASSERT_TRUE(handset_.daemon_process()->running())
                << "the daemon ended after " << sent << " calls:\n"
                << handset_.daemon_stderr();
        }
        EXPECT_LT(problems_, kMaxReportedProblems) << "stopped after this many bad answers";
    }

  private:
    std::size_t burst_size() {
        const double roll = std::uniform_real_distribution<double>(0, 1)(random_);
        const auto between = [&](std::size_t low, std::size_t high) {
            return std::uniform_int_distribution<std::size_t>(low, high)(random_);
        };
        return roll < 0.7    ? between(1, 16)
               : roll < 0.95 ? between(50, 200)
                             : between(300, kLargestBurst);
    }

    void run_burst(std::size_t size, std::uint64_t first_index) {
        auto burst = std::make_shared<BurstReplies>();
        burst->replies.resize(size);
        std::vector<Call> calls;
        const std::size_t first_connection =
            std::uniform_int_distribution<std::size_t>(0, kConnections - 1)(random_);
        for (std::size_t i = 0; i < size; ++i) {
            calls.push_back(generator_.next());
            GDBusConnection *connection = connections_[(first_connection + i) % kConnections].get();
            kesa::ObjectOwner<GDBusMessage> message = message_for(calls.back(), null_device_);
            g_dbus_connection_send_message_with_reply(
                connection, message.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE, kCallTimeoutMs, nullptr,
                nullptr, on_reply, new ReplySlot{burst, i});
        }
        sim::wait_until([&] { return burst->answered == size; }, kBurstDeadline);
        for (std::size_t i = 0; i < size && problems_ < kMaxReportedProblems; ++i) {
            std::optional<std::string> problem =
                burst->replies[i] ? fuzz::judge(calls[i].shape, *burst->replies[i])
                                  : std::optional<std::string>("no reply within the deadline");
            if (problem) {
                ++problems_;
                ADD_FAILURE() << "call #" << first_index + i << ": " << calls[i].describe()
                              << "\n  " << *problem;
            }
        }
    }

    sim::Handset &handset_;
    fuzz::CallGenerator generator_;
    std::mt19937_64 random_;
    std::vector<kesa::ObjectOwner<GDBusConnection>> connections_;
    NullDevice null_device_;
    int problems_ = 0;
};

/* What the chip holds after a station name was written: eight bytes, blank-padded. */
std::string station_name_record(const std::string &name) {
    std::string record = name.substr(0, 8);
    record.resize(8, ' ');
    return record;
}

std::string state_file_text(sim::Handset &handset) {
    std::ifstream file(handset.folder() / "state" / "state");
    return std::string(std::istreambuf_iterator<char>(file), {});
}

/* The stored frequency: in GConf at once on the handset; in the state file within its write-out
 * window in the mainline profile. */
void expect_frequency_stored(sim::Handset &handset, guint32 frequency) {
    if (handset.options().profile == sim::Profile::handset) {
        EXPECT_EQ(handset.gconf().get_int(sim::GConfStore::kFrequencyKey),
                  static_cast<int>(frequency));
        return;
    }
    const std::string line = "frequency=" + std::to_string(frequency) + "\n";
    EXPECT_TRUE(sim::wait_until(
        [&] { return state_file_text(handset).find(line) != std::string::npos; }, 10s))
        << state_file_text(handset);
}

/* The handset chip holds the RDS texts as they were set. A modulator holds them in the RDS
 * character set, so the texts are compared there only when they are plain ASCII. */
void expect_rds_texts_on_the_chip(sim::Handset &handset, const std::string &station,
                                  const std::string &text) {
    if (handset.options().chip == sim::Chip::handset) {
        EXPECT_EQ(handset.chip().text("rds_ps_name"), station_name_record(station));
        EXPECT_EQ(handset.chip().text("rds_radio_text"), text);
        return;
    }
    const auto plain = [](const std::string &value) {
        return std::all_of(value.begin(), value.end(), [](char c) { return c >= ' ' && c < 0x7f; });
    };
    /* The modulator's fields are blank-padded, as ChipUnderTest reads them. */
    const auto unpadded = [](std::string value) {
        value.erase(value.find_last_not_of(' ') + 1);
        return value;
    };
    ChipUnderTest chip(handset);
    if (plain(station)) {
        EXPECT_EQ(chip.station_name(), unpadded(station));
    }
    if (plain(text)) {
        EXPECT_EQ(chip.radio_text(), unpadded(text));
    }
}

void expect_alive_and_consistent(sim::Handset &handset) {
    ASSERT_TRUE(handset.daemon_process()->running()) << handset.daemon_stderr();
    EXPECT_EQ(get_uint(handset, "version"), 1u);
    /* This handset has a transmitter, a region and no blocking condition, so the daemon is off
     * or on, never in one of the other states. */
    std::optional<std::string> state = get_string(handset, "state");
    EXPECT_TRUE(state == "enabled" || state == "disabled") << state.value_or("(no answer)");
    std::optional<guint32> frequency = get_uint(handset, "frequency");
    std::optional<guint32> low = get_uint(handset, "freq_min");
    std::optional<guint32> high = get_uint(handset, "freq_max");
    std::optional<guint32> step = get_uint(handset, "freq_step");
    ASSERT_TRUE(frequency && low && high && step);
    EXPECT_GE(*frequency, *low);
    EXPECT_LE(*frequency, *high);
    EXPECT_EQ((*frequency - *low) % *step, 0u) << *frequency << " is off the grid";
    expect_frequency_stored(handset, *frequency);
    std::optional<std::string> station = get_string(handset, "rds_ps");
    std::optional<std::string> text = get_string(handset, "rds_text");
    ASSERT_TRUE(station && text);
    expect_rds_texts_on_the_chip(handset, *station, *text);
    /* And the daemon still carries a change through to the chip. */
    ASSERT_EQ(set_string(handset, "rds_ps", "FUZZ OK"), "ok");
    EXPECT_EQ(ChipUnderTest(handset).station_name(), "FUZZ OK");
}

/* The handset of a profile, its daemon serving, tuned to the bottom of the band. */
std::unique_ptr<sim::Handset> serving_handset(sim::Profile profile) {
    sim::HandsetOptions options;
    options.profile = profile;
    if (profile == sim::Profile::handset) {
        options.gconf_ints[sim::GConfStore::kFrequencyKey] = 88100;
    }
    auto handset = std::make_unique<sim::Handset>(options);
    if (profile == sim::Profile::mainline) {
        std::filesystem::create_directories(handset->folder() / "state");
        std::ofstream(handset->folder() / "state" / "state")
            << "[transmitter]\nfrequency=88100\nenabled=false\n";
    }
    return handset;
}

class Fuzz : public ::testing::TestWithParam<sim::Profile> {};

TEST_P(Fuzz, EveryCallIsAnsweredAndTheDaemonStaysConsistent) {
    const Settings settings;
    std::printf("fuzz: %s profile, %" PRIu64 " calls, seed %" PRIu64 "\n", profile_name(GetParam()),
                settings.calls, settings.seed);
    SCOPED_TRACE("replay with KESA_FUZZ_SEED=" + std::to_string(settings.seed) +
                 " KESA_FUZZ_CALLS=" + std::to_string(settings.calls));
    std::unique_ptr<sim::Handset> handset = serving_handset(GetParam());
    ASSERT_SERVING(*handset);
    Fuzzer fuzzer(*handset, settings);
    fuzzer.run(settings.calls);
    expect_alive_and_consistent(*handset);
}

INSTANTIATE_TEST_SUITE_P(BuiltProfiles, Fuzz, ::testing::ValuesIn(built_profiles()),
                         [](const auto &row) { return std::string(profile_name(row.param)); });

} // namespace
