// The share flows' question: an alert whose buttons are texts, answered with
// the index of the tapped one among them (nil for cancel). The share flows
// identify the tapped button by its text, so two equal texts answer the first.
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <optional>
#include <vector>

namespace ShareChoice {

void ask(const ns::String& title, const ns::String& message, const ns::String& cancelTitle, const std::vector<ns::String>& titles,
         ns::Block<void(std::optional<std::size_t> chosen)> answer);

}  // namespace ShareChoice
