#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vrk/ge/GameObjectImpl.h"
#include "vrk/ge/util/VRKPoint.h"

namespace vrk::ge {

// A route of a network line over the board: the cells from one company tile to another,
// consecutive cells being neighbours, and the route's length (1.0 for a straight step,
// 1.4 for a diagonal one, summed in single precision in route order).
//
// A route is not registered when it is made; the market registers the one route that its
// search returns.
//
// Record (type code 1240): the length as float32, the points as a vector value of points,
// then the id as int32. A record whose list holds anything but points is refused.
class Path : public GameObjectImpl {
public:
    PLATFORM_CLASS_NAME("vrk.ge.Path")
    static constexpr const char* CNAME = "Path";
    static constexpr int DEBUG_LEVEL = 1;
    static constexpr bool DB = false;
    static constexpr int32_t INITIAL_CAPACITY = 5;
    static constexpr int32_t CAP_INCREMENT = 2;

    // An empty route of length 0; not registered.
    Path();

    // Back to an empty route of length 0. Does not register.
    void init() override;

    // Appends the point and measures the whole route again.
    void addPoint(const util::VRKPoint& p);
    void addPoint(int32_t x, int32_t y);
    float getLength() const { return mLength; }
    // Overwrites the length; the points stay.
    void setLength(float length) { mLength = length; }
    int32_t getNumPoints() const { return static_cast<int32_t>(mRoute.size()); }
    // The points in order (the live list).
    const std::vector<util::VRKPoint>& getRoute() const { return mRoute; }

    // "Length: 2.4\nRoute: (5,5),(6,5),(7,6),\n"
    std::string toString() const override;

    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override;

private:
    void calcLength();

    float mLength = 0.0f;
    std::vector<util::VRKPoint> mRoute;
};

}  // namespace vrk::ge
