/*
 * Turns kesactl's argument words into an Invocation or a one-line UsageError in two passes.
 * split_words separates options from plain words, treats "--" as the end of options and checks the
 * address options against each other. to_invocation then looks up the first plain word in
 * kCommands, counts its arguments and parses a frequency with kesaclient::parse_frequency. Nothing
 * here touches the bus.
 */
#include "command_line.h"

#include <string_view>

#include "frequency_text.h"

namespace kesactl {

namespace {

constexpr const char *kFrequencyForms = "give MHz with a decimal point (107.9) or kHz (107900)";

struct CommandWord {
    std::string_view word;
    Command command;
    bool takes_argument;
    const char *argument_name;
};

// Each command word, whether it takes exactly one argument, and the phrase naming that argument in
// the "needs ..." message. The phrase is null for commands without an argument and is read only
// when takes_argument is true.
constexpr CommandWord kCommands[] = {
    {"status", Command::status, false, nullptr},
    {"on", Command::on, false, nullptr},
    {"off", Command::off, false, nullptr},
    {"freq", Command::freq, true, "a frequency"},
    {"ps", Command::ps, true, "an RDS station name"},
    {"text", Command::text, true, "an RDS text"},
    {"monitor", Command::monitor, false, nullptr},
    {"help", Command::help, false, nullptr},
};

const CommandWord *find_command(std::string_view word) {
    for (const CommandWord &candidate : kCommands) {
        if (candidate.word == word) {
            return &candidate;
        }
    }
    return nullptr;
}

// Any word starting with "--" counts as an option, including unknown ones, which take_option
// rejects; so does "-h". Other single-dash words, such as "-5", are plain words.
bool is_option(std::string_view word) {
    return word.starts_with("--") || word == "-h";
}

// Options and the plain words between them, as found on the command line.
struct SplitWords {
    std::vector<std::string> plain;
    std::optional<std::string> address;
    bool system = false;
    bool json = false;
    bool help = false;
};

std::optional<UsageError> take_option(const std::vector<std::string> &words, std::size_t &index,
                                      SplitWords &split) {
    const std::string &word = words[index];
    if (word == "--help" || word == "-h") {
        split.help = true;
    } else if (word == "--json") {
        split.json = true;
    } else if (word == "--system") {
        split.system = true;
    } else if (word == "--address") {
        // The address is the next word whatever it looks like, even "--json". index moves past it
        // so the loop in split_words does not read it again.
        if (index + 1 >= words.size()) {
            return UsageError{"--address needs a bus address"};
        }
        split.address = words[++index];
    } else if (word.starts_with("--address=")) {
        split.address = word.substr(std::string_view("--address=").size());
    } else {
        return UsageError{"unknown option " + word + " (see kesactl --help)"};
    }
    return std::nullopt;
}

std::variant<SplitWords, UsageError> split_words(const std::vector<std::string> &words) {
    SplitWords split;
    bool options_ended = false;
    for (std::size_t index = 0; index < words.size(); ++index) {
        const std::string &word = words[index];
        // Only the first "--" ends options. A later "--", like every word after the first one, is
        // kept as a plain word.
        if (!options_ended && word == "--") {
            options_ended = true;
        } else if (!options_ended && is_option(word)) {
            if (std::optional<UsageError> error = take_option(words, index, split)) {
                return *error;
            }
        } else {
            split.plain.push_back(word);
        }
    }
    // Catches "--address=" with nothing after the sign, and an empty word after "--address".
    if (split.address && split.address->empty()) {
        return UsageError{"--address needs a bus address"};
    }
    // --system only sets a flag for this check. The Invocation has no field for it, because a
    // missing address already means the system bus.
    if (split.address && split.system) {
        return UsageError{"choose either --system or --address"};
    }
    return split;
}

std::optional<UsageError> take_argument(const CommandWord &command, const std::string &argument,
                                        Invocation &invocation) {
    // Every argument-taking command other than freq keeps its argument as text, unchanged and
    // unchecked here.
    if (command.command != Command::freq) {
        invocation.text = argument;
        return std::nullopt;
    }
    std::optional<std::uint32_t> khz = kesaclient::parse_frequency(argument);
    if (!khz) {
        return UsageError{"\"" + argument + "\" is not a frequency: " + kFrequencyForms};
    }
    invocation.frequency_khz = *khz;
    return std::nullopt;
}

std::variant<Invocation, UsageError> to_invocation(const SplitWords &split) {
    Invocation invocation;
    invocation.address = split.address;
    invocation.json = split.json;
    // --help wins over everything else on the line, so "kesactl bogus --help" prints the help
    // rather than an unknown-command error.
    if (split.help) {
        invocation.command = Command::help;
        return invocation;
    }
    // No command word at all keeps Invocation's default command, status.
    if (split.plain.empty()) {
        return invocation;
    }
    const CommandWord *command = find_command(split.plain.front());
    if (command == nullptr) {
        return UsageError{"unknown command \"" + split.plain.front() + "\" (see kesactl --help)"};
    }
    invocation.command = command->command;
    const std::size_t arguments = split.plain.size() - 1;
    if (command->takes_argument && arguments == 0) {
        return UsageError{std::string(command->word) + " needs " + command->argument_name +
                          (command->command == Command::freq ? std::string(": ") + kFrequencyForms
                                                             : std::string())};
    }
    // Example: "on now" gives 1 argument against 0 allowed, so the message names plain[1], "now".
    // "freq 107.9 x" gives 2 against 1 and names plain[2], "x", the first word too many.
    const std::size_t allowed = command->takes_argument ? 1 : 0;
    if (arguments > allowed) {
        return UsageError{std::string(command->word) + " takes " +
                          (allowed == 0 ? "no argument" : "one argument") + ", not \"" +
                          split.plain[allowed + 1] + "\""};
    }
    if (command->takes_argument) {
        if (std::optional<UsageError> error = take_argument(*command, split.plain[1], invocation)) {
            return *error;
        }
    }
    // Checked last, once the command is known, so a bare "kesactl --json" (status by default) is
    // accepted.
    if (invocation.json && invocation.command != Command::status) {
        return UsageError{"--json goes with status only"};
    }
    return invocation;
}

} // namespace

std::variant<Invocation, UsageError> parse_command_line(const std::vector<std::string> &words) {
    std::variant<SplitWords, UsageError> split = split_words(words);
    if (const UsageError *error = std::get_if<UsageError>(&split)) {
        return *error;
    }
    return to_invocation(std::get<SplitWords>(split));
}

std::string usage_text() {
    return "Usage: kesactl [--system | --address ADDRESS] [COMMAND [ARGUMENT]]\n"
           "\n"
           "Reads and sets the FM transmitter through its service com.kavri.KESa.\n"
           "\n"
           "Commands:\n"
           "  status [--json]   every property in one block (the default command)\n"
           "  on                switch the transmitter on\n"
           "  off               switch the transmitter off\n"
           "  freq FREQUENCY    tune: MHz with a decimal point (107.9) or kHz (107900)\n"
           "  ps NAME           set the RDS station name\n"
           "  text TEXT         set the RDS radio text\n"
           "  monitor           print each signal of the service until interrupted\n"
           "  help              this text\n"
           "\n"
           "Options:\n"
           "  --system          talk on the system bus (the default)\n"
           "  --address ADDR    talk on the bus at this D-Bus address\n"
           "  --json            print the status as one JSON object\n"
           "  -h, --help        this text\n"
           "  --                end of options (for an argument that starts with --)\n"
           "\n"
           "Exit status: 0 done, 1 the service refused or failed, 2 wrong command line,\n"
           "3 the bus or the service could not be reached.\n";
}

} // namespace kesactl
