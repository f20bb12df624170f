/*
 * Runs a private pulseaudio with a null sink, reachable only through a Unix socket in a temporary
 * folder, and drives it with the pactl and pacat tools. client_environment() is shared by the
 * tools and the player so they reach this server, and start() derives the server's own environment
 * from it. A pacat player writing silence keeps a sink busy, and sink state is read back by
 * parsing `pactl list short sinks`. stop() and kill() end the player before the server, and
 * start() does nothing while a server runs.
 */
#include "base/pulse_server.h"

#include "base/run_tool.h"
#include "base/text_file.h"
#include "base/wait_until.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace sim {
namespace {

constexpr auto kStartDeadline = std::chrono::seconds(15);
constexpr auto kToolDeadline = std::chrono::seconds(10);

// Loads a null sink named kSinkName and a native-protocol socket at `socket` with anonymous
// access, so clients connect without authentication.
std::string server_config(const std::filesystem::path &socket) {
    return std::string("load-module module-null-sink sink_name=") + PulseServer::kSinkName +
           "\nload-module module-native-protocol-unix socket=" + socket.string() +
           " auth-anonymous=1\n";
}

// The state column of the sink's line in `pactl list short sinks` (tab-separated
// "INDEX NAME DRIVER FORMAT STATE"); empty when the sink is not listed.
std::string state_of_sink(const std::string &listing, const std::string &sink) {
    // Example: the line "1\tout\tmodule-null-sink.c\ts16le 2ch 44100Hz\tIDLE" for sink "out" has
    // five fields and yields "IDLE"; lines with fewer fields are skipped.
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream columns(line);
        for (std::string field; std::getline(columns, field, '\t');) {
            fields.push_back(field);
        }
        if (fields.size() >= 5 && fields[1] == sink) {
            return fields.back();
        }
    }
    return {};
}

} // namespace

PulseServer::PulseServer() {
    // permissions() with owner_all replaces the mode, leaving both runtime folders at 0700.
    std::filesystem::create_directories(folder_.path() / "runtime" / "pulse");
    std::filesystem::permissions(folder_.path() / "runtime", std::filesystem::perms::owner_all);
    std::filesystem::permissions(folder_.path() / "runtime" / "pulse",
                                 std::filesystem::perms::owner_all);
    // Written once, with the socket path fixed by the folder, so every start() and restart() uses
    // the same socket.
    write_text_file(folder_.path() / "server.pa", server_config(socket_path()));
}

PulseServer::~PulseServer() {
    stop();
}

std::filesystem::path PulseServer::socket_path() const {
    return runtime_dir() / "pulse" / "native";
}

std::filesystem::path PulseServer::runtime_dir() const {
    return folder_.path() / "runtime";
}

std::string PulseServer::server_address() const {
    return "unix:" + socket_path().string();
}

Environment PulseServer::client_environment() const {
    Environment environment = server_environment();
    environment["PULSE_SERVER"] = server_address();
    environment["HOME"] = folder_.path().string();
    environment["XDG_RUNTIME_DIR"] = (folder_.path() / "runtime").string();
    return environment;
}

bool PulseServer::accepts_connections() const {
    // Readiness means a connect succeeds, not merely that the socket file exists.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socket_path().string();
    // strncpy stops one byte short and the address is zero-initialised, so the path always ends
    // with a terminator, cut short if too long.
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    const bool connected =
        connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    close(fd);
    return connected;
}

void PulseServer::start() {
    if (running()) {
        return;
    }
    // The server gets the clients' HOME and XDG_RUNTIME_DIR but no PULSE_SERVER or DISPLAY, and a
    // session bus only when an address was set.
    Environment environment = client_environment();
    environment.erase("PULSE_SERVER");
    environment.erase("DISPLAY");
    if (!session_bus_address_.empty()) {
        environment["DBUS_SESSION_BUS_ADDRESS"] = session_bus_address_;
    }
    // -n skips the default script so only server.pa is loaded; --exit-idle-time=-1 keeps the
    // server up while no client is connected.
    server_ = std::make_unique<Process>(ProcessSpec{
        .argv = {"pulseaudio", "-n", "-F", (folder_.path() / "server.pa").string(),
                 "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
                 "--log-target=stderr"},
        .environment = environment,
        .log_dir = folder_.path(),
        .log_name = "pulseaudio",
        .working_dir = folder_.path(),
    });
    const bool up =
        wait_until([this] { return !server_->running() || accepts_connections(); }, kStartDeadline);
    // up is also true when the server ended, so both are checked; the log is read before reset()
    // because the Process holding its path is destroyed there.
    if (!up || !server_->running()) {
        const std::string reason = up ? "ended" : "did not accept connections in time";
        const std::string log = server_->stderr_text();
        server_.reset();
        throw std::runtime_error("pulseaudio " + reason + "; its standard error:\n" + log);
    }
}

void PulseServer::stop() {
    // The player is a client of the server, so it is ended first.
    stop_playing();
    server_.reset();
}

// SIGKILL gives the server no chance to clean up; after the wait, reset() finds it ended and only
// reaps it.
void PulseServer::kill() {
    stop_playing();
    if (server_) {
        server_->send_signal(SIGKILL);
        server_->wait_for_exit(std::chrono::seconds(5));
        server_.reset();
    }
}

void PulseServer::restart() {
    stop();
    start();
}

bool PulseServer::running() {
    return server_ && server_->running();
}

void PulseServer::start_playing(const std::string &sink) {
    // A running player is kept even when `sink` differs from the one it plays into.
    if (player_ && player_->running()) {
        return;
    }
    // pacat plays /dev/zero, an endless stream of silence, so the sink stays in use until the
    // player ends.
    player_ = std::make_unique<Process>(ProcessSpec{
        .argv = {"pacat", "--playback", "--device=" + sink, "--client-name=kesa-sim-player",
                 "/dev/zero"},
        .environment = client_environment(),
        .log_dir = folder_.path(),
        .log_name = "pacat",
        .working_dir = {},
    });
}

void PulseServer::stop_playing() {
    player_.reset();
}

void PulseServer::set_playing(bool playing) {
    if (!playing) {
        stop_playing();
        return;
    }
    start_playing();
    // A started pacat does not yet make the sink busy, so this waits up to 10 seconds for RUNNING
    // and throws otherwise.
    if (!wait_for_sink_state("RUNNING", std::chrono::seconds(10))) {
        throw std::runtime_error(std::string("sim: the sink ") + kSinkName +
                                 " does not run while played into");
    }
}

std::string PulseServer::pactl(const std::vector<std::string> &arguments) {
    std::vector<std::string> argv = {"pactl"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const ToolOutput output = run_tool({.argv = argv,
                                        .environment = client_environment(),
                                        .log_dir = folder_.path(),
                                        .log_name = "pactl",
                                        .working_dir = {}},
                                       kToolDeadline);
    // The message names only the first argument, the pactl command.
    if (output.status != 0) {
        throw std::runtime_error("pactl " + arguments.front() + " failed with status " +
                                 std::to_string(output.status) + ": " + output.err);
    }
    return output.out;
}

void PulseServer::add_sink(const std::string &name) {
    pactl({"load-module", "module-null-sink", "sink_name=" + name});
}

void PulseServer::set_default_sink(const std::string &name) {
    pactl({"set-default-sink", name});
}

std::string PulseServer::sink_state(const std::string &sink) {
    const std::string listing = pactl({"list", "short", "sinks"});
    const std::string state = state_of_sink(listing, sink);
    // An empty state means the sink is not listed at all; the whole listing goes into the message.
    if (state.empty()) {
        throw std::runtime_error("the server lists no sink " + sink + ":\n" + listing);
    }
    return state;
}

bool PulseServer::wait_for_sink_state(const std::string &state, std::chrono::milliseconds deadline,
                                      const std::string &sink) {
    return wait_until([&] { return sink_state(sink) == state; }, deadline);
}

} // namespace sim
