/*
 * Writes byte strings to files under the chip's attribute directory, with one open and one write
 * per call. Also formats unsigned numbers as the decimal text those files take.
 */
#include "attribute_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "unique_fd.h"

AttributeWrite write_attribute(const char *name, std::string_view bytes) {
    std::string path = std::string(kAttributeDirectory) + name;
    UniqueFd fd(open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (!fd.valid()) {
        return AttributeWrite::open_failed;
    }
    // A single write call; only -1 counts as failure, and the number of bytes written is not
    // compared.
    if (write(fd.get(), bytes.data(), bytes.size()) == -1) {
        return AttributeWrite::write_failed;
    }
    return AttributeWrite::ok;
}

Result write_attribute_or_report(const char *name, std::string_view bytes, const char *open_message,
                                 const char *write_message) {
    switch (write_attribute(name, bytes)) {
    case AttributeWrite::open_failed:
        perror(open_message);
        return Result::failed;
    case AttributeWrite::write_failed:
        perror(write_message);
        return Result::failed;
    case AttributeWrite::ok:
        break;
    }
    return Result::done;
}

std::string_view decimal_bytes(char (&buffer)[10], unsigned value, bool with_nul) {
    int length = snprintf(buffer, sizeof buffer, "%u", value);
    if (length < 0) {
        length = 0;
    }
    // snprintf reports the length it wanted, which is capped at the nine characters the buffer
    // holds, e.g. 107900 gives six. with_nul then takes in the NUL after them.
    if (length > static_cast<int>(sizeof buffer) - 1) {
        length = sizeof buffer - 1;
    }
    return std::string_view(buffer, static_cast<size_t>(length) + (with_nul ? 1 : 0));
}
