// The tray icon's pictures at the size the shell asks for.
#pragma once

#include "toolkit/ImageList.h"

namespace marksmith {

// The tray icon's image list for a small-icon size (the system's SM_CXSMICON
// for the DPI): picture 0 typing on, 1 typing off, TrayPictureSize(size)
// pixels square (core/TrayPicture: 16 below 1, 256 above), drawn from the
// keyboard designs at run time. At 16 pixels they are marksmith/TrayIcons.bmp.
tk::ImageList MakeTrayImageList(int size);

}  // namespace marksmith
