/*
 * Holds a source's sound settings and passes them to a mixer voice, which is created at the first
 * Play with a clip. Before that the setters only store their values; EnsureVoice then hands all of
 * them over, and later changes go straight through. Play, Stop, pitch, volume and loop also reach
 * the layers, while clip, mute, attack, release and bellows concern this source alone.
 */
#include "platform/sound/AudioSource.h"

#include <algorithm>

#include "platform/audio/Mixer.h"
#include "platform/core/Engine.h"

namespace engine {

AudioSource::AudioSource() = default;

// voice_ is not copied, because each source destroys its own voice. The copy also starts unmuted
// and without layers.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other), clip_(other.clip_), pitch_(other.pitch_), volume_(other.volume_),
      loop_(other.loop_), attack_(other.attack_), release_(other.release_), bellows_(other.bellows_) {}

AudioSource::~AudioSource() {
  if (voice_ >= 0) Engine::Get().mixer().DestroyVoice(voice_);
}

void AudioSource::EnsureVoice() {
  if (voice_ >= 0) return;
  Mixer& mixer = Engine::Get().mixer();
  voice_ = mixer.CreateVoice();
  // voice_ stays negative when the mixer gives no voice, so the next Play tries again.
  if (voice_ < 0) return;
  mixer.SetClip(voice_, clip_);
  mixer.SetPitch(voice_, pitch_);
  mixer.SetVolume(voice_, mute_ ? 0.0f : volume_);
  mixer.SetLoop(voice_, loop_);
  mixer.SetAttack(voice_, attack_);
  mixer.SetRelease(voice_, release_);
  mixer.SetBellows(voice_, bellows_ && !mute_);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  clip_ = std::move(clip);
  if (voice_ >= 0) Engine::Get().mixer().SetClip(voice_, clip_);
}

void AudioSource::Play() {
  // Without a clip the layers are not started either.
  if (!clip_) return;
  EnsureVoice();
  if (voice_ >= 0) Engine::Get().mixer().Play(voice_);
  for (auto& layer : layers_) layer->Play();
}

void AudioSource::Stop() {
  if (voice_ >= 0) Engine::Get().mixer().Stop(voice_);
  for (auto& layer : layers_) layer->Stop();
}

bool AudioSource::IsPlaying() const {
  return voice_ >= 0 && Engine::Get().mixer().IsPlaying(voice_);
}

void AudioSource::SetPitch(float pitch) {
  pitch_ = pitch;
  if (voice_ >= 0) Engine::Get().mixer().SetPitch(voice_, pitch_);
  for (auto& layer : layers_) layer->SetPitch(pitch);
}

void AudioSource::SetVolume(float volume) {
  // volume_ keeps the wanted level even while muted, so unmuting brings it back. 1.5 is stored as
  // 1.
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (voice_ >= 0) Engine::Get().mixer().SetVolume(voice_, mute_ ? 0.0f : volume_);
  for (auto& layer : layers_) layer->SetVolume(volume);
}

void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  if (voice_ >= 0) Engine::Get().mixer().SetLoop(voice_, loop_);
  for (auto& layer : layers_) layer->SetLoop(loop);
}

void AudioSource::SetMute(bool mute) {
  if (mute == mute_) return;
  mute_ = mute;
  // Without a voice the flag is enough, since EnsureVoice applies it later.
  if (voice_ < 0) return;
  Mixer& mixer = Engine::Get().mixer();
  mixer.SetVolume(voice_, mute_ ? 0.0f : volume_);
  mixer.SetBellows(voice_, bellows_ && !mute_);
}

AudioSource* AudioSource::AddLayer() {
  auto layer = std::make_unique<AudioSource>();
  layer->pitch_ = pitch_;
  layer->volume_ = volume_;
  layer->loop_ = loop_;
  // Layers are held by pointer, so the address returned stays valid when more are added.
  layers_.push_back(std::move(layer));
  return layers_.back().get();
}

}  // namespace engine

namespace engine {

void AudioSource::SetAttack(float seconds) {
  attack_ = std::max(0.0f, seconds);
  if (voice_ >= 0) Engine::Get().mixer().SetAttack(voice_, attack_);
}

void AudioSource::SetRelease(float seconds) {
  release_ = std::max(0.0f, seconds);
  if (voice_ >= 0) Engine::Get().mixer().SetRelease(voice_, release_);
}

void AudioSource::SetBellows(bool onBellows) {
  // Remembered while muted too, and applied when SetMute lifts the mute.
  bellows_ = onBellows;
  if (voice_ >= 0) Engine::Get().mixer().SetBellows(voice_, bellows_ && !mute_);
}

}  // namespace engine
