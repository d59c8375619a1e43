#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace vrk::ge::ai {

class AISetup;

// The text form of the placement templates, from which the build writes the templates file
// (tools/placement_templates; the form is described in assets/placement/README.md). Lines:
//   positions <p> ...                 the positions of the templates that follow
//   layout <n> = <parent> <dx> <dy> | ...       the parents and offsets of n companies
//   depts <n>x<d> = <code> ... | ...            per company up to six department codes
// A "depts" line makes one template "<n>x<d>x<p>" per current position, with the layout of
// n companies given before it; missing slots are empty. '#' starts a comment.
//
// Errors (a malformed line, a number out of range, a layout not given, a template that
// does not hold together) throw platform::IOException naming the source and line.
class AISetupSource {
public:
    static constexpr const char* CNAME = "AISetupSource";
    // The counts that a corporation set-up can ask a template for.
    static constexpr int32_t MAX_SETUP_COMPANIES = 5;
    static constexpr int32_t MAX_POSITION = 6;

    AISetupSource() = delete;

    static std::vector<std::shared_ptr<AISetup>> parse(std::istream& text, const std::string& name);
    // Every key the set-up can look up: companies 1..MAX_SETUP_COMPANIES, departments from
    // the company count to six a company, positions 1..MAX_POSITION, and the rival's key.
    static std::vector<std::string> buildableKeys();
    // The keys of buildableKeys that no template of the list has, in that order.
    static std::vector<std::string> missingKeys(const std::vector<std::shared_ptr<AISetup>>& list);
};

}  // namespace vrk::ge::ai
