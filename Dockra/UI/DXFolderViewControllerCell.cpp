/*
 * Recomputes a row's title state whenever edit mode is set; setPEnabled alone only stores the
 * flag.
 */
#include "Dockra/UI/DXFolderViewControllerCell.hpp"

DXFolderViewControllerCell::DXFolderViewControllerCell() : ui::TableViewCell(ns::String(u"Cell")) {}

void DXFolderViewControllerCell::setEditing_animated(bool editing, bool animated) {
    ui::TableViewCell::setEditing_animated(editing, animated);
    textLabel()->setEnabled(editing || pEnabled_);
}
