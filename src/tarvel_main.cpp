// Entry point of the program: the application object runs the start-up; a failed start-up
// ends the program with a message and status 1.
#include <string>
#include <vector>

#include "vrk/ge/Main.h"

int main(int argc, char** argv) { return vrk::ge::Main::run(std::vector<std::string>(argv + 1, argv + argc)); }
