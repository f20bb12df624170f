// Shorthands shared by the end-to-end tests.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "base/wait_until.h"
#include "devices/radio_record.h"
#include "handset.h"
#include "values.h"

namespace e2e {

using namespace std::chrono_literals;

// Starts the daemon in the handset and fails the test when it does not come up.
#define ASSERT_SERVING(handset)                                                                    \
    ASSERT_TRUE((handset).start_and_wait_until_serving()) << (handset).daemon_stderr()

// The error text of a failed call, or "ok".
inline std::string outcome(const sim::CallReply &reply) {
    return reply.ok() ? "ok" : reply.error;
}

inline std::string set_uint(sim::Handset &handset, const char *property, guint32 value) {
    return outcome(handset.client().set(property, g_variant_new_uint32(value)));
}

inline std::string set_string(sim::Handset &handset, const char *property,
                              const std::string &value) {
    return outcome(handset.client().set(property, g_variant_new_string(value.c_str())));
}

inline std::optional<std::string> get_string(sim::Handset &handset, const char *property) {
    return sim::string_value(handset.client().get(property));
}

inline std::optional<guint32> get_uint(sim::Handset &handset, const char *property) {
    return sim::uint_value(handset.client().get(property));
}

inline sim::BusEvent signal(std::string member, std::vector<std::string> args = {}) {
    return {sim::BusEvent::Kind::Signal, std::move(member), std::move(args)};
}

inline sim::BusEvent reply_ok(std::string property) {
    return {sim::BusEvent::Kind::ReplyOk, std::move(property), {}};
}

inline sim::BusEvent reply_error(std::string property, std::string text) {
    return {sim::BusEvent::Kind::ReplyError, std::move(property), {std::move(text)}};
}

inline sim::BusEvent info(const char *on) {
    return signal("info", {"connected", on, "kesa"});
}

// Names each test of a parameterised table after its row's `name` (letters, digits and '_').
inline constexpr auto kRowName = [](const auto &row) { return std::string(row.param.name); };

// Events as readable lines, so that a mismatch shows the whole sequence.
inline std::vector<std::string> described(const std::vector<sim::BusEvent> &events) {
    std::vector<std::string> lines;
    for (const sim::BusEvent &event : events) {
        lines.push_back(event.describe());
    }
    return lines;
}

// Replaces the configuration file the handset's daemon is given (KESAD_CONFIG) with text; its
// path.
inline std::string write_configuration(sim::Handset &handset, const std::string &text) {
    std::string path = (handset.folder() / "kesad.conf").string();
    std::ofstream(path, std::ios::trunc) << text;
    return path;
}

} // namespace e2e
