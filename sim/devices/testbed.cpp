#include "testbed.h"

#include <umockdev.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace sim {

namespace {

constexpr const char *kPreloadName = "libumockdev-preload";
// Set before the re-execution so that a wrapper which fails to preload cannot loop.
constexpr const char *kReexecMarker = "KESA_SIM_UMOCKDEV_REEXEC";

std::string own_executable() {
    std::vector<char> buffer(PATH_MAX + 1);
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length < 0) {
        std::perror("sim: cannot resolve /proc/self/exe");
        return {};
    }
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

} // namespace

Testbed::Testbed() : testbed_(umockdev_testbed_new()) {
    if (testbed_ == nullptr)
        throw std::runtime_error("sim: umockdev_testbed_new failed");
    gchar *root = umockdev_testbed_get_root_dir(testbed_);
    root_ = root;
    g_free(root);
    disable_default_ioctl_socket();
}

Testbed::~Testbed() {
    // Releasing the testbed unsets UMOCKDEV_DIR and removes the folder.
    g_object_unref(testbed_);
}

// umockdev 0.17.16 leaks one of its 50 descriptor slots for every failed open of a /dev path
// while the default ioctl socket exists, and aborts when they are used up. Without the socket,
// device nodes that have no handler of ours simply get no ioctl emulation.
void Testbed::disable_default_ioctl_socket() {
    std::string socket = root_ + "/ioctl/_default";
    if (unlink(socket.c_str()) != 0 && errno != ENOENT) {
        std::string message = "sim: cannot remove " + socket + ": " + std::strerror(errno);
        g_object_unref(testbed_);
        throw std::runtime_error(message);
    }
}

std::string Testbed::real_path(std::string_view emulated) const {
    return root_ + std::string(emulated);
}

void Testbed::add_from_string(const std::string &description) {
    GError *error = nullptr;
    if (!umockdev_testbed_add_from_string(testbed_, description.c_str(), &error)) {
        std::string message = std::string("sim: cannot add device: ") +
                              (error != nullptr ? error->message : "unknown error");
        g_clear_error(&error);
        throw std::runtime_error(message);
    }
}

bool Testbed::preload_active() {
    const char *preload = std::getenv("LD_PRELOAD");
    return preload != nullptr && std::strstr(preload, kPreloadName) != nullptr;
}

void Testbed::reexec_under_umockdev(int argc, char **argv) {
    if (preload_active())
        return;
    if (std::getenv(kReexecMarker) != nullptr) {
        std::fprintf(stderr, "sim: umockdev-wrapper did not preload %s\n", kPreloadName);
        std::exit(1);
    }
    std::string program = own_executable();
    if (program.empty())
        std::exit(1);
    setenv(kReexecMarker, "1", 1);

    std::vector<char *> arguments;
    arguments.push_back(const_cast<char *>("umockdev-wrapper"));
    arguments.push_back(program.data());
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    execvp("umockdev-wrapper", arguments.data());
    std::perror("sim: cannot run umockdev-wrapper");
    std::exit(1);
}

} // namespace sim
