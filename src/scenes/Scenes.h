// The app's scenes: "first" (start-up) and "main" (the instrument).
#pragma once

namespace engine {
class Engine;
class Scene;
class GameObject;
}  // namespace engine

namespace scenes {

// The scenes; and the pictures they name (RegisterPictures, once per engine: the
// start-up does it before the window takes its icon).
void RegisterScenes(engine::Engine& engine);
void RegisterPictures();

void BuildFirstScene(engine::Scene& scene);
void BuildMainScene(engine::Scene& scene);

// What both scenes stand on: the main camera, and the canvas spanning the view (with
// the scene's ScreenFit) under the wooden frame that fills it. Returns the canvas.
engine::GameObject* BuildCanvas(engine::Scene& scene);

// Pieces of the main scene, each in its own file.
engine::GameObject* BuildKeyboard(engine::Scene& scene, engine::GameObject* canvas);
// The top bar: pitch, coupler, note labels, zoom. `keyboard` carries the KeyController.
engine::GameObject* BuildTopBar(engine::Scene& scene, engine::GameObject* canvas, engine::GameObject* keyboard);
// The house-advert panel and the advertising components; returns the panel's object.
engine::GameObject* BuildAds(engine::Scene& scene, engine::GameObject* canvas);
// The record button, the recordings panel and the mute notice.
void BuildRecording(engine::Scene& scene, engine::GameObject* canvas);
// The settings bar (opened by the top bar's SettingsButton) and the analytics component.
void BuildSettings(engine::Scene& scene, engine::GameObject* canvas);
// The sound panel (opened by the top bar's SoundButton): scale changer, reed stops,
// lower coupler, drone, volume, reverb, raga, what a take records.
void BuildSoundPanel(engine::Scene& scene, engine::GameObject* canvas, engine::GameObject* keyboard);
// The window's notice (links, sound, MIDI, push messages), above the bars and panels.
void BuildNotice(engine::Scene& scene, engine::GameObject* canvas);
// The exit dialog, above everything else (asked by the settings bar's ExitButton).
void BuildExitDialog(engine::Scene& scene, engine::GameObject* canvas);

}  // namespace scenes
