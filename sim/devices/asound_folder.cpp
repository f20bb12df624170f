#include "asound_folder.h"

#include <fstream>
#include <stdexcept>
#include <vector>

namespace sim {

namespace {

namespace fs = std::filesystem;

void write_file(const fs::path &path, const std::string &text) {
    std::ofstream file(path, std::ios::trunc);
    file << text;
    file.close();
    if (!file) {
        throw std::runtime_error("sim: cannot write " + path.string());
    }
}

/* Written beside the file and renamed over it, as a read of the kernel's file is whole. */
void replace_file(const fs::path &path, const std::string &text) {
    // Same name plus ".new" in the same folder, so the rename stays within one filesystem.
    fs::path fresh = path;
    fresh += ".new";
    write_file(fresh, text);
    std::error_code error;
    fs::rename(fresh, path, error);
    if (error) {
        throw std::runtime_error("sim: cannot replace " + path.string() + ": " + error.message());
    }
}

/* The lines of an open substream's status after its state, as the kernel writes them. */
std::string open_status(std::string_view state) {
    return "state: " + std::string(state) +
           "\n"
           "owner_pid   : 4242\n"
           "trigger_time: 1234.567890123\n"
           "tstamp      : 1234.987654321\n"
           "delay       : 2048\n"
           "avail       : 2048\n"
           "avail_max   : 2048\n"
           "-----\n"
           "hw_ptr      : 19200\n"
           "appl_ptr    : 21248\n";
}

std::string substream_info(std::string_view device, unsigned substream) {
    // The device name is read as "pcm", a number and a final letter, 'p' for playback and anything
    // else for capture. Example: "pcm3p" gives device 3, stream PLAYBACK.
    const std::string number(device.substr(3, device.size() - 4));
    const bool playback = device.back() == 'p';
    return "card: 0\ndevice: " + number + "\nsubdevice: " + std::to_string(substream) +
           "\nstream: " + (playback ? "PLAYBACK" : "CAPTURE") +
           "\nid: Handset PCM\nname: Handset PCM\nsubname: subdevice #" +
           std::to_string(substream) + "\nclass: 0\nsubclass: 0\nsubdevices_count: 1\n";
}

} // namespace

AsoundFolder::AsoundFolder(fs::path path) : path_(std::move(path)) {
    fs::create_directories(card());
    write_file(path_ / "cards", " 0 [" + std::string(kCardId) +
                                    "        ]: kesa-sim - Handset\n"
                                    "                      Simulated handset\n");
    write_file(card() / "id", std::string(kCardId) + "\n");
    // A relative target, so the link resolves inside the folder wherever the folder sits.
    fs::create_directory_symlink("card0", path_ / std::string(kCardId));
    // Uses set_state's default device and substream, so a fresh folder already holds one closed
    // substream.
    set_state(kClosed);
}

void AsoundFolder::set_state(std::string_view state, std::string_view device, unsigned substream) {
    const fs::path device_folder = card() / std::string(device);
    const fs::path substream_folder = device_folder / ("sub" + std::to_string(substream));
    // The info and params files are written once, on the substream's first state; later calls
    // replace only its status.
    if (!fs::exists(substream_folder)) {
        fs::create_directories(substream_folder);
        write_file(device_folder / "info", substream_info(device, substream));
        write_file(substream_folder / "info", substream_info(device, substream));
        write_file(substream_folder / "hw_params", "closed\n");
        write_file(substream_folder / "sw_params", "closed\n");
    }
    replace_file(substream_folder / "status",
                 state == kClosed ? std::string(kClosed) + "\n" : open_status(state));
}

std::string AsoundFolder::status_line(std::string_view device, unsigned substream) const {
    std::ifstream status(card() / std::string(device) / ("sub" + std::to_string(substream)) /
                         "status");
    std::string line;
    std::getline(status, line);
    return line;
}

void AsoundFolder::remove_devices() {
    std::vector<fs::path> devices;
    for (const fs::directory_entry &entry : fs::directory_iterator(card())) {
        // Only directories count as device folders; card files such as id stay.
        if (entry.is_directory()) {
            devices.push_back(entry.path());
        }
    }
    // Collected first, because removing entries while a directory iterator walks them is not
    // reliable.
    for (const fs::path &device : devices) {
        fs::remove_all(device);
    }
}

} // namespace sim
