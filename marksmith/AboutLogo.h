// The About box's logo at the display's scale.
#pragma once

#include "toolkit/Handle.h"

namespace marksmith {

// The logo for a window of dpi, LogoSizeFor(dpi) pixels (core/LogoPicture):
// the drawn one of that size (at 96 DPI the resource LOGO as it is, at 144
// LOGO150, at 192 LOGO200), else the next larger one averaged down; above
// 200 % the 200 % one centred on the white it is drawn on. The caller owns
// the bitmap (tk::Image::SetPicture takes it over); null if the resource
// cannot be loaded.
tk::UniqueGdiObject LoadAboutLogo(int dpi);

}  // namespace marksmith
