#include "apps/spotlight/src/spotlight/spotlight_main.h"

int main(int argc, char** argv) { return spotlight::spotlightMain(argc, argv); }
