// Writing one flat JSON object: string and number members, in the order added.
#pragma once

#include <cstdint>
#include <string>

namespace kesactl {

// A JSON string literal for UTF-8 `text`: quotes, backslashes and control characters escaped.
std::string json_string(const std::string &text);

class JsonObject {
  public:
    void add_string(const std::string &name, const std::string &value);
    void add_number(const std::string &name, std::uint64_t value);
    // The object on one line, e.g. {"state":"enabled","frequency":107900}.
    std::string text() const { return "{" + members_ + "}"; }

  private:
    void add_member(const std::string &name, const std::string &json_value);

    std::string members_;
};

} // namespace kesactl
