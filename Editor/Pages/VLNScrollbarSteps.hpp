// The steps of a finger on a preview page and its drawn scroll bar
// (Platform/UI/StepScript.hpp), acting on the page the host shows:
//
//   scroll-by DY            a finger drags the page's content DY points further
//                           (negative: back towards the start) and lifts without speed
//   scrollbar touch         the finger goes down on the middle of the thumb
//   scrollbar drag DY       the finger on the thumb moves to DY points below
//                           where it went down (negative: above)
//   scrollbar release       the finger on the thumb lifts
//   scrollbar tap above|below|thumb
//                           a tap on the track a finger's width (22 points, at
//                           most midway to the track's end) above or below the
//                           thumb, or on the thumb
//   dump scrollbar          one JSON line: "shown" (on screen and not faded),
//                           "alpha", "hidden", "thumb" {"top", "height",
//                           "position"}, "offset", "content" and "page"
//                           heights, and "text": the text of the paragraph at
//                           the top of the visible area
//
// A faded or hidden bar takes no touch (the touch goes to the page below):
// the scroll bar steps then fail, as they do without a preview page.
//
// Example:
//   VLNScrollbarSteps::registerStepVerbs([&] { return page; }, print);
//   auto script = ui::testing::StepScript::read("scroll-by 400\nscrollbar touch\nscrollbar drag 100\nscrollbar release\n", &error);
#pragma once

#include <functional>
#include <memory>
#include <string>

class VLNWebKitDocumentViewController;

namespace VLNScrollbarSteps {

using PageProvider = std::function<std::shared_ptr<VLNWebKitDocumentViewController>()>;

// Adds the verbs to the one verb table (after "dump" is there: its other
// subjects go on to the verb registered before), for the page the provider
// answers; `print` takes the "dump scrollbar" line.
void registerStepVerbs(PageProvider page, std::function<void(const std::string&)> print);

}  // namespace VLNScrollbarSteps
