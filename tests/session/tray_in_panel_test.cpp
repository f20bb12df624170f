// The tray item as a person sees it: the real kesa-session in a real desktop panel (the Xfce
// panel's notification area, which is a StatusNotifierWatcher and host) on an X server of the
// test, with the real kesad in the mainline handset behind it. The icon is drawn, the menu opens
// on a right click and is driven with the keyboard, and screenshots of the screen are kept.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <linux/videodev2.h>

#include <fstream>

#include "base/run_tool.h"
#include "base/x_server.h"
#include "session_rig.h"

namespace {

using namespace sessiontest;

// The panel along the top edge of the screen; the item is the first of its row. Screenshots
// keep the corner that the panel's start and the menu take.
constexpr int kPanelHeight = 32;
constexpr const char *kShownCorner = "296x144+0+0";
constexpr int kItemX = kPanelHeight / 2;
constexpr int kItemY = kPanelHeight / 2;

// One panel with the notification area alone.
constexpr const char *kPanelConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray">
      <property name="icon-size" type="uint" value="24"/>
      <property name="square-icons" type="bool" value="true"/>
    </property>
  </property>
</channel>
)";

struct Pixel {
    int red = 0, green = 0, blue = 0;
    int brightness() const { return (red + green + blue) / 3; }
};

class Screenshot {
  public:
    explicit Screenshot(const std::filesystem::path &path) {
        GError *error = nullptr;
        pixbuf_.reset(gdk_pixbuf_new_from_file(path.c_str(), &error));
        if (error != nullptr) {
            why_not_ = error->message;
            g_error_free(error);
        }
    }
    const std::string &why_not() const { return why_not_; }
    bool loaded() const { return pixbuf_ != nullptr; }
    Pixel at(int x, int y) const {
        const int channels = gdk_pixbuf_get_n_channels(pixbuf_.get());
        const guchar *row =
            gdk_pixbuf_read_pixels(pixbuf_.get()) +
            static_cast<std::ptrdiff_t>(y) * gdk_pixbuf_get_rowstride(pixbuf_.get());
        const guchar *pixel = row + static_cast<std::ptrdiff_t>(x) * channels;
        return {pixel[0], pixel[1], pixel[2]};
    }
    // The darkest pixel of the square of side 2 * `half` around (x, y).
    int darkest_around(int x, int y, int half) const {
        int darkest = 255;
        for (int row = y - half; row < y + half; ++row) {
            for (int column = x - half; column < x + half; ++column) {
                darkest = std::min(darkest, at(column, row).brightness());
            }
        }
        return darkest;
    }

  private:
    kesa::ObjectOwner<GdkPixbuf> pixbuf_;
    std::string why_not_;
};

class TrayInAPanel : public SessionAgentTest {
  protected:
    void TearDown() override {
        panel_.reset();
        SessionAgentTest::TearDown();
    }

    // The panel on its X server, with the item's icons in the data folders it reads, and its
    // configuration where the settings service that the session bus starts reads it.
    void start_panel() {
        const std::filesystem::path home_config = folder() / "home" / ".config";
        const std::filesystem::path channels = home_config / "xfce4/xfconf/xfce-perchannel-xml";
        std::filesystem::create_directories(channels);
        std::ofstream(channels / "xfce4-panel.xml") << kPanelConfig;
        const std::filesystem::path icons = folder() / "data/icons/hicolor/symbolic/apps";
        std::filesystem::create_directories(icons);
        for (const char *state : {"on", "off", "blocked"}) {
            const std::string icon = std::string("kesa-transmitter-") + state + "-symbolic.svg";
            std::filesystem::copy_file(
                std::filesystem::path(KESA_SOURCE_DIR) / "panel/data/icons" / icon, icons / icon);
        }
        x_server_ = std::make_unique<sim::XServer>();
        std::filesystem::create_directories(folder() / "runtime");
        std::filesystem::permissions(folder() / "runtime", std::filesystem::perms::owner_all);
        panel_ = std::make_unique<sim::Process>(sim::ProcessSpec{
            .argv = {"xfce4-panel", "--disable-wm-check"},
            .environment = panel_environment(),
            .log_dir = folder(),
            .log_name = "xfce4-panel",
            .working_dir = {},
        });
        ASSERT_TRUE(sim::wait_until(
            [&] {
                return !panel_->running() || session_name_owned("org.kde.StatusNotifierWatcher");
            },
            30s))
            << "the panel's notification area did not come up: " << panel_->stderr_text();
    }

    sim::Environment panel_environment() const {
        sim::Environment environment = agent_environment();
        environment["DISPLAY"] = x_server_->display();
        environment["XDG_CONFIG_HOME"] = (folder() / "home" / ".config").string();
        environment["XDG_CACHE_HOME"] = (folder() / "cache").string();
        environment["XDG_RUNTIME_DIR"] = (folder() / "runtime").string();
        environment["XDG_DATA_DIRS"] =
            (folder() / "data").string() + ":/usr/local/share:/usr/share";
        environment["NO_AT_BRIDGE"] = "1";
        return environment;
    }

    std::vector<std::string> items_in_panel() {
        const sim::CallReply reply = sim::call_and_wait(
            session_connection(),
            {"org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
             "org.freedesktop.DBus.Properties", "Get"},
            g_variant_new("(ss)", "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems"),
            G_VARIANT_TYPE("(v)"));
        std::vector<std::string> items;
        if (!reply.ok()) {
            return items;
        }
        GVariant *raw = nullptr;
        g_variant_get(reply.value.get(), "(v)", &raw);
        const kesa::VariantOwner list(raw);
        if (g_variant_is_of_type(list.get(), G_VARIANT_TYPE("as"))) {
            const gchar **names = g_variant_get_strv(list.get(), nullptr);
            for (const gchar **name = names; name != nullptr && *name != nullptr; ++name) {
                items.emplace_back(*name);
            }
            g_free(names);
        }
        return items;
    }

    // The whole screen as a PNG under artifacts/session/NAME.png.
    std::filesystem::path screenshot(const std::string &name) {
        const std::filesystem::path folder_out =
            std::filesystem::path(KESA_SOURCE_DIR) / "artifacts" / "session";
        std::filesystem::create_directories(folder_out);
        const std::filesystem::path path = folder_out / (name + ".png");
        x_tool({"import", "-window", "root", "-crop", kShownCorner, "+repage", path.string()});
        return path;
    }

    // Takes screenshots until `shown` holds for one; false at the deadline.
    bool screen_shows(const std::string &name,
                      const std::function<bool(const Screenshot &)> &shown) {
        return sim::wait_until(
            [&] {
                const Screenshot picture(screenshot(name));
                EXPECT_TRUE(picture.loaded()) << picture.why_not();
                return picture.loaded() && shown(picture);
            },
            20s);
    }

    void x_tool(std::vector<std::string> argv) {
        const std::string command = argv.front();
        const sim::ToolOutput output =
            sim::run_tool(sim::ProcessSpec{.argv = std::move(argv),
                                           .environment = panel_environment(),
                                           .log_dir = folder(),
                                           .log_name = command,
                                           .working_dir = {}},
                          20s);
        EXPECT_EQ(output.status, 0) << command << ": " << output.err;
    }

    void right_click_item() {
        x_tool(
            {"xdotool", "mousemove", std::to_string(kItemX), std::to_string(kItemY), "click", "3"});
    }

    static bool icon_drawn(const Screenshot &picture) {
        /* A symbolic icon is dark on the panel's light background. */
        return picture.darkest_around(kItemX, kItemY, 12) < 100;
    }

    static bool menu_open(const Screenshot &picture) {
        /* The screen below the panel is black; an open menu is light. */
        return picture.at(120, kPanelHeight + 16).brightness() > 150;
    }

  private:
    std::unique_ptr<sim::XServer> x_server_;
    std::unique_ptr<sim::Process> panel_;
};

TEST_F(TrayInAPanel, ThePanelShowsTheItemAndItsMenuSwitchesTheTransmitterOn) {
    ASSERT_NO_FATAL_FAILURE(start_panel());
    ASSERT_NO_FATAL_FAILURE(start_agent());
    ASSERT_TRUE(sim::wait_until([&] { return items_in_panel().size() == 1; }, 20s))
        << "the item did not register with the panel";
    ASSERT_TRUE(screen_shows("tray-off", icon_drawn)) << "no icon in the panel";

    right_click_item();
    ASSERT_TRUE(screen_shows("tray-menu-off", menu_open)) << "the menu did not open";
    /* The first entry is "Transmitter on": Down selects it, Return ticks it. */
    x_tool({"xdotool", "key", "Down", "Return"});
    ASSERT_TRUE(sim::wait_until([&] { return service_text("state") == "enabled"; }, 15s));
    EXPECT_EQ(handset().modulator().value(V4L2_CID_AUDIO_MUTE), 0) << "on air";
    ASSERT_TRUE(tray_shows("kesa-transmitter-on-symbolic", "FM transmitter: 88.1 MHz, Kavri"));

    ASSERT_TRUE(screen_shows("tray-on", [](const Screenshot &picture) {
        return icon_drawn(picture) && !menu_open(picture);
    }));
    right_click_item();
    ASSERT_TRUE(screen_shows("tray-menu-on", menu_open)) << "the menu did not open again";
    x_tool({"xdotool", "key", "Escape"});
    EXPECT_EQ(agent_stderr(), "");
}

} // namespace
