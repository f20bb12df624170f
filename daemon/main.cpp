/* kesad: the FM transmitter service. */
#include "startup.h"

int main(int argc, char **argv) {
    return run_daemon(argc, argv);
}
