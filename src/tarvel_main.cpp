// Entry point of the program: the application object runs the start-up; a failed start-up
// ends the program with a message and status 1.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "vrk/ge/Main.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        vrk::ge::Main::main(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarvel: start-up failed: %s\n", platform::describe(e).c_str());
        return 1;
    }
    return 0;
}
