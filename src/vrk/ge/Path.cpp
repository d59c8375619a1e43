/*
 * Builds a board route cell by cell and keeps its length in step, then saves and restores both.
 * Both addPoint overloads end in the one that appends and measures the whole list again. A length
 * put in by setLength or by a record is taken as given and stands until the next append replaces
 * it. The record's field order, length, points, id, must stay the same in read and write.
 */
#include "vrk/ge/Path.h"

#include <memory>

#include "platform/Collections.h"
#include "platform/Exceptions.h"
#include "platform/Numeric.h"
#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/io/VRKSerialTypes.h"

namespace vrk::ge {

namespace {
const bool kPathRegistered = io::QLZSerial::registerRecord(io::QLZSerialTypes::PATH, Path::CLASS_NAME,
                                                           [] { return std::make_shared<Path>(); }, 512);

constexpr float STRAIGHT_STEP = 1.0f;
constexpr float DIAGONAL_STEP = 1.4f;
}  // namespace

Path::Path() { mRoute.reserve(INITIAL_CAPACITY); }

void Path::init() {
    mLength = 0.0f;
    mRoute.clear();
}

void Path::addPoint(const util::VRKPoint& p) { addPoint(p.x, p.y); }

void Path::addPoint(int32_t x, int32_t y) {
    mRoute.emplace_back(x, y);
    calcLength();
}

// Sums from zero on each call, so an empty or one-cell route measures 0. For (5,5),(6,5),(7,6) the
// first step shares y and adds 1.0, the second shares neither coordinate and adds 1.4, giving 2.4.
// Only equality is tested, not distance, so the result relies on consecutive cells being
// neighbours.
void Path::calcLength() {
    float length = 0.0f;
    for (size_t i = 1; i < mRoute.size(); ++i) {
        const util::VRKPoint& q = mRoute[i - 1];
        const util::VRKPoint& p = mRoute[i];
        length += (q.x == p.x || q.y == p.y) ? STRAIGHT_STEP : DIAGONAL_STEP;
    }
    mLength = length;
}

std::string Path::toString() const {
    std::string s = "Length: " + platform::num::toString(mLength) + "\nRoute: ";
    for (const util::VRKPoint& p : mRoute) s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + "),";
    return s + "\n";
}

void Path::read(io::VRKDataInputStream& in) {
    SerialGuard::read(in, CNAME, DB, DEBUG_LEVEL, "Exception in read() ", [&] {
        mLength = in.readFloat();
        const platform::Value v = io::SerialMgr::of(in).readFromStream(in);
        if (in.hasFailed()) throw platform::IOException("the points of a route were not read whole");
        const auto list = v.as<platform::Vector>();
        if (!list) throw platform::IOException("a route without its list of points");
        std::vector<util::VRKPoint> route;
        route.reserve(static_cast<size_t>(list->size()));
        for (const platform::Value& item : list->items()) {
            const auto p = item.tryAs<util::VRKPoint>();
            if (!p) throw platform::IOException("a route point of type <" + item.typeName() + ">");
            route.emplace_back(p->x, p->y);
        }
        // The cells are replaced only after every list item has proved to be a point; a refused
        // list leaves the old ones.
        mRoute = std::move(route);
        setID(in.readInt());
    });
}

void Path::write(io::VRKDataOutputStream& out) {
    SerialGuard::write(out, CNAME, DB, DEBUG_LEVEL, "Exception in write()", [&] {
        out.writeFloat(mLength);
        auto list = std::make_shared<platform::Vector>();
        for (const util::VRKPoint& p : mRoute) list->add(platform::Value(util::VRKPoint::create(p.x, p.y)));
        io::SerialMgr::of(out).writeToStream(out, platform::Value(list), io::VRKSerialTypes::VECTOR);
        out.writeInt(getID());
    });
}

int32_t Path::getSerialType() const { return io::QLZSerialTypes::PATH; }

}  // namespace vrk::ge
