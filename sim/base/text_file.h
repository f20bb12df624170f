// Whole-file text reads and writes for configuration and log files.
#pragma once

#include <filesystem>
#include <string>

namespace sim {

// The file's content; empty when it does not exist or cannot be read.
std::string read_text_file(const std::filesystem::path &path);

// Replaces the file's content. Throws std::runtime_error when it cannot be written.
void write_text_file(const std::filesystem::path &path, const std::string &text);

} // namespace sim
