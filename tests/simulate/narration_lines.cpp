/*
 * Cuts the simulator's captured output lines into the pieces the tests compare, and checks that
 * the ended program left no adopted process, no temporary entry and no open output.
 */
#include "narration_lines.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "leftovers.h"

namespace simulate_test {

using namespace std::chrono_literals;

std::vector<std::string> narration(const std::vector<std::string> &lines) {
    // When kReady was never printed the result is empty; otherwise the ready line itself is left
    // out.
    auto ready = std::find(lines.begin(), lines.end(), kReady);
    return ready == lines.end() ? std::vector<std::string>{}
                                : std::vector<std::string>(ready + 1, lines.end());
}

std::vector<std::string> section(const std::vector<std::string> &lines, const std::string &from,
                                 const std::string &to) {
    // A missing `from` gives an empty result; a missing `to` runs the section to the last line.
    auto begin = std::find(lines.begin(), lines.end(), from);
    auto end = std::find(begin, lines.end(), to);
    return std::vector<std::string>(begin, end);
}

std::string printed_after(const std::vector<std::string> &lines, const std::string &heading,
                          const std::string &prefix) {
    // A missing heading leaves `found` at the end, so the result is empty; the search below starts
    // at the heading line itself.
    auto found = std::find(lines.begin(), lines.end(), heading);
    found = std::find_if(found, lines.end(),
                         [&](const std::string &line) { return line.starts_with(prefix); });
    return found == lines.end() ? std::string() : found->substr(prefix.size());
}

void expect_nothing_left(SimulatorProgram &program) {
    // Adopted processes are ended first, since one still alive would keep the output pipes open
    // and the wait for their end would time out.
    EXPECT_EQ(end_adopted_processes(5s), std::vector<std::string>{});
    EXPECT_EQ(entries_left(program.temp_folder()), std::vector<std::string>{});
    EXPECT_TRUE(program.wait_for_output_end(10s));
}

} // namespace simulate_test
