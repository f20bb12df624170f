// A second udev listener in the test, on the same device class as the monitor under test.
#pragma once

#include <gudev/gudev.h>
#include <gtest/gtest.h>

#include <chrono>

#include "base/wait_until.h"
#include "glib_owners.h"

namespace mainline {

// The kernel's events reach every listener at once, and both listeners' sources are
// dispatched in the same round of the main context: once the witness has seen an event, the
// monitor has handled it too, including an event that it had nothing to tell for.
class UeventWitness {
  public:
    explicit UeventWitness(const char *subsystem) {
        const gchar *subsystems[] = {subsystem, nullptr};
        client_.reset(g_udev_client_new(subsystems));
        g_signal_connect(client_.get(), "uevent", G_CALLBACK(on_uevent), this);
    }
    ~UeventWitness() { g_signal_handlers_disconnect_by_data(client_.get(), this); }
    UeventWitness(const UeventWitness &) = delete;
    UeventWitness &operator=(const UeventWitness &) = delete;

    // Waits until `count` more events have arrived since the last call.
    testing::AssertionResult handled(int count) {
        int expected = awaited_ + count;
        if (!sim::wait_until([&] { return seen_ >= expected; }, std::chrono::seconds(5)))
            return testing::AssertionFailure()
                   << "saw " << seen_ - awaited_ << " of " << count << " events";
        awaited_ = expected;
        return seen_ == expected ? testing::AssertionSuccess()
                                 : testing::AssertionFailure() << "more events than expected";
    }

  private:
    static void on_uevent(GUdevClient *, const char *, GUdevDevice *, gpointer self) {
        ++static_cast<UeventWitness *>(self)->seen_;
    }

    kesa::ObjectOwner<GUdevClient> client_;
    int seen_ = 0;
    int awaited_ = 0;
};

} // namespace mainline
