/*
 * Holds the state of one board square and moves it through streams in two forms: a short game
 * state and a full record. The full record either relies on a link table, whose pointers
 * restoreObjectLinks resolves later, or nests the companies and spokes whole. Companies are held
 * by plain pointers that do not keep them alive, except those that arrived nested; the spokes are
 * shared. Each reader must take its fields in the order in which the matching writer puts them.
 */
#include "vrk/ge/Tile.h"

#include <bit>
#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/SerialGuard.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

namespace vrk::ge {

namespace {
// Runs during static initialization. The factory makes a bare square without calling init(), so
// its spokes have to come from the record or its links.
const bool kTileRegistered = io::QLZSerial::registerRecord(io::QLZSerialTypes::TILE, Tile::CLASS_NAME,
                                                           [] { return std::make_shared<Tile>(); }, 384);

// Owner indices a square may hold: none, a player, a startup.
void checkOwner(const char* what, int32_t owner) {
    // Lets -1 to 6 through; -2 or 7 raises the same exception type as a stream failure, so
    // loadGameState handles both in one place.
    if (owner < Tile::NO_OWNER || owner > Tile::STARTUP)
        throw platform::IOException(std::string(what) + " " + std::to_string(owner) + " is no owner index");
}

// Gives the serializer a shared owner for a plain pointer. The company must already be managed by
// a shared_ptr, otherwise shared_from_this() throws.
platform::Value share(Company* company) {
    return platform::Value(std::static_pointer_cast<Company>(company->shared_from_this()));
}
}  // namespace

Tile::Tile() = default;

void Tile::init() {
    mConnection = std::make_shared<Connection>();
    mConnection->init();
    GameObjectImpl::init();
    reset();
}

void Tile::reset() {
    mIsActive = false;
    mZoned = false;
    mOwner = NO_OWNER;
    mQuality = 0;
    mCompany = nullptr;
    mNetworkOwner = NO_OWNER;
    mPatent = false;
    mProdCompany = nullptr;
    // The spokes are missing when this is called on a square that has not been through init().
    if (mConnection) mConnection->reset();
}

std::shared_ptr<util::VRKPoint> Tile::getOwnerLocation() const {
    if (!mProdCompany) return util::VRKPoint::create(0, 0);
    return util::VRKPoint::create(mProdCompany->getX(), mProdCompany->getY());
}

// Without an owner the market is not consulted. Without a market the owner is still set, but with
// no product company.
void Tile::setOwner(int32_t owner, int32_t x, int32_t y) {
    Market* market = owner == NO_OWNER ? nullptr : Market::getGameMarket();
    setOwner(owner, market ? market->getCompany(x, y) : nullptr);
}

// Keeps the rule that a square without an owner has no product company: one passed along with
// NO_OWNER is dropped.
void Tile::setOwner(int32_t owner, Company* prodCompany) {
    mOwner = owner;
    mProdCompany = owner == NO_OWNER ? nullptr : prodCompany;
}

// A refusal changes nothing, the network owner included.
bool Tile::addCompany(Company* company) {
    if (!company || mCompany || !mZoned) return false;
    mCompany = company;
    mNetworkOwner = company->getOwner();
    return true;
}

void Tile::removeCompany() {
    mCompany = nullptr;
    // Remaining spokes mean that a network still passes through the square, so its owner stays.
    if (!mConnection || mConnection->getNumSpokes() == 0) mNetworkOwner = NO_OWNER;
}

Connection::ConnList Tile::getConnections() const { return mConnection ? mConnection->getList() : Connection::ConnList(); }

void Tile::addTouch(int32_t owner) {
    // Owners 0 and 3 give 1 | 8 = 9; adding the same owner again changes nothing.
    if (owner >= 0 && owner < static_cast<int32_t>(PLYR_MASKS.size())) mTouchedBy |= PLYR_MASKS[static_cast<size_t>(owner)];
}

bool Tile::isTouchedBy(int32_t player) const {
    // Narrower than addTouch: indices 6 and 7 can be set and are counted by getNumTouches, but are
    // answered with false here.
    if (player < 0 || player > 5) return false;
    return (mTouchedBy & PLYR_MASKS[static_cast<size_t>(player)]) != 0;
}

// std::popcount takes unsigned types only, and the mask drops bits above the eight owners. A mask
// of 9 gives 2.
int32_t Tile::getNumTouches() const { return std::popcount(static_cast<uint32_t>(mTouchedBy) & 0xffu); }

void Tile::saveGameState(io::VRKDataOutputStream& out) {
    try {
        out.writeInt(getID());
        out.writeBoolean(mIsActive);
        out.writeInt(mOwner);
        out.writeBoolean(mZoned);
    } catch (const platform::IOException& e) {
        logFailure(CLASS_NAME, "saveGameState", e);
    }
}

void Tile::loadGameState(io::VRKDataInputStream& in) {
    try {
        setID(in.readInt());
        mIsActive = in.readBoolean();
        const int32_t owner = in.readInt();
        // Checked before it is stored, so a bad index leaves the old owner in place; the id and
        // the active flag have been replaced by then.
        checkOwner("owner", owner);
        mOwner = owner;
        mZoned = in.readBoolean();
    } catch (const platform::IOException& e) {
        in.markFailed();
        logFailure(CLASS_NAME, "loadGameState", e);
    }
}

void Tile::saveObjectLinks() {
    newObjectLinkTable();
    // These keys must match the ones restoreObjectLinks asks for.
    putLink("PRODCOMP", mProdCompany);
    putLink("COMP", mCompany);
    putLink("CONN", mConnection.get());
}

void Tile::restoreObjectLinks() {
    restoreLinks(CNAME, DB, [&] {
        Company* prodCompany = resolveLink<Company>("PRODCOMP");
        Company* company = resolveLink<Company>("COMP");
        Connection* connection = resolveLink<Connection>("CONN");
        // All three links are resolved before a member is assigned, so this exception leaves the
        // square as it was. A missing company is accepted, missing spokes are not.
        if (!connection) throw platform::NoSuchElementException("a square without its spokes");
        mProdCompany = prodCompany;
        mCompany = company;
        mConnection = std::static_pointer_cast<Connection>(connection->shared_from_this());
    });
}

void Tile::read(io::VRKDataInputStream& in) {
    SerialGuard::read(in, CNAME, DB, DEBUG_LEVEL, "Exception in read() ", [&] {
        GameObjectImpl::read(in);
        // False means that the record has no links and the objects follow nested; otherwise the
        // pointers wait for restoreObjectLinks.
        if (!readLinkBlock(in)) {
            io::SerialMgr& serial = io::SerialMgr::of(in);
            auto nested = [&](const char* what) {
                const platform::Value v = serial.readFromStream(in);
                // The stream can be marked as failed without an exception, so the flag is tested
                // after each nested object.
                if (in.hasFailed()) throw platform::IOException(std::string("the nested ") + what + " was not read whole");
                return v;
            };
            std::shared_ptr<Company> prodCompany, company;
            if (in.readBoolean()) prodCompany = nested("product company").as<Company>();
            if (in.readBoolean()) company = nested("company").as<Company>();
            auto connection = nested("spokes").as<Connection>();
            if (!connection) throw platform::IOException("a square without its spokes");
            // The vector takes shared ownership before the local pointers go out of scope; without
            // it the plain pointers below could be left dangling.
            mNestedObjects.clear();
            if (prodCompany) mNestedObjects.push_back(prodCompany);
            if (company) mNestedObjects.push_back(company);
            mProdCompany = prodCompany.get();
            mCompany = company.get();
            mConnection = std::move(connection);
        }
        mIsActive = in.readBoolean();
        const int32_t owner = in.readInt();
        checkOwner("owner", owner);
        mOwner = owner;
        mZoned = in.readBoolean();
        const int32_t networkOwner = in.readInt();
        checkOwner("network owner", networkOwner);
        mNetworkOwner = networkOwner;
        mQuality = in.readInt();
        mPatent = in.readBoolean();
        mTouchedBy = in.readInt();
    });
}

void Tile::write(io::VRKDataOutputStream& out) {
    SerialGuard::write(out, CNAME, DB, DEBUG_LEVEL, "Exception in write()", [&] {
        GameObjectImpl::write(out);
        // Asked before the link block is written, so the choice below does not depend on what that
        // call leaves behind.
        const bool linked = hasObjectLinks();
        writeLinkBlock(out);
        if (!linked) {
            io::SerialMgr& serial = io::SerialMgr::of(out);
            // Each flag tells read() whether a nested company follows. The spokes have no flag
            // because they are required.
            out.writeBoolean(mProdCompany != nullptr);
            if (mProdCompany) serial.writeToStream(out, share(mProdCompany));
            out.writeBoolean(mCompany != nullptr);
            if (mCompany) serial.writeToStream(out, share(mCompany));
            if (!mConnection) throw platform::IllegalStateException("a square without its spokes");
            serial.writeToStream(out, *mConnection);
        }
        out.writeBoolean(mIsActive);
        out.writeInt(mOwner);
        out.writeBoolean(mZoned);
        out.writeInt(mNetworkOwner);
        out.writeInt(mQuality);
        out.writeBoolean(mPatent);
        out.writeInt(mTouchedBy);
    });
}

int32_t Tile::getSerialType() const { return io::QLZSerialTypes::TILE; }

}  // namespace vrk::ge
