// Every picture the app's scenes name, registered with the desktop renderer. A new
// picture is one line here and its painter beside the others in this folder.
#include <algorithm>
#include <cmath>

#include "scenes/Scenes.h"
#include "scenes/art/Art.h"

#include "platform/sdk/AdLayer.h"

namespace scenes {

void RegisterPictures() {
  using namespace art;
  using desktop::RegisterPicture;
  RegisterPicture("woodFrame", [](Raster& r, Fonts&, float u) { PaintWoodFrame(r, u); });
  // The computer key's cap around its letter: an outlined, rounded square, so that
  // nobody reads the letter as a note.
  for (bool dark : {false, true}) {
    RegisterPicture(dark ? "keyCapOnBlack" : "keyCap", [dark](Raster& r, Fonts&, float) {
      const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
      const float line = std::max(1.5f, std::min(w, h) * 0.07f), radius = std::min(w, h) * 0.22f;
      const RGBA ink = dark ? desktop::Hex(0xE8D9B5) : desktop::Hex(0x6B4A2B);
      r.Fill(0, 0, w, h, [&](P2 p) { return std::fabs(desktop::sdf::Box(p, line, line, w - 2 * line, h - 2 * line, radius)) - line / 2; },
             [&](P2) { return ink; });
    });
  }
  RegisterPicture("whiteKey", [](Raster& r, Fonts&, float u) { PaintWhiteKey(r, u, false); });
  RegisterPicture("whiteKeyPressed", [](Raster& r, Fonts&, float u) { PaintWhiteKey(r, u, true); });
  RegisterPicture("blackKey", [](Raster& r, Fonts&, float u) { PaintBlackKey(r, u, false); });
  RegisterPicture("blackKeyPressed", [](Raster& r, Fonts&, float u) { PaintBlackKey(r, u, true); });
  RegisterPicture("scrollbarTrack", [](Raster& r, Fonts&, float u) { PaintScrollbarTrack(r, u); });
  RegisterPicture("scrollbarHandle", [](Raster& r, Fonts&, float u) { PaintScrollbarHandle(r, u); });
  RegisterPicture("coupleBtnOn", [](Raster& r, Fonts& f, float u) { PaintCoupler(r, f, u, true); });
  RegisterPicture("coupleBtnOff", [](Raster& r, Fonts& f, float u) { PaintCoupler(r, f, u, false); });
  RegisterPicture("recordingOn", [](Raster& r, Fonts& f, float u) { PaintRecordButton(r, f, u, true); });
  RegisterPicture("recordingOff", [](Raster& r, Fonts& f, float u) { PaintRecordButton(r, f, u, false); });
  RegisterPicture("soundButton", [](Raster& r, Fonts& f, float u) { PaintSoundButton(r, f, u); });
  RegisterPicture("soundControl", [](Raster& r, Fonts&, float u) { PaintSoundControl(r, u, false); });
  RegisterPicture("soundControlOn", [](Raster& r, Fonts&, float u) { PaintSoundControl(r, u, true); });
  RegisterPicture("westernNote", [](Raster& r, Fonts& f, float u) { PaintNoteMode(r, f, u, NoteMode::Western); });
  RegisterPicture("indianNote", [](Raster& r, Fonts& f, float u) { PaintNoteMode(r, f, u, NoteMode::Indian); });
  RegisterPicture("noMusicNote", [](Raster& r, Fonts& f, float u) { PaintNoteMode(r, f, u, NoteMode::None); });
  RegisterPicture("advert", [](Raster& r, Fonts& f, float u) { PaintAdvert(r, f, u); });
  RegisterPicture("startupPlate", [](Raster& r, Fonts&, float u) { PaintStartupPlate(r, u); });
  RegisterPicture("dialogShade", [](Raster& r, Fonts&, float) { PaintDialogShade(r); });
  RegisterPicture("dialogButton", [](Raster& r, Fonts&, float u) { PaintDialogButton(r, u, false); });
  RegisterPicture("dialogButtonStrong", [](Raster& r, Fonts&, float u) { PaintDialogButton(r, u, true); });
  // The settings bar's row icons, in the ink of the rows' text.
  for (const char* icon : {"mailIcon", "rateIcon", "otherAppIcon", "privacyIcon", "eulaIcon", "advertIcon",
                           "shareIcon", "channelIcon", "exitIcon"})
    RegisterPicture(icon, [name = std::string(icon)](Raster& r, Fonts& f, float) { PaintIcon(r, f, name, kInk); });
  RegisterPicture(sdk::kBannerAdPicture, [](Raster& r, Fonts& f, float u) { PaintTestBanner(r, f, u); });
  RegisterPicture(sdk::kInterstitialAdPicture,
                  [](Raster& r, Fonts& f, float u) { PaintTestFullScreenAd(r, f, u, "Interstitial"); });
  RegisterPicture(sdk::kAppOpenAdPicture,
                  [](Raster& r, Fonts& f, float u) { PaintTestFullScreenAd(r, f, u, "App open"); });
  RegisterPicture(sdk::kAdClosePicture, [](Raster& r, Fonts& f, float u) { PaintTestAdClose(r, f, u); });
  RegisterPicture("appIcon", [](Raster& r, Fonts&, float) { PaintAppIcon(r); });

  // Panels, dialogs, bars and list rows by the end of their name, so a new panel looks
  // like the others without a line here.
  const std::pair<const char*, Backdrop> backdrops[] = {
      {"bars", Backdrop::Bar}, {"panels", Backdrop::Panel}, {"rows", Backdrop::Row}};
  for (const auto& entry : backdrops) {
    const Backdrop backdrop = entry.second;  // a plain copy: clang 14 cannot capture a structured binding
    desktop::RegisterPictureFamily(entry.first, [backdrop](const std::string& name) { return BackdropFor(name) == backdrop; },
                                   [backdrop](Raster& r, Fonts&, float u) { PaintBackdrop(r, u, backdrop); });
  }
  desktop::SetButtonPainter(PaintButtonFace);
}

}  // namespace scenes
