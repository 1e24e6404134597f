// A sound voice on a scene object: one clip, started from its beginning, stopped,
// asked whether it plays, with a pitch (speed factor) and a volume; whether it loops,
// how it rises and rings down, and whether it draws on the shared bellows (see Mixer).
// The mixer does the sound; this is the main thread's handle to one of its voices.
//
// A source may carry layers: further sources it owns that start, stop, loop and follow
// its pitch and volume with it, each with its own clip (the other reeds of one key). A
// layer without a clip stays silent and costs no mixer voice. IsPlaying is the source's
// own. Muting a source silences it (and takes it off the bellows) while it goes on
// playing, so its layers can sound alone.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace engine {

class AudioSource : public Component {
  SONARIS_COMPONENT(AudioSource)
 public:
  AudioSource();
  AudioSource(const AudioSource& other);
  ~AudioSource() override;

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  void SetClip(std::shared_ptr<AudioClip> clip);

  void Play();
  void Stop();
  bool IsPlaying() const;

  float pitch() const { return pitch_; }
  void SetPitch(float pitch);
  float volume() const { return volume_; }
  void SetVolume(float volume);
  bool loop() const { return loop_; }
  void SetLoop(bool loop);
  float attack() const { return attack_; }
  void SetAttack(float seconds);
  float release() const { return release_; }
  void SetRelease(float seconds);
  bool bellows() const { return bellows_; }
  void SetBellows(bool onBellows);
  bool mute() const { return mute_; }
  void SetMute(bool mute);

  // A new layer, owned by this source and set up like it (pitch, volume, loop); its
  // attack, release, bellows and clip are the caller's.
  AudioSource* AddLayer();
  const std::vector<std::unique_ptr<AudioSource>>& layers() const { return layers_; }

 private:
  void EnsureVoice();
  std::shared_ptr<AudioClip> clip_;
  float pitch_ = 1;
  float volume_ = 1;
  bool loop_ = false;
  float attack_ = 0;
  float release_ = 0;
  bool bellows_ = false;
  bool mute_ = false;
  int voice_ = -1;
  std::vector<std::unique_ptr<AudioSource>> layers_;
};

}  // namespace engine
