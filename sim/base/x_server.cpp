#include "base/x_server.h"

#include "base/environment.h"
#include "base/wait_until.h"

#include <stdexcept>

namespace sim {

XServer::XServer(std::chrono::milliseconds deadline) {
    /* -displayfd: the server picks a free display number and writes it, followed by a newline,
     * to standard output once it accepts connections. */
    server_ = std::make_unique<Process>(
        ProcessSpec{{"Xvfb", "-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"},
                    server_environment(),
                    folder_.path(),
                    "xvfb",
                    {}});
    const bool announced = wait_until(
        [this] {
            const std::string text = server_->stdout_text();
            return text.find('\n') != std::string::npos || !server_->running();
        },
        deadline);
    const std::string text = server_->stdout_text();
    const auto end = text.find('\n');
    if (!announced || end == std::string::npos || !server_->running()) {
        throw std::runtime_error("Xvfb did not come up: " + server_->stderr_text());
    }
    display_ = ":" + text.substr(0, end);
}

XServer::~XServer() {
    server_->terminate();
}

} // namespace sim
