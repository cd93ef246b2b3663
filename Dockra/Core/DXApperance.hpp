// The storage browser's appearance record as the facade knows it: the icon
// styles the app's themes set (0 and 1 plain icons, 2 white icons).
#pragma once

#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/Types.hpp"

class DXApperance final : public ns::Object {
public:
    ns::Integer pFileIconStyle = 0;
    ns::Integer pFileIconHighlitedStyle = 0;
    ns::Integer pFolderIconStyle = 0;
    ns::Integer pFolderIconHighlitedStyle = 0;
};
