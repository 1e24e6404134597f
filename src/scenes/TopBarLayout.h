// Where the top bar's controls sit, in pixels of the 1280 x 720 screen, within the bar
// (which spans its top kTopBarH). The middle of the bar stays free for the advertising
// SDK's banner at the top edge, so the banner never hides a control.
#pragma once

namespace scenes::layout {

inline constexpr float kBarButton = 80;        // square buttons
inline constexpr float kBarButtonY = 8;        // (kTopBarH - kBarButton) / 2
inline constexpr float kPitchDownX = 16;
inline constexpr float kPitchLabelX = 100;
inline constexpr float kPitchLabelW = 140;
inline constexpr float kPitchUpX = 244;
inline constexpr float kCouplerX = 332;
inline constexpr float kCouplerW = 136;        // the coupler's picture is wider
inline constexpr float kBannerGapX = 480;      // the banner's 320 x 50 at the top edge
inline constexpr float kBannerGapW = 320;
inline constexpr float kMusicNoteX = 808;
inline constexpr float kZoomOutX = 896;
inline constexpr float kZoomInX = 984;
inline constexpr float kSettingsX = 1088;
inline constexpr float kTopBarCloseX = 1184;   // the open button sits here while the bar is away

}  // namespace scenes::layout
