// Layers: the tree of shapes over a view, its geometry and its clamped values.
#include "Platform/Text/Color.hpp"
#include "Platform/Text/TextTab.hpp"
#include "Platform/UI/Label.hpp"
#include "Platform/UI/Layer.hpp"
#include "Platform/UI/View.hpp"

#include <gtest/gtest.h>

namespace {

TEST(LayerTests, SublayersMoveBetweenSuperlayersAndLeaveOnRemoval) {
    auto view = ui::View::viewWithFrame(ui::MakeRect(0, 0, 100, 50));
    auto first = std::make_shared<ui::Layer>();
    auto second = std::make_shared<ui::Layer>();
    view->layer()->addSublayer(first);
    view->layer()->addSublayer(second);
    EXPECT_EQ(view->layer()->sublayers(), (std::vector<ui::LayerPtr>{first, second}));
    EXPECT_EQ(first->superlayer(), view->layer());

    // Adding to another layer moves it; adding a layer to itself does nothing.
    second->addSublayer(first);
    second->addSublayer(second);
    EXPECT_EQ(view->layer()->sublayers(), (std::vector<ui::LayerPtr>{second}));
    EXPECT_EQ(first->superlayer(), second);

    first->removeFromSuperlayer();
    first->removeFromSuperlayer();  // a second removal is harmless
    EXPECT_TRUE(second->sublayers().empty());
    EXPECT_EQ(first->superlayer(), nullptr);
}

TEST(LayerTests, SublayersOfAGoneLayerForgetIt) {
    auto kept = std::make_shared<ui::Layer>();
    {
        auto parent = std::make_shared<ui::Layer>();
        parent->addSublayer(kept);
    }
    EXPECT_EQ(kept->superlayer(), nullptr);
    kept->removeFromSuperlayer();
}

TEST(LayerTests, GeometryAndClampedValues) {
    auto layer = std::make_shared<ui::Layer>();
    layer->setFrame(ui::MakeRect(10, 20, 40, 30));
    layer->setBounds(ui::MakeRect(0, 0, 20, 10));  // keeps the centre (30, 35)
    EXPECT_EQ(layer->frame(), ui::MakeRect(20, 30, 20, 10));
    layer->setOpacity(1.5f);
    EXPECT_EQ(layer->opacity(), 1.0f);
    layer->setOpacity(-0.2f);
    EXPECT_EQ(layer->opacity(), 0.0f);
    layer->setBorderWidth(-1);
    layer->setCornerRadius(-3);
    EXPECT_EQ(layer->borderWidth(), 0);
    EXPECT_EQ(layer->cornerRadius(), 0);
}

TEST(LayerTests, TheViewsLayerFollowsItsFrame) {
    auto view = ui::View::viewWithFrame(ui::MakeRect(0, 0, 100, 50));
    EXPECT_EQ(view->layer()->frame(), view->frame());
    view->setFrame(ui::MakeRect(5, 5, 60, 70));
    EXPECT_EQ(view->layer()->frame(), ui::MakeRect(5, 5, 60, 70));
}

// A label aligns its text with the text layer's alignment: one declaration
// serves both, so a file may show labels and lay out tab stops.
TEST(LayerTests, LabelsUseTheTextLayersAlignment) {
    ui::Label label;
    EXPECT_EQ(label.textAlignment(), ui::TextAlignmentNatural);
    label.setTextAlignment(ui::TextAlignmentCenter);
    EXPECT_EQ(ui::TextTab(label.textAlignment(), 38).alignment(), ui::TextAlignmentCenter);
}

}  // namespace
