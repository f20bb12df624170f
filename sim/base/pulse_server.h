// The audio server of the simulated handset: PulseAudio in user mode with a null sink.
#pragma once

#include "base/environment.h"
#include "base/process.h"
#include "base/temp_dir.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sim {

// Runs `pulseaudio -n -F FILE --daemonize=no --exit-idle-time=-1 --disable-shm=yes` in a folder
// of its own (HOME and XDG_RUNTIME_DIR there) with a configuration that loads only a null sink
// named "sink.hw0" and the native protocol on a unix socket with anonymous access. Clients
// reach it with PULSE_SERVER=server_address(). Failures throw std::runtime_error carrying the
// server's or tool's standard error.
class PulseServer {
  public:
    static constexpr const char *kSinkName = "sink.hw0";

    // Prepares the folder; the server is not started yet.
    PulseServer();
    // Stops playback and the server, removes the folder.
    ~PulseServer();
    PulseServer(const PulseServer &) = delete;
    PulseServer &operator=(const PulseServer &) = delete;

    // The session bus on which a started server announces itself; clients that wait for a
    // server to appear (no PULSE_SERVER, the no-fail flag) learn of it there.
    void set_session_bus(std::string address) { session_bus_address_ = std::move(address); }

    // Starts the server and waits (bounded) until its socket accepts connections.
    void start();
    // Ends the server (and the player, if any).
    void stop();
    // Ends the server with SIGKILL, as a crash would: its socket is left behind.
    void kill();
    void restart();
    bool running();

    // The runtime folder whose "pulse/native" is the server's socket: a client with this
    // XDG_RUNTIME_DIR and no PULSE_SERVER finds the server, or waits for it to appear.
    std::filesystem::path runtime_dir() const;
    // "unix:PATH" of the server's socket, for PULSE_SERVER.
    std::string server_address() const;
    const std::filesystem::path &folder() const { return folder_.path(); }
    // The environment a client of this server needs: PULSE_SERVER, and HOME and
    // XDG_RUNTIME_DIR in the server's folder, on top of server_environment().
    Environment client_environment() const;

    // Plays silence from /dev/zero into the sink (or another one) with pacat, which makes the
    // sink run; stop_playing() ends the player.
    void start_playing(const std::string &sink = kSinkName);
    void stop_playing();
    // Playback into "sink.hw0" as a test's hands change it: started and waited for (bounded)
    // until the sink runs, throwing std::runtime_error when it does not; or stopped.
    void set_playing(bool playing);

    // Adds another null sink: an event about a sink other than "sink.hw0".
    void add_sink(const std::string &name);
    // Makes the named sink the server's default (an event about the server).
    void set_default_sink(const std::string &name);

    // A sink's state as the server reports it: "RUNNING", "IDLE" or "SUSPENDED".
    std::string sink_state(const std::string &sink = kSinkName);
    // Polls sink_state() until it equals `state` or `deadline` passes.
    bool wait_for_sink_state(const std::string &state, std::chrono::milliseconds deadline,
                             const std::string &sink = kSinkName);

    // The server's process while started (its standard error, pid); null otherwise.
    Process *process() { return server_.get(); }

  private:
    std::filesystem::path socket_path() const;
    // Runs pactl against this server; its standard output. Throws when it fails.
    std::string pactl(const std::vector<std::string> &arguments);
    bool accepts_connections() const;

    TempDir folder_;
    std::string session_bus_address_;
    std::unique_ptr<Process> server_;
    std::unique_ptr<Process> player_;
};

} // namespace sim
