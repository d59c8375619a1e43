#pragma once

#include <cstdint>
#include <vector>

#include "platform/Object.h"
#include "vrk/ge/gui/CelStepper.h"
#include "vrk/ge/gui/IntAnim.h"

namespace vrk::ge::gui {

// The integer animation. Each step reports, to the listener, the value at the current cel
// of every state array, from the last added down to the first, before it moves the cel;
// a pass over n cels with k loops makes n x k reports and then finishes (running false,
// finished true, the cel on the last one shown). A finished integer animation can be
// started again directly.
//
// Failures: a state array shorter than the cel count, or a listener that throws, is
// logged ("nextCel() Exception ...") and that report is skipped; init returns false for a
// null state array or a frame rate of 0. Stepping allocates nothing; the tables grow (by
// doubling) only when arrays are added.
//
// Ticked on the display buffer's thread; no lock (see Anim).
class IntAnimImpl : public platform::Object, public CelStepper<IntAnim> {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.IntAnimImpl")
    static constexpr const char* CNAME = "IntAnimImpl";
    static constexpr bool DB = true;
    static constexpr int32_t DEFAULT_CAPACITY = 4;

    IntAnimImpl();

    bool init(int32_t attribute, StateArray states);
    bool init(int32_t attribute, StateArray states, int32_t loops);
    // The cel count is the length of the state array, which becomes array 0.
    bool init(int32_t attribute, StateArray states, int32_t loops, int32_t frameRate);

    // reset, then running; the due time is kept and the listener is told nothing.
    bool start() override;
    void stop() override;
    void pause() override;
    void unpause() override;
    bool nextCel(int64_t now) override;

    void addStateArray(int32_t attribute, StateArray states) override;
    // Null for a position no array was added at; a position outside the table is also
    // logged ("Exception in getStateArray: ...").
    StateArray getStateArray(int32_t index) override;
    int32_t getStateArrayCount() const override { return mAttributeCount; }

protected:
    void reportStates(int64_t now);

    int32_t mAttributeCount = 0;
    int32_t mAttributeCapacity = DEFAULT_CAPACITY;
    std::vector<int32_t> mAttribute;
    std::vector<StateArray> mState;
};

}  // namespace vrk::ge::gui
