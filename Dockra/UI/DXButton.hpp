// A plain button carrying two slots of caller data (the favourites list
// keeps the row's favourite in its star buttons).
#pragma once

#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/UI/Button.hpp"

class DXButton final : public ui::Button {
public:
    DXButton() : ui::Button(ui::ButtonType::Custom) {}

    const ns::Id& pUserData() const { return pUserData_; }
    void setPUserData(ns::Id data) { pUserData_ = std::move(data); }
    // Made empty on first read.
    ns::Dictionary& pExtra();
    const std::optional<ns::Dictionary>& pExtraMutable() const { return pExtraMutable_; }
    void setPExtraMutable(std::optional<ns::Dictionary> extra) { pExtraMutable_ = std::move(extra); }

    ns::String className() const override { return u"DXButton"; }

private:
    ns::Id pUserData_;
    std::optional<ns::Dictionary> pExtraMutable_;
};
