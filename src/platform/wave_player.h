// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A WAVE file read into memory, and a player for it on the default audio output.

#include <QAudioFormat>
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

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
  // Starts from the first sample, also when still playing; returns at once,
  // false when nothing can be played (no audio output).
  virtual bool play() = 0;
};

// The default audio output. Made at once, it holds the sound only: the audio
// system is loaded, and the output and its stream opened, at the first play
// (from the module beside the program, audio/sink_player.cpp), so that a game
// never moved in never loads it.
class WavePlayer final : public SoundOutput {
 public:
  static std::unique_ptr<SoundOutput> Open(const PcmSound& sound);
  ~WavePlayer() override;  // stops the sound
  // False, at once, when the audio system or an output that takes the
  // sound's format cannot be had; the first answer stands.
  bool play() override;

 private:
  explicit WavePlayer(const PcmSound& sound) : sound_(sound) {}

  PcmSound sound_;
  bool tried_ = false;
  std::unique_ptr<SoundOutput> output_;
};

}  // namespace platform
