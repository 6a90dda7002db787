// dirvault: the disk cataloguing program.
#include "dirvault/startup.h"

int main(int argc, char** argv) { return dv::dirvault_main(argc, argv); }
