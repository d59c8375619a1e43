#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "vrk/ge/Connection.h"
#include "vrk/ge/GameObjectImpl.h"
#include "vrk/ge/Savable.h"
#include "vrk/ge/util/VRKPoint.h"

namespace vrk::ge {

class Company;

// One square of the market board: whether it is part of the market (active) and open to
// companies (zoned), the company standing on it, whose network passes through it, its
// territory owner and the product company serving it, the quality served, its patent and
// which owners' products reach it. It owns its spokes (a Connection of its own).
//
// The board makes every square once and keeps it for the whole program; the registry
// keeps squares and their spokes through a reset.
//
// Record (type code 1180): the id; the link block ("PRODCOMP", "COMP", "CONN") or, without
// links, the product company, the company and the spokes nested whole; then active,
// owner, zoned, network owner, quality, patent and the touched-by mask. A record whose
// owners are not -1..6, or whose spokes are missing, is refused.
class Tile : public GameObjectImpl, public Savable {
public:
    PLATFORM_CLASS_NAME("vrk.ge.Tile")
    static constexpr const char* CNAME = "Tile";
    static constexpr int DEBUG_LEVEL = 1;
    static constexpr bool DB = false;
    static constexpr int32_t NO_OWNER = -1;
    static constexpr int32_t STARTUP = 6;
    static constexpr std::array<int32_t, 8> PLYR_MASKS = {1, 2, 4, 8, 16, 32, 64, 128};

    // No spokes until init; not registered.
    Tile();

    // Makes and registers the square's spokes, registers the square, then reset().
    void init() override;
    // Inactive, unzoned, no owner, quality 0, no company, no network owner, no patent, no
    // product company, no spokes. The touched-by mask stays.
    void reset();

    bool isActive() const { return mIsActive; }
    void setIsActive(bool active) { mIsActive = active; }
    bool isZoned() const { return mZoned; }
    void setZoned(bool zoned) { mZoned = zoned; }
    bool isPatented() const { return mPatent; }
    void setPatent(bool patented) { mPatent = patented; }
    int32_t getQuality() const { return mQuality; }
    void setQuality(int32_t quality) { mQuality = quality; }
    int32_t getNetworkOwner() const { return mNetworkOwner; }
    void setNetworkOwner(int32_t owner) { mNetworkOwner = owner; }

    int32_t getOwner() const { return mOwner; }
    Company* getProdCompany() const { return mProdCompany; }
    // A pooled point at the product company's position, or (0, 0) without one.
    std::shared_ptr<util::VRKPoint> getOwnerLocation() const;
    // The owner becomes owner; the product company becomes the company standing at (x, y)
    // on the game's board (none there, or owner -1: no product company).
    void setOwner(int32_t owner, int32_t x, int32_t y);

    Company* getCompany() const { return mCompany; }
    // Refused when a company stands here already or the square is not zoned; otherwise the
    // company stands here and its owner becomes the network owner. Activity is the board's
    // test.
    bool addCompany(Company* company);
    // No company stands here; without spokes the network owner becomes -1.
    void removeCompany();

    Connection* getConnection() const { return mConnection.get(); }
    Connection::ConnList getConnections() const;

    void clearTouches() { mTouchedBy = 0; }
    // Sets the bit of owner index 0..7; other indices change nothing.
    void addTouch(int32_t owner);
    // Players 0..5 only; any other index gives false.
    bool isTouchedBy(int32_t player) const;
    // Bits of all eight owner indices that are set.
    int32_t getNumTouches() const;

    // id, active, owner, zoned. A stream failure is logged and ends the call.
    void saveGameState(io::VRKDataOutputStream& out) override;
    void loadGameState(io::VRKDataInputStream& in) override;

    void saveObjectLinks() override;
    void restoreObjectLinks() override;
    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override;
    bool survivesReset() const override { return true; }

private:
    friend class Market;
    // The owner and the product company as the board has looked it up.
    void setOwner(int32_t owner, Company* prodCompany);

    bool mIsActive = false;
    int32_t mOwner = NO_OWNER;
    Company* mProdCompany = nullptr;
    bool mZoned = false;
    Company* mCompany = nullptr;
    std::shared_ptr<Connection> mConnection;
    int32_t mNetworkOwner = NO_OWNER;
    int32_t mQuality = 0;
    bool mPatent = false;
    int32_t mTouchedBy = 0;
    // Companies that arrived nested inside this square's record: nothing else holds them.
    std::vector<platform::ObjectPtr> mNestedObjects;
};

}  // namespace vrk::ge
