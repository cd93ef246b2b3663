// The share menu of a file's page, as the share commands present it: the
// file opened as the open panel hands it over (editable files edited, the
// formats the converter reads imported, the rest previewed), then the menu
// the root presents for the page when its share button is tapped.
#pragma once

#include "apps/velmora/AppCommand.hpp"

#include "Formats/Share/VLNShareViewController.hpp"

#include <memory>
#include <string>

namespace velmora {

// The presented menu (for no page when PATH is empty); nil with the one-line
// problem when the file cannot be opened.
std::shared_ptr<VLNShareViewController> presentShareMenuForFile(AppSession& app, const std::string& path, std::string* problem);
// Takes the menu, and whatever it presents, away.
void dismissShareMenu(AppSession& app);

}  // namespace velmora
