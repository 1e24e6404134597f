// The record button's component: the first press starts a take from the default
// microphone (asking for permission first when it is missing), the next press cuts the
// take to what was recorded and saves it as a 16-bit PCM WAV file,
// "recording-<Unix ms>.wav", in the app's persistent data directory.
//
// A take is written aside (engine::AtomicFile) and given its name only once it is whole
// and on the disk, so a crash or a full disk never leaves a half-written ".wav" behind
// and nothing planted in the data directory can turn a save into a write elsewhere. The
// name is never taken from anything already there: when "recording-<ms>.wav" exists (a
// second instance, a clock set back) the next free millisecond is used. The stop press
// hands the take to the engine's save thread, so the frame never waits for the disk;
// quitting waits for it. Temporary files left by a save that was interrupted (a kill, a
// power cut) are removed when the recorder starts; one that another instance of the app
// is still writing is locked and stays.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/ui/Sprite.h"
#include "recording/RecordingFileStream.h"
#include "base/Logger.h"

namespace engine {
class AudioSource;
class Image;
}  // namespace engine

namespace OV {

class MicrophoneNotice;

class AudioRecorder : public engine::Component {
  SONARIS_COMPONENT(AudioRecorder)
 public:
  Logger logger{"AudioRecorder"};
  static constexpr int HEADER_SIZE = 44;
  engine::Sprite recordingOn;
  engine::Sprite recordingOff;
  engine::AudioSource* audioSource = nullptr;
  bool isRecordingOn = false;
  engine::Image* buttonImage = nullptr;
  // Says in the window when a take cannot start; may be left empty.
  MicrophoneNotice* notice = nullptr;

  // Listens for the app going to the background.
  void Awake() override;
  // Also removes the temporary files of interrupted saves, with one line if there were any.
  void Start() override;
  // Closing the app while a take runs stops it and saves it.
  void OnDestroy() override;
  // On a phone an app in the background is ended without warning: a take running when
  // it goes there is stopped and saved as at closing, and the microphone stops. Coming
  // back finds the recorder idle and the button off.
  void OnApplicationPause(bool paused);

  void OnRecordingButtonPressed();
  // While a take of the instrument runs: moves what the mixer put out since the last
  // frame into the take.
  void Update() override;
  engine::Routine AskMicrophonePermission();
  std::string GetRecordingFileName() const;
  void EndRecording(engine::AudioSource* source);
  // True when the take is on disk (under its name, or the next free one: logged);
  // false (logged) otherwise.
  bool Save(const std::string& path, std::string filename, const engine::AudioClip* clip);
  // Save on the engine's save thread; its lines come on a later frame.
  void SaveInBackground(const std::string& path, std::string filename, std::shared_ptr<const engine::AudioClip> clip);
  // Starts the file aside of `filepath`; positioned after the reserved header.
  static std::unique_ptr<RecordingFileStream> CreateEmpty(const std::string& filepath);
  static void ConvertAndWrite(RecordingFileStream& fileStream, const engine::AudioClip& clip);
  static void WriteHeader(RecordingFileStream& fileStream, const engine::AudioClip& clip);

  struct SaveResult {
    bool ok = false;
    std::string savedAs;  // the file name it got
    std::string error;
  };
  // The file work of a save, on any thread: no line, no state.
  static SaveResult WriteTake(const std::string& path, const std::string& filename, const engine::AudioClip& clip);
  static void Report(const Logger& logger, const std::string& filename, const SaveResult& result);
  // The name to try after `step` names were taken: "recording-<ms + step>.wav" for a
  // take's name, "<stem>-<step><ending>" for any other.
  static std::string NameAfter(const std::string& filename, int step);
  static constexpr int kNameAttempts = 1000;
  static bool IsRecordingName(const std::string& name);

  // The rate of a take for the default microphone's capabilities (0 and 0: any rate).
  static int ChooseFrequency(int minFreq, int maxFreq);
  // One sample as the file holds it: scaled by 32767, clamped to -32767..32767 and
  // truncated toward zero; NaN gives 0.
  static int16_t ConvertSample(float v);
  // Converts `count` samples to little-endian 16-bit bytes (2 * count of them).
  static void ConvertSamples(const float* in, size_t count, uint8_t* out);
  // Where a take of that name is written while it is incomplete: a new, unpredictable
  // name at every call.
  static std::string TemporaryPath(const std::string& directory, const std::string& filename);
  // True for the names TemporaryPath gives takes of GetRecordingFileName (and the fixed
  // ".recording-<ms>.wav.part" of earlier versions).
  static bool IsTemporaryTakeName(const std::string& name);
  // Removes the regular files of `directory` with such names that no save holds;
  // returns how many.
  static int RemoveUnfinishedSaves(const std::string& directory);

  static constexpr int kTakeSeconds = 300;
  // The most sound a take can hold: 300 s at the highest rate the recorder uses, 48000 Hz,
  // 16-bit mono. Files that claim more are not takes of ours and are not loaded.
  static constexpr uint64_t kLongestTakeBytes = uint64_t{kTakeSeconds} * 48000 * 2;

 private:
  void StopAndSave();
  // The start of both saves: ".wav" added to `filename` where it lacks one, the path
  // logged; false, with its line, when there is no clip to save.
  bool BeginSave(const std::string& path, std::string& filename, bool hasClip) const;
  // A take of what the speakers get (the mixer's output, mono, 48000 Hz), and with
  // `withMicrophone` the microphone's sound mixed into it.
  void StartInstrumentTake(bool withMicrophone);
  void DrainInstrument();
  // Cuts the instrument take to what was recorded and mixes the microphone's part in.
  void EndInstrumentTake(engine::AudioSource* source);
  bool instrumentTake_ = false;
  int instrumentFrames_ = 0;  // written into the take so far
  std::shared_ptr<engine::AudioClip> microphonePart_;
  size_t pauseListener_ = 0;
};

}  // namespace OV
