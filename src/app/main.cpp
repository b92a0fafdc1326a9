// The show's entry point.
#include "app/start_up.h"

int main(int argc, char** argv) { RunShow(argc, argv); }
