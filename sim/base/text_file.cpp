/*
 * Reads and writes whole files in binary mode, so content passes through byte for byte.
 */
#include "base/text_file.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sim {

std::string read_text_file(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void write_text_file(const std::filesystem::path &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed before the check so that a failure to flush the buffered text is caught as well.
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace sim
