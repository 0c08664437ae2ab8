// The zabrel program.
#include "frontend/startup.h"

int main(int argc, char** argv) { Main(argc, argv); }
