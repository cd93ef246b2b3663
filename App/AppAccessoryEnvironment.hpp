// The app-wide services the accessory bar calls inside an app run: the root
// screen's safe area, the analytics facade and the dictionary's memory
// warning; the prediction menu stays the shared one of the base.
#pragma once

#include "Accessory/Bar/VLNAccessoryEnvironment.hpp"

#include <memory>

class VLNRootViewController;

namespace velmora {

class AppAccessoryEnvironment final : public VLNAccessoryEnvironment {
public:
    explicit AppAccessoryEnvironment(std::weak_ptr<VLNRootViewController> root) : root_(std::move(root)) {}

    double rootBottomSafeAreaInset() const override;
    void reportCategory_action_label_value(const ns::String& category, const ns::String& action, const ns::String& label,
                                           std::optional<ns::Integer> value) override;
    // The word databases, the corpus, the online dictionary and the lookup cache let go of what they can.
    void dictionaryHandleMemoryWarning() override;

private:
    std::weak_ptr<VLNRootViewController> root_;
};

}  // namespace velmora
