#pragma once

#include <cstdint>
#include <string>

namespace kqm::veltra::channels {

// Hears the position and orientation updates that reach a motion channel: the universal name
// of the object that moved, the sender's clock when it sent the update, its position and its
// orientation (an axis and an angle about it). Called on the backplane's dispatcher thread
// (or a command link thread for an update that came over the link).
class MotionListener {
public:
    virtual ~MotionListener() = default;
    virtual void newPositionOrientation(const std::string& universalName, int64_t senderClock, float x, float y, float z, float rx,
                                        float ry, float rz, float theta) = 0;
};

}  // namespace kqm::veltra::channels
