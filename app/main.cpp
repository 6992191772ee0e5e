/*
 * Hands the command line to pp::RunMain and exits with its result.
 */
#include "app/Runner.h"

int main(int argc, char** argv) { return pp::RunMain(argc, argv); }
