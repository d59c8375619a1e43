/*
 * Draws the test card through the native image calls and compares its pixels with a stored golden
 * picture; the image is made, sized, drawn, looked up by its handle and then destroyed.
 */
#include <gtest/gtest.h>

#include "platform/NativeGraphics.h"
#include "platform/NativeHandles.h"
#include "platform/NativeSurface.h"
#include "support/Golden.h"
#include "support/TestCard.h"

using namespace platform;

TEST(TestCard, MatchesItsGolden) {
    const int32_t card = n_imageConstructor();
    ASSERT_TRUE(n_create(card, test::TEST_CARD_WIDTH, test::TEST_CARD_HEIGHT));
    test::drawTestCard(card);
    auto surface = NativeHandles::getInstance().get<NativeSurface>(card, "TestCard");
    ASSERT_TRUE(surface);
    EXPECT_TRUE(test::matchesGolden(surface->getPicture(), "platform/golden/test_card.png"));
    EXPECT_TRUE(n_destructor(card));
}
