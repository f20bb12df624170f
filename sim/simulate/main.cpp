// kesa-simulate: brings up the simulated handset and takes the daemon through a tour, with
// the status menu following it on a screen.
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>

#include "handset.h"
#include "status_menu_screen.h"
#include "tour.h"

int main(int argc, char **argv) {
    std::filesystem::path screenshots = "artifacts/simulate";
    if (argc > 1) {
        screenshots = argv[1];
    }
    try {
        sim::HandsetOptions options;
        options.gconf_ints["/system/kesa/frequency"] = 95000;
        options.time_speedup = "+0 x10";
        sim::Handset handset(options);
        std::cout << "Simulated handset ready in " << handset.folder().string() << std::endl;
        std::unique_ptr<simulate::StatusMenuScreen> screen;
        simulate::Observer observer{[&](const std::string &step) {
            if (!screen) {
                screen = std::make_unique<simulate::StatusMenuScreen>(handset, screenshots);
            }
            screen->capture(step);
        }};
        return simulate::run_tour(handset, observer);
    } catch (const std::exception &error) {
        std::cerr << "kesa-simulate: " << error.what() << std::endl;
        return 1;
    }
}
