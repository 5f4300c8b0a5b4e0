#pragma once

// A WAVE file read into memory, and a player for it on the default audio output.
//
// The player runs its QAudioSink on a thread of its own with its own event loop, so the sound
// goes on while the thread that asked for it is blocked: the move sound is waited for in a busy
// loop on the UI thread, where no event of ours would be delivered until it has finished.

#include <QAudioDevice>
#include <QAudioFormat>
#include <QByteArray>
#include <QString>
#include <QThread>
#include <cstdint>
#include <memory>

class QAudioSink;
class QBuffer;

namespace platform {

struct PcmSound {
  QAudioFormat format;
  QByteArray samples;    // whole frames only
  int64_t lengthMs = 0;  // rounded up, so a waiter never stops before the last frame
};

enum class WavStatus { kOk, kMissing, kNotWave };

// Reads a RIFF WAVE file of integer PCM (8, 16 or 32 bit) or 32-bit float samples.
WavStatus ReadWav(const QString& path, PcmSound* sound);

// What a sound command device plays through; tests put a fake in its place.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // Starts from the first sample, also when still playing; returns at once.
  virtual void play() = 0;
};

class WavePlayer final : public SoundOutput {
 public:
  // Null when there is no audio output (no sound server) or it cannot take the sound's format.
  // The output stream itself is opened at the first play.
  static std::unique_ptr<SoundOutput> Open(const PcmSound& sound);
  ~WavePlayer() override;  // stops the sound
  void play() override;

 private:
  WavePlayer(const QAudioDevice& device, const PcmSound& sound);
  void Start();

  QAudioDevice device_;
  QAudioFormat format_;
  QThread thread_;
  QObject* worker_ = nullptr;  // lives in thread_ and owns the two below, which live there too
  QBuffer* buffer_ = nullptr;
  QAudioSink* sink_ = nullptr;
  QByteArray samples_;
};

}  // namespace platform
