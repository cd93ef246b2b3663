// The root screen behind the dictionary's lookups: the text and selection of
// the text page on screen, nil while another kind of page shows.
#pragma once

#include "Dictionary/Facade/VLNDictionaryRootController.hpp"

class VLNRootViewController;

namespace velmora {

class AppDictionaryRoot final : public VLNDictionaryRootController {
public:
    explicit AppDictionaryRoot(std::weak_ptr<VLNRootViewController> root) : root_(std::move(root)) {}
    std::optional<VLNTextViewSnapshot> getCurrentTextView() const override;

private:
    std::weak_ptr<VLNRootViewController> root_;
};

}  // namespace velmora
