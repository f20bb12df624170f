/* The monitors of a platform profile, which turn the platform's events into the facts the
 * policy takes. The handset's follow its own services, the "KESA Function" element and the
 * "sink.hw0" sink; the mainline profile's follow the kernel's devices, UPower, ModemManager,
 * and the sound card (or sink) that the configuration names. */
#ifndef KESA_PLATFORM_MONITORS_H
#define KESA_PLATFORM_MONITORS_H

namespace kesa {

class PlatformMonitors {
  public:
    virtual ~PlatformMonitors() = default;

    /* Starts every monitor in turn, each with its first reading. False when a watch the
     * profile cannot do without could not be set up (reported), which leaves the daemon
     * unusable; the other monitors are started all the same. */
    virtual bool start() = 0;

  protected:
    PlatformMonitors() = default;
    PlatformMonitors(const PlatformMonitors &) = delete;
    PlatformMonitors &operator=(const PlatformMonitors &) = delete;
};

} // namespace kesa

#endif
