// Where the top bar's controls sit, in pixels of the 1280 x 720 screen, within the bar
// (which spans its top kTopBarH).
#pragma once

namespace scenes::layout {

inline constexpr float kBarButton = 80;        // square buttons
inline constexpr float kBarButtonY = 8;        // (kTopBarH - kBarButton) / 2
inline constexpr float kPitchDownX = 24;
inline constexpr float kPitchLabelX = 112;
inline constexpr float kPitchLabelW = 150;
inline constexpr float kPitchUpX = 270;
inline constexpr float kSoundX = 362;          // opens the sound panel
inline constexpr float kCouplerX = 456;
inline constexpr float kCouplerW = 136;        // the coupler's picture is wider
inline constexpr float kMusicNoteX = 608;
inline constexpr float kZoomOutX = 744;
inline constexpr float kZoomInX = 840;
inline constexpr float kSettingsX = 944;
// The bar's close button, a narrow tab at the right end; the open button takes its place
// while the bar is away.
inline constexpr float kTopBarCloseX = 1232;
inline constexpr float kTopBarCloseW = 44;

}  // namespace scenes::layout
