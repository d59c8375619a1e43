#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace test {

// A widget of class W, initialised, with the ID, its place in its parent and its size.
template <class W>
std::shared_ptr<W> made(const std::string& id, int32_t x, int32_t y, int32_t w, int32_t h) {
    auto widget = std::make_shared<W>();
    EXPECT_TRUE(widget->init());
    widget->setID(id);
    widget->setLocalLocation(x, y);
    widget->setSize(w, h);
    return widget;
}

}  // namespace test
