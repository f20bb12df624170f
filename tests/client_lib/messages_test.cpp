// What clients tell a person: the reason the transmitter cannot start, the Error signal's
// meaning, and where the service stands.
#include <gtest/gtest.h>

#include "messages.h"

namespace {

using kesaclient::Presence;

// startable_reason gives an empty string when the property is "true" and also when it is empty,
// which is how a status that was never read looks. Any other text comes back unchanged as the
// reason.
TEST(StartableReason, EmptyWhenStartableElseTheServicesOwnText) {
    kesaclient::DeviceStatus status;
    status.startable = "true";
    EXPECT_EQ(kesaclient::startable_reason(status), "");
    status.startable = "Headphones are connected";
    EXPECT_EQ(kesaclient::startable_reason(status), "Headphones are connected");
    status.startable = "";
    EXPECT_EQ(kesaclient::startable_reason(status), "") << "an unread status";
}

struct MeaningRow {
    const char *id;
    const char *meaning;
};

class ErrorMeaning : public ::testing::TestWithParam<MeaningRow> {};

TEST_P(ErrorMeaning, NamesWhatTheIdentifierStandsFor) {
    EXPECT_EQ(kesaclient::error_meaning(GetParam().id), GetParam().meaning);
}

// Each row pairs an Error signal identifier with the meaning a client shows for it. The
// other-error identifier and an empty identifier both expect an empty meaning, so an unexplained
// error adds no text.
const MeaningRow kMeaningRows[] = {
    {"kesa_ni_cable_error", "headphones connected"},
    {"kesa_ni_usb_error", "USB cable connected"},
    {"kesa_ni_transmitter_error", "FM transmitter gone"},
    {"kesa_ni_other_error", ""},
    {"", ""},
};

// Test names must be non-empty, so the row with an empty id is named "empty". The other ids
// already consist only of letters and underscores.
INSTANTIATE_TEST_SUITE_P(Messages, ErrorMeaning, ::testing::ValuesIn(kMeaningRows),
                         [](const auto &info) {
                             const std::string id = info.param.id;
                             return id.empty() ? std::string("empty") : id;
                         });

struct PresenceRow {
    const char *name;
    Presence presence;
    const char *detail;
    const char *text;
};

class PresenceText : public ::testing::TestWithParam<PresenceRow> {};

TEST_P(PresenceText, IsOneSentenceForAPerson) {
    const PresenceRow &row = GetParam();
    EXPECT_EQ(kesaclient::presence_text(row.presence, row.detail), row.text);
}

// Only running yields no sentence. The unreachable row shows the detail appended after a colon and
// a blank, while every other row passes an empty detail. The connecting text ends in a single
// ellipsis character (U+2026), not three dots.
const PresenceRow kPresenceRows[] = {
    {"running", Presence::running, "", ""},
    {"connecting", Presence::connecting, "", "Connecting to the FM transmitter service\u2026"},
    {"stopped", Presence::stopped, "",
     "The FM transmitter service is not running; it starts when you use it."},
    {"not_installed", Presence::not_installed, "", "The FM transmitter service is not installed."},
    {"unreachable", Presence::unreachable, "Could not connect: No such file or directory",
     "Cannot reach the FM transmitter service: Could not connect: No such file or directory"},
};

INSTANTIATE_TEST_SUITE_P(Messages, PresenceText, ::testing::ValuesIn(kPresenceRows),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
