// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The media command strings the game plays its move sound with, over a real audio output:
//
//   open <file> alias <name>   reads a WAVE file (relative to the working directory) and makes
//                              an output for it; <file> may be in double quotes
//   play <name> [from 0]       starts from the beginning, also when still playing; returns at once;
//                              fails when the output finds no audio output, which for the real
//                              one is looked for at its first play
//   status <name> mode         answers "playing" or "stopped"
//   close <name> | close all   stops and closes
//
// Command words and names are case-insensitive. The status is told by our own clock, "playing"
// until the start of playback plus the sound's length: the caller polls it in a busy loop on
// the UI thread, where nothing the audio output reports would ever be delivered.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/wave_player.h"

namespace platform {

class SoundCommands {
 public:
  using Clock = std::function<int64_t()>;  // milliseconds, monotonic
  using OutputFactory = std::function<std::unique_ptr<SoundOutput>(const PcmSound&)>;

  enum Error : int {
    kOk = 0,
    kUnknownCommand,
    kBadArguments,
    kFileNotFound,
    kNotWave,
    kNoOutput,
    kUnknownAlias,
    kAliasInUse,
  };

  // Empty arguments take the steady clock and WavePlayer::Open.
  explicit SoundCommands(Clock clock = {}, OutputFactory outputs = {});
  ~SoundCommands();  // closes all
  SoundCommands(const SoundCommands&) = delete;
  SoundCommands& operator=(const SoundCommands&) = delete;

  // 0 on success, else an Error. `reply`, when given, is emptied and then receives the answer of
  // a status command.
  int Send(const QString& command, QString* reply = nullptr);

  bool isOpen(const QString& alias) const;
  int64_t lengthMs(const QString& alias) const;  // 0 when not open
  int64_t now() const { return clock_(); }

 private:
  struct Device {
    int64_t lengthMs = 0;
    std::unique_ptr<SoundOutput> output;
    std::optional<int64_t> playedAt;
  };

  int open(const QStringList& words);
  int play(const QStringList& words);
  int status(const QStringList& words, QString* reply) const;
  int close(const QStringList& words);

  Clock clock_;
  OutputFactory outputs_;
  std::map<QString, Device> devices_;  // by lower-case alias
};

// Plays `alias` from its start and waits until its status says "stopped", sleeping a millisecond
// between queries; gives up at the sound's length plus 500 ms, and returns at once when the
// device is not open.
void PlayAndWait(SoundCommands& sound, const QString& alias);

}  // namespace platform
