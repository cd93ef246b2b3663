// A sign-in result that may still be settling.
#include "Dockra/Providers/Dropbox/DXDropboxAuthResult.hpp"

void DXDropboxAuthResult::whenSettled(ns::Block<void()> block) {
    if (kind_ != Kind::Exchanging) {
        block();
        return;
    }
    waiting_.push_back(std::move(block));
}

void DXDropboxAuthResult::settle(Kind kind, std::string errorText) {
    kind_ = kind;
    errorText_ = std::move(errorText);
    // The list is taken out before the blocks run, so a block that calls whenSettled again runs at
    // once instead of growing the list being walked.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& block : waiting) block();
}
