// Entry point of the program. Start-up belongs to the application object; until it
// exists this only reports that there is nothing to show yet.
#include <cstdio>

int main(int /*argc*/, char** /*argv*/) {
    std::puts("tarvel: the application shell is not built yet.");
    return 0;
}
