// An id handed out by GLib or GDBus (a source, a signal subscription, a name watch or
// ownership, an exported object) that is given back when its holder goes.
#pragma once

#include <glib.h>

#include <functional>
#include <utility>

namespace kesasession {

class HeldId {
  public:
    HeldId() = default;
    HeldId(guint id, std::function<void(guint)> release) : id_(id), release_(std::move(release)) {}
    ~HeldId() { reset(); }
    HeldId(const HeldId &) = delete;
    HeldId &operator=(const HeldId &) = delete;
    HeldId(HeldId &&other) noexcept
        : id_(std::exchange(other.id_, 0)), release_(std::move(other.release_)) {}
    HeldId &operator=(HeldId &&other) noexcept {
        if (this != &other) {
            reset();
            id_ = std::exchange(other.id_, 0);
            release_ = std::move(other.release_);
        }
        return *this;
    }

    guint get() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    void reset() {
        if (id_ != 0 && release_) {
            release_(id_);
        }
        id_ = 0;
    }

  private:
    guint id_ = 0;
    std::function<void(guint)> release_;
};

} // namespace kesasession
