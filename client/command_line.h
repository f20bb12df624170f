// What the user asked kesactl to do: the command, its argument and the bus.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kesactl {

enum class Command { status, on, off, freq, ps, text, monitor, help };

struct Invocation {
    Command command = Command::status;
    // The argument of ps and text.
    std::string text;
    // The frequency of freq, in kHz.
    std::uint32_t frequency_khz = 0;
    // The bus address given with --address; nullopt: the system bus.
    std::optional<std::string> address;
    bool json = false;
};

// A command line that cannot be carried out, with the one line that says why.
struct UsageError {
    std::string message;
};

// Reads the arguments after the program name. Options ("--system", "--address ADDR",
// "--address=ADDR", "--json", "--help", "-h") may stand anywhere before a "--"; every other
// word is the command or its argument. Everything is checked here, before any bus is touched.
std::variant<Invocation, UsageError> parse_command_line(const std::vector<std::string> &words);

// The text of --help.
std::string usage_text();

} // namespace kesactl
