/* Fixed texts, names and sizes of the status-menu item. */
#ifndef KESA_STATUS_MENU_ITEM_TEXTS_H
#define KESA_STATUS_MENU_ITEM_TEXTS_H

namespace kesa::statusmenu {

inline constexpr const char *type_name = "KesaStatusMenuItem";

inline constexpr const char *application_name = "statusmenu-kesa";
inline constexpr const char *application_version = "1";

/* Text domains: the title and frequency format, the off text, the banners. */
inline constexpr const char *sound_domain = "pelo-statusbar-sound";
inline constexpr const char *sound_domain_dir = "/usr/share/locale";
inline constexpr const char *connectivity_domain = "pelo-connectivity-ui";
inline constexpr const char *banner_domain = "pelo-fm-transmitter";

inline constexpr const char *title_id = "stab_me_sound_fm_transmitter";
inline constexpr const char *frequency_format_id = "stab_va_sound_fm_frequency";
inline constexpr const char *off_text_id = "stab_me_bt_off";

/* The frequency in MHz, and the room for it and for the whole value line. */
inline constexpr const char *megahertz_format = "%.1f";
inline constexpr int megahertz_text_size = 16;
inline constexpr int value_text_size = 128;

inline constexpr const char *icon_name = "general_fm_transmitter";
inline constexpr int status_area_icon_size = 18;

inline constexpr const char *enabled_key = "/system/kesa/enabled";
inline constexpr const char *applet_file = "libcpkesa.so";

inline constexpr const char *enabled_state = "enabled";

} // namespace kesa::statusmenu

#endif
