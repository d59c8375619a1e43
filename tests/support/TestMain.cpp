#include <gtest/gtest.h>

#include <memory>

#include "support/TestResolver.h"
#include "vrk/ge/resolve/OrderResolvers.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // No test asks a name server: names resolve only through a test resolver.
    platform::Resolver::install(std::make_shared<test::TestResolver>());
    vrk::ge::resolve::OrderResolvers::install();
    return RUN_ALL_TESTS();
}
