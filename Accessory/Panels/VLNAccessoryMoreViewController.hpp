// The More panel of a narrow bar: the dictionary, statistics and search
// buttons that do not fit on the bar (tags 130, 131 and 132).
#pragma once

#include "Accessory/Panels/VLNAccessoryChildViewController.hpp"

class VLNAccessoryMoreViewController : public VLNAccessoryChildViewController {
public:
    static constexpr ns::Integer cDictionaryTag = 130;
    static constexpr ns::Integer cStatisticsTag = 131;
    static constexpr ns::Integer cSearchTag = 132;

    VLNAccessoryMoreViewController();
    ns::String className() const override { return u"VLNAccessoryMoreViewController"; }
    // The dictionary and statistics panels take the More popover's place at
    // the More button; search closes it and shows the search row. Every tap
    // counts as a use.
    void buttonActionMoreView(ns::Integer tag);
};
