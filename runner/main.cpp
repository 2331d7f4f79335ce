// Tilkoland on the desktop: the game in a window, or the scenario runner (--headless).
#include "Runner.h"

int main(int argc, char** argv) { return runner::runMain(argc, argv); }
