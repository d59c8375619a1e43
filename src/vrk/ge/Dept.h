#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vrk/ge/GameObjectImpl.h"

namespace vrk::ge {

class Company;
class Evidence;
class Virus;

// One department slot of a company. Every company owns six of them for its whole life; an
// empty slot is a department of type NO_DEPT (-1), a built one carries one of the nine
// department types of CompanyConstants. Departments are registered game objects: orders,
// the rules and the views address them by id.
//
// The company and the order resolvers read and write the fields directly; the setters
// below keep the one rule of the class: at most one of the three legal flags is set.
//
// Record (type code 1020): the link block (link "COMP"), type, upkeep, quality, used,
// multiplier, inactive rounds, target, the three legal flags, hush money, lockdown, secure
// passwords, the evidence list as a vector value, a virus flag and the virus, the lockout
// password, and last the id. Reading a record registers the department under its id in
// place of whatever the registry held there (except inside the trusted load of a whole
// world, whose registry takes the department in with the rest of the table, and in what a
// peer sent, which the handler that accepts it registers). A type
// outside -1..8 or an evidence list holding anything but evidence fails the record. A
// failure ends the read or write at that field, is logged under "Dept" and marks the
// stream failed.
class Dept : public GameObjectImpl {
public:
    PLATFORM_CLASS_NAME("vrk.ge.Dept")
    static constexpr const char* CNAME = "Dept";
    static constexpr bool DB = true;

    // A bare department: not registered, type 0, every flag false, no references.
    Dept();
    ~Dept() override;

    // A multi-line dump of the fields.
    std::string toString() const override;
    // Empties the slot: type -1, used, multiplier 100, no target, every other field cleared
    // (the evidence list emptied, the virus, lockout password and company dropped). Does not
    // register the department.
    void init() override;

    void saveObjectLinks() override;
    void restoreObjectLinks() override;
    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override;

    // Takes over every field of d but its id and link table: the evidence records and the
    // virus are shared with d, not copied.
    virtual void copy(const Dept& d);

    // Each sets its own legal flag; setting one clears the other two.
    virtual void setResearchSuit(bool b);
    virtual void setScrutiny(bool b);
    virtual void setResearchDefense(bool b);
    // Clears the three legal flags and the target.
    virtual void clearLegalFlags();
    virtual void setLockdown(bool b) { mLockdown = b; }
    virtual void setSecurePwds(bool b) { mSecurePwds = b; }

    virtual const std::vector<std::shared_ptr<Evidence>>& getEvidenceList() const { return mEvidence; }
    // Appends the record and adds its hush money to the department's.
    virtual void addEvidence(std::shared_ptr<Evidence> e);

    // Stores the virus itself when the department has none; otherwise the present virus
    // absorbs it (the stronger kind wins, strengths add up to at most 100).
    virtual void addVirus(std::shared_ptr<Virus> v);
    virtual void clearViruses() { mVirus.reset(); }
    // No virus, or one below full strength.
    virtual bool hasRoomForVirus() const;
    virtual bool isUsed() const { return mUsed; }

    // The display name of a department type, from the default string table.
    static std::string getName(int32_t type);

    int32_t mType = 0;
    int32_t mUpkeep = 0;
    int32_t mQuality = 0;
    bool mUsed = false;
    // Upkeep multiplier in percent (100 = normal).
    int32_t mUpkeepMult = 0;
    // Rounds the department stays out of action.
    int32_t mInactiveFor = 0;
    // The owning company; saved as the link "COMP".
    Company* mCompany = nullptr;
    // The target company of legal research, scrutiny, defence or a lockdown; -1 none. A
    // product department marks with 1 that it was built this round (spared the next quality
    // decrement), 0 afterwards.
    int32_t mTargetId = 0;
    bool mResearchingSuit = false;
    bool mScrutinizing = false;
    bool mResearchingDefense = false;
    // Sum of the hush money of the evidence added.
    int32_t mHushMoney = 0;
    bool mLockdown = false;
    std::vector<std::shared_ptr<Evidence>> mEvidence;
    bool mSecurePwds = false;
    // The corporation password under which this computer core is locked out.
    int32_t mLockoutPwd = 0;
    std::shared_ptr<Virus> mVirus;
};

}  // namespace vrk::ge
