/* Fixed texts, names and sizes of the status-menu item. */
#ifndef KESA_STATUS_MENU_ITEM_TEXTS_H
#define KESA_STATUS_MENU_ITEM_TEXTS_H

namespace kesa::statusmenu {

inline constexpr const char *kTypeName = "KesaStatusMenuItem";

inline constexpr const char *kApplicationName = "statusmenu-kesa";
inline constexpr const char *kApplicationVersion = "1";

/* Text domains: the title and frequency format, the off text, the banners. */
inline constexpr const char *kSoundDomain = "pelo-statusbar-sound";
inline constexpr const char *kSoundDomainDir = "/usr/share/locale";
inline constexpr const char *kConnectivityDomain = "pelo-connectivity-ui";
inline constexpr const char *kBannerDomain = "pelo-fm-transmitter";

inline constexpr const char *kTitleId = "stab_me_sound_fm_transmitter";
inline constexpr const char *kFrequencyFormatId = "stab_va_sound_fm_frequency";
inline constexpr const char *kOffTextId = "stab_me_bt_off";

/* The frequency in MHz, and the room for it and for the whole value line. */
inline constexpr const char *kMegahertzFormat = "%.1f";
inline constexpr int kMegahertzTextSize = 16;
inline constexpr int kValueTextSize = 128;

inline constexpr const char *kIconName = "general_fm_transmitter";
inline constexpr int kStatusAreaIconSize = 18;

inline constexpr const char *kEnabledKey = "/system/kesa/enabled";
inline constexpr const char *kAppletFile = "libcpkesa.so";

inline constexpr const char *kEnabledState = "enabled";

} // namespace kesa::statusmenu

#endif
