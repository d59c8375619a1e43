#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "RegistryFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/Virus.h"
#include "vrk/ge/util/Dice.h"

namespace worldtest {

// The registry's managers with the game's dice seeded, and companies made the way the
// game makes them.
class CompanyFixture : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        vrk::ge::Mgr::getGameMgr()->init();
        vrk::ge::Mgr::getGameMgr()->getDice()->setSeed(7);
    }

    // A registered company with departments of the given types built in order.
    static std::shared_ptr<vrk::ge::Company> makeCompany(std::initializer_list<int32_t> types, const std::string& name = "Acme 1") {
        auto c = vrk::ge::Company::generateCompany();
        c->setName(name, 1);
        for (int32_t t : types) EXPECT_TRUE(c->addDept(t)) << "type " << t;
        return c;
    }

    static std::shared_ptr<vrk::ge::Virus> virus(int32_t type, int32_t strength, int32_t base) {
        auto v = std::make_shared<vrk::ge::Virus>();
        v->mType = type;
        v->mStrength = strength;
        v->mBaseStrength = base;
        return v;
    }

    // The typed value's bytes through the registry's serializer.
    static Bytes valueBytes(const platform::Value& v) {
        bool failed = false;
        Bytes b = bytesOf([&](auto& out) { serial().writeToStream(out, v); }, &failed);
        EXPECT_FALSE(failed);
        return b;
    }
    // The typed value of the bytes; no value when the read failed.
    static platform::Value readValue(const Bytes& bytes) {
        platform::Value v;
        if (!readFrom(bytes, [&](auto& in) { v = serial().readFromStream(in); })) return platform::Value();
        return v;
    }
};

}  // namespace worldtest
