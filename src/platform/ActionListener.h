#pragma once

#include <string>

namespace platform {

class Component;

// A control's action: a button was pressed and released over itself.
struct ActionEvent {
    // The control the action happened to.
    Component* source = nullptr;
    // The button's label at the time of the action.
    std::string command;

    Component* getSource() const { return source; }
    const std::string& getActionCommand() const { return command; }
};

// Receives the actions of the controls it listens to, on the display thread.
class ActionListener {
public:
    virtual ~ActionListener() = default;
    virtual void actionPerformed(const ActionEvent& e) = 0;
};

}  // namespace platform
