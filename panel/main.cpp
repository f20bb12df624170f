// kesa-panel: the FM transmitter's window.
#include "panel_application.h"

int main(int argc, char **argv) {
    return kesapanel::run_panel_application(argc, argv);
}
