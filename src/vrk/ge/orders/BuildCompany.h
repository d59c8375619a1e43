#pragma once

#include "vrk/ge/orders/DeptPicks.h"
#include "vrk/ge/orders/GUIOrder.h"

namespace vrk::ge {
class QLZState;
}

namespace vrk::ge::orders {

// The builder of BUILD_NEW_COMPANY: one free board square that the player may place a
// company on, and the new company's first department from the editor's pop-up menu
// (product until the player picks another). Each square click replaces the last; a
// refused one leaves none. Only the made order plans the site and puts a placeholder
// building on it.
class BuildCompany : public DeptPicks<GUIOrder> {
public:
    PLATFORM_CLASS_NAME("vrk.ge.orders.BuildCompany")
    static constexpr const char* CNAME = "BuildCompany";

    using GUIOrder::processOrderObject;
    // The editor's new-company widgets: the pop-up button, the text showing the department
    // and the department menu, whose selected item gives the department type.
    void componentsUpdated(const Modifiers& components) override;
    void setupModes() override;
    // A board square, tested; a building is refused.
    void processOrderObject(platform::Object* o) override;
    std::shared_ptr<Order> doCreateOrder() override;

    int32_t getDeptType() const { return mDeptType; }

private:
    // Text n of the default "string" table in a message box.
    void showString(int32_t textId);

    QLZState* mQLZState = nullptr;
    int32_t mDeptType = 0;
};

}  // namespace vrk::ge::orders
