// kesactl: reads and sets the FM transmitter through the service's bus interface.
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "command_line.h"
#include "commands.h"

int main(int argc, char **argv) {
    using namespace kesactl;
    // Skips argv[0], the program's own name, so the parser sees only the arguments.
    const std::vector<std::string> words(argv + 1, argv + argc);
    std::variant<Invocation, UsageError> parsed = parse_command_line(words);
    // A usage error goes to standard error with the usage exit status; help prints the usage text
    // to standard output and succeeds without running a command.
    if (const UsageError *error = std::get_if<UsageError>(&parsed)) {
        std::cerr << "kesactl: " << error->message << std::endl;
        return to_int(ExitStatus::usage);
    }
    const Invocation &invocation = std::get<Invocation>(parsed);
    if (invocation.command == Command::help) {
        std::cout << usage_text();
        return to_int(ExitStatus::success);
    }
    return to_int(run_command(invocation));
}
