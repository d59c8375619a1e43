#include "support/XServer.h"

// GoogleTest before the X headers, whose macros (None, Bool) it would otherwise meet.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace test {

namespace {

// How long a loaded machine may take to start the server, and to end it.
constexpr int START_LIMIT_MS = 60000;
constexpr auto END_LIMIT = std::chrono::seconds(10);

// SDL's connection to the display and its window there.
struct XWindow {
    Display* display = nullptr;
    ::Window window = 0;
};

XWindow sdlWindow(uint32_t windowId) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        ADD_FAILURE() << "SDL window " << windowId << " is not on an X display";
        return {};
    }
    return {info.info.x11.display, info.info.x11.window};
}

// Sends the event as the display would, to the window, with its type.
void send(const XWindow& to, XEvent& event, int type, long mask) {
    event.type = type;
    XSendEvent(to.display, to.window, False, mask, &event);
}

}  // namespace

void XServer::press(uint32_t windowId, Press what) {
    const XWindow to = sdlWindow(windowId);
    if (!to.display) return;
    XEvent event{};
    if (what == Press::BUTTON) {
        XButtonEvent& b = event.xbutton;
        b.window = to.window;
        b.root = DefaultRootWindow(to.display);
        b.x = 400;
        b.y = 300;
        b.button = Button1;
        b.same_screen = True;
        send(to, event, ButtonPress, ButtonPressMask);
        send(to, event, ButtonRelease, ButtonReleaseMask);
    } else {
        XKeyEvent& k = event.xkey;
        k.window = to.window;
        k.root = DefaultRootWindow(to.display);
        k.keycode = XKeysymToKeycode(to.display, XK_space);
        k.same_screen = True;
        send(to, event, KeyPress, KeyPressMask);
        send(to, event, KeyRelease, KeyReleaseMask);
    }
    // Back from the server, the events sent before are in the connection's queue.
    XSync(to.display, False);
}

void XServer::moveKeyboard(uint32_t windowId, bool toWindow) {
    const XWindow to = sdlWindow(windowId);
    if (!to.display) return;
    XSetInputFocus(to.display, toWindow ? to.window : None, RevertToNone, CurrentTime);
    XSync(to.display, False);
}

bool XServer::start(std::string& why) {
    int fds[2];
    if (pipe(fds) != 0) {
        why = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // The server writes its display's number to the pipe once it takes connections. It must
    // not reset when its last client goes: a window closed and opened again (SDL video stopped
    // and started) would meet the reset and find no display.
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&mPid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        mPid = -1;
        close(fds[0]);
        why = std::string("Xvfb cannot run: ") + std::strerror(spawned);
        return false;
    }
    std::string number;
    pollfd in{fds[0], POLLIN, 0};
    char ch = 0;
    while (number.empty() || number.back() != '\n') {
        if (poll(&in, 1, START_LIMIT_MS) <= 0 || read(fds[0], &ch, 1) != 1) break;
        number += ch;
    }
    close(fds[0]);
    if (number.size() < 2 || number.back() != '\n') {
        why = "Xvfb did not start";
        return false;
    }
    number.pop_back();
    mName = ":" + number;
    return true;
}

XServer::~XServer() {
    if (mPid <= 0) return;
    kill(mPid, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + END_LIMIT;
    while (waitpid(mPid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace test
