// kesad --help and --version: printed on standard output, status 0, and nothing else done: the
// configuration file is not read (a directory in its place would end a start) and no bus is
// reached.
#include <gtest/gtest.h>

#include <chrono>

#include "base/run_tool.h"
#include "base/temp_dir.h"

namespace {

using namespace std::chrono_literals;

struct RequestRow {
    const char *name;
    const char *argument;
    const char *printed_start;
};

void PrintTo(const RequestRow &row, std::ostream *out) {
    *out << row.name;
}

class InformationRequest : public ::testing::TestWithParam<RequestRow> {};

TEST_P(InformationRequest, IsAnsweredOnStandardOutputAndEndsWithStatusZero) {
    sim::TempDir folder;
    const sim::ToolOutput output =
        sim::run_tool({.argv = {KESAD_PATH, GetParam().argument},
                       .environment = {{"KESAD_CONFIG", folder.path().string()},
                                       {"DBUS_SYSTEM_BUS_ADDRESS",
                                        "unix:path=" + folder.path().string() + "/none"}},
                       .log_dir = folder.path(),
                       .log_name = {},
                       .working_dir = {}},
                      10s);
    EXPECT_EQ(output.status, 0);
    EXPECT_EQ(output.out.rfind(GetParam().printed_start, 0), 0u) << output.out;
    EXPECT_EQ(output.out.back(), '\n');
    EXPECT_EQ(output.err, "");
}

const RequestRow kRequests[] = {
    {"help", "--help", "Usage: kesad [-d]\n"},
    {"version", "--version", "kesad " KESA_VERSION "\n"},
};

INSTANTIATE_TEST_SUITE_P(CommandLine, InformationRequest, ::testing::ValuesIn(kRequests),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace
