// kesa-simulate: brings up the simulated handset and takes the daemon through a tour.
#include <cstdio>
#include <exception>
#include <iostream>

#include "devices/testbed.h"
#include "handset.h"
#include "tour.h"

int main(int argc, char **argv) {
    try {
        sim::HandsetOptions options;
        options.gconf_ints["/system/kesa/frequency"] = 95000;
        options.time_speedup = "+0 x10";
        sim::Handset handset(options);
        std::cout << "Simulated handset ready in " << handset.folder().string() << std::endl;
        return simulate::run_tour(handset, {});
    } catch (const std::exception &error) {
        std::cerr << "kesa-simulate: " << error.what() << std::endl;
        return 1;
    }
    (void)argc;
    (void)argv;
}
