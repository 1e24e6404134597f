// The app's icon: a harmonium seen from the front, its bellows above five ivory keys
// and three black ones, on lacquered wood with a brass rim. Painted at any square size
// (the desktop's menu icons, the window's icon).
#pragma once

namespace desktop {
class Raster;
}

namespace scenes {

// Fills the whole canvas, which should be square.
void PaintAppIcon(desktop::Raster& r);

}  // namespace scenes
