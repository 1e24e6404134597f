// Where things sit on the 1280 x 720 landscape screen, in design pixels.
#pragma once

namespace scenes::layout {

inline constexpr float kScreenW = 1280;
inline constexpr float kScreenH = 720;

// The advertising SDK's banner (320 x 50) sits at the top edge, above the top bar: the
// band is kept free so that the banner never hides a control or a key.
inline constexpr float kBannerH = 50;

inline constexpr float kTopBarY = kBannerH;
inline constexpr float kTopBarH = 96;

// The keyboard's scroll view (its viewport) and the scroll bar below it.
inline constexpr float kKeyboardY = kTopBarY + kTopBarH + 8;
inline constexpr float kKeyboardH = 470;
inline constexpr float kScrollbarY = 640;
inline constexpr float kScrollbarH = 64;

// Keys at content scale 1; the zoom stretches the content horizontally.
inline constexpr float kWhiteKeyW = 80;
inline constexpr float kWhiteKeyH = 470;
inline constexpr float kBlackKeyW = 50;
inline constexpr float kBlackKeyH = 290;
inline constexpr float kKeyGap = 2;   // dark gap between neighbouring white keys

// The content's scale as the scene gives it (the widest zoom level).
inline constexpr float kContentScale = 1.3f;

}  // namespace scenes::layout
