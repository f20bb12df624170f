/*
 * Carries out one parsed kesactl command. run_command connects to the chosen bus. dispatch maps
 * the command to a property write, the monitor or a status read. Failures go through report to
 * standard error and become the exit status given by exit_status_of. After a successful write, the
 * confirmation line is built from the value asked for, not read back from the service.
 */
#include "commands.h"

#include <unistd.h>

#include <iostream>
#include <variant>

#include "device_client.h"
#include "device_status.h"
#include "frequency_text.h"
#include "kesa_names.h"
#include "monitor.h"
#include "status_text.h"

namespace kesactl {

namespace {

using kesaclient::DeviceClient;
using kesaclient::Failure;
using kesaclient::FailureKind;
using kesaclient::Interaction;

ExitStatus report(const Failure &failure, const DeviceClient &client) {
    // Only an unreachable service gets the service name and bus description before the reason. A
    // refusal prints the service's own text alone.
    if (failure.kind == FailureKind::unreachable) {
        std::cerr << "kesactl: cannot reach " KESA_SERVICE_NAME " on " << client.bus_description()
                  << ": " << failure.text << std::endl;
    } else {
        std::cerr << "kesactl: " << failure.text << std::endl;
    }
    return exit_status_of(failure.kind);
}

ExitStatus show_status(DeviceClient &client, bool json) {
    std::variant<DeviceStatus, Failure> read = kesaclient::read_status(client);
    if (const Failure *failure = std::get_if<Failure>(&read)) {
        return report(*failure, client);
    }
    const DeviceStatus &status = std::get<DeviceStatus>(read);
    std::cout << (json ? status_json(status) : status_text(status)) << std::flush;
    return ExitStatus::success;
}

// Sets one property; on success prints `done` (what now holds). Someone at a terminal may be
// asked to authenticate; a script is refused at once where that would be needed.
ExitStatus set_property(DeviceClient &client, const char *property, GVariant *value,
                        const std::string &done) {
    // Authentication is offered only when standard input is a terminal, so piped or scripted runs
    // never wait for a password.
    const Interaction interaction =
        isatty(STDIN_FILENO) ? Interaction::allowed : Interaction::forbidden;
    kesaclient::Reply reply = client.set(property, value, interaction);
    if (!reply.ok()) {
        return report(*reply.failure, client);
    }
    std::cout << done << std::endl;
    return ExitStatus::success;
}

ExitStatus dispatch(DeviceClient &client, const Invocation &invocation) {
    switch (invocation.command) {
    case Command::on:
        return set_property(client, "state", g_variant_new_string("enabled"), "state: enabled");
    case Command::off:
        return set_property(client, "state", g_variant_new_string("disabled"), "state: disabled");
    case Command::freq:
        return set_property(client, "frequency", g_variant_new_uint32(invocation.frequency_khz),
                            "frequency: " + kesaclient::format_mhz(invocation.frequency_khz) +
                                " MHz");
    case Command::ps:
        return set_property(client, "rds_ps", g_variant_new_string(invocation.text.c_str()),
                            "RDS name: " + quoted(invocation.text));
    case Command::text:
        return set_property(client, "rds_text", g_variant_new_string(invocation.text.c_str()),
                            "RDS text: " + quoted(invocation.text));
    case Command::monitor:
        // The monitor is given the address and bus description rather than this client's
        // connection.
        return run_monitor(invocation.address, client.bus_description());
    // Status, and help when it arrives here, both leave the switch and reach the status read
    // below.
    case Command::status:
    case Command::help:
        break;
    }
    return show_status(client, invocation.json);
}

} // namespace

ExitStatus run_command(const Invocation &invocation) {
    std::variant<DeviceClient, Failure> connected = DeviceClient::connect(invocation.address);
    if (const Failure *failure = std::get_if<Failure>(&connected)) {
        // The connect failure's text already names the bus, so it is printed without report's
        // prefix.
        std::cerr << "kesactl: " << failure->text << std::endl;
        return exit_status_of(failure->kind);
    }
    return dispatch(std::get<DeviceClient>(connected), invocation);
}

} // namespace kesactl
