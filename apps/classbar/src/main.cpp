#include "apps/classbar/src/toolbar/app/classbar_main.h"

int main(int argc, char** argv) { return classbarMain(argc, argv); }
