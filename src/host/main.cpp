// dornex: DORNEL in its emulated PC.
#include "host/run.h"

int main(int argc, char** argv) { return host::host_main(argc, argv); }
