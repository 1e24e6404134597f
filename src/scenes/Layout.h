// Where things sit in the main scene, in design pixels. The constants are their places
// on the design screen (1280 x 720, landscape); ScreenPlan (ScreenFit.h) works the bands
// out for the view any screen shows.
#pragma once

#include "platform/core/Math.h"

namespace scenes::layout {

inline constexpr float kScreenW = engine::kDesignSize.x;
inline constexpr float kScreenH = engine::kDesignSize.y;

// The advertising SDK's banner (320 x 50) sits at the top edge, above the top bar: the
// band is kept free so that the banner never hides a control or a key.
inline constexpr float kBannerW = 320;
inline constexpr float kBannerH = 50;

inline constexpr float kTopBarY = kBannerH;
inline constexpr float kTopBarH = 96;  // one row of the bar's controls

// The keyboard's scroll view (its viewport) and the scroll bar below it: the keyboard
// takes the height between the bar and the scroll bar, which keeps to the bottom edge.
inline constexpr float kKeyboardGap = 8;    // between the bar and the keys
inline constexpr float kScrollbarH = 64;
inline constexpr float kScrollbarGap = 16;  // between the keys and the scroll bar, and below it
inline constexpr float kKeyboardY = kTopBarY + kTopBarH + kKeyboardGap;
inline constexpr float kScrollbarY = kScreenH - kScrollbarGap - kScrollbarH;
inline constexpr float kKeyboardH = kScrollbarY - kScrollbarGap - kKeyboardY;

// Keys at content scale 1; the zoom stretches the content horizontally. The keys are
// as tall as the keyboard; the black keys keep their share of that height.
inline constexpr float kWhiteKeyW = 80;
inline constexpr float kWhiteKeyH = kKeyboardH;
inline constexpr float kBlackKeyW = 50;
inline constexpr float kBlackKeyH = 290;
inline constexpr float kKeyGap = 2;   // dark gap between neighbouring white keys

// The content's scale as the scene gives it (the widest zoom level).
inline constexpr float kContentScale = 1.3f;

}  // namespace scenes::layout
