// Command ids that the class library itself handles.
#pragma once

namespace owl {

inline constexpr unsigned CM_EXIT = 24310;             // closes the main window
inline constexpr unsigned CM_CASCADECHILDREN = 24361;  // MDI client: cascade
inline constexpr unsigned CM_ARRANGEICONS = 24364;     // MDI client: arrange icons
inline constexpr unsigned CM_CLOSECHILDREN = 24365;    // MDI client: close all, if all agree

// The Window menu lists the MDI children from this id upwards.
inline constexpr unsigned IDW_FIRSTMDICHILD = 0xFF00;

}  // namespace owl
