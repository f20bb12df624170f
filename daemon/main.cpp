/* kesad: the FM transmitter service. */
#include "root/daemon.h"

int main(int argc, char **argv) {
    return kesa::run_daemon(argc, argv);
}
