#pragma once

#include <cstdint>

namespace test {

// Measures the memory that operator new hands out in this test program while the meter
// lives: the most bytes held at once beyond what was held when it started. A program that
// uses a meter counts every allocation through operator new (AllocationMeter.cpp replaces
// it); other test programs are unaffected.
class AllocationMeter {
public:
    AllocationMeter();
    int64_t peak() const;

private:
    int64_t mBaseline;
};

}  // namespace test
