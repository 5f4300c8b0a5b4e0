// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound_commands.h"

#include <chrono>
#include <thread>

namespace platform {
namespace {

// Added to the sound's length in PlayAndWait, so its deadline falls after the moment status()
// turns to "stopped"; the status normally ends the wait, and the deadline is a backstop.
constexpr int64_t kWaitSlackMs = 500;

int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Words separated by blanks; a word in double quotes may hold blanks (a file name).
QStringList SplitWords(const QString& command) {
  // For example, open "a b.wav" alias x gives the four words open, a b.wav, alias and x. A quote
  // counts only at the start of a word, and "" gives an empty word.
  QStringList words;
  int i = 0;
  const int n = command.size();
  while (i < n) {
    while (i < n && command[i].isSpace()) ++i;
    if (i == n) break;
    if (command[i] == u'"') {
      const int close = command.indexOf(u'"', i + 1);
      // Without a closing quote the word runs to the end of the command; i then becomes n + 1,
      // which ends the outer loop.
      const int end = close < 0 ? n : close;
      words << command.mid(i + 1, end - i - 1);
      i = end + 1;
    } else {
      const int start = i;
      while (i < n && !command[i].isSpace()) ++i;
      words << command.mid(start, i - start);
    }
  }
  return words;
}

bool Is(const QString& word, const char* expected) {
  return word.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

}  // namespace

SoundCommands::SoundCommands(Clock clock, OutputFactory outputs)
    : clock_(clock ? std::move(clock) : Clock(SteadyMs)),
      outputs_(outputs ? std::move(outputs) : OutputFactory(WavePlayer::Open)) {}

SoundCommands::~SoundCommands() { devices_.clear(); }

int SoundCommands::Send(const QString& command, QString* reply) {
  if (reply) reply->clear();
  const QStringList words = SplitWords(command);
  // An empty or blank command stops here, so words[0] exists for the comparisons below.
  if (words.isEmpty()) return kUnknownCommand;
  if (Is(words[0], "open")) return open(words);
  if (Is(words[0], "play")) return play(words);
  if (Is(words[0], "status")) return status(words, reply);
  if (Is(words[0], "close")) return close(words);
  return kUnknownCommand;
}

bool SoundCommands::isOpen(const QString& alias) const {
  return devices_.count(alias.toLower()) != 0;
}

int64_t SoundCommands::lengthMs(const QString& alias) const {
  const auto it = devices_.find(alias.toLower());
  return it == devices_.end() ? 0 : it->second.lengthMs;
}

int SoundCommands::open(const QStringList& words) {
  if (words.size() != 4 || !Is(words[2], "alias")) return kBadArguments;
  const QString alias = words[3].toLower();
  // Checked before the file is read, and needed because the assignment at the end would replace
  // the device already open under this name.
  if (devices_.count(alias)) return kAliasInUse;
  PcmSound sound;
  switch (ReadWav(words[1], &sound)) {
    case WavStatus::kMissing: return kFileNotFound;
    case WavStatus::kNotWave: return kNotWave;
    case WavStatus::kOk: break;
  }
  std::unique_ptr<SoundOutput> output = outputs_(sound);
  if (!output) return kNoOutput;
  // Stored only once the file and the output are both there, so a failed open leaves no entry. The
  // empty playedAt makes status() answer "stopped" until the first play.
  devices_[alias] = Device{sound.lengthMs, std::move(output), std::nullopt};
  return kOk;
}

// Only a start from the beginning is ever asked for.
int SoundCommands::play(const QStringList& words) {
  const bool fromStart = words.size() == 2 ||
      (words.size() == 4 && Is(words[2], "from") && words[3] == QLatin1String("0"));
  if (!fromStart) return kBadArguments;
  const auto it = devices_.find(words[1].toLower());
  if (it == devices_.end()) return kUnknownAlias;
  // The clock starts once the output has the sound: the first play also
  // opens the output's stream, which takes a moment.
  if (!it->second.output->play()) {
    // Nothing sounds, so there is nothing to wait for.
    it->second.playedAt.reset();
    return kNoOutput;
  }
  it->second.playedAt = clock_();
  return kOk;
}

int SoundCommands::status(const QStringList& words, QString* reply) const {
  if (words.size() != 3 || !Is(words[2], "mode")) return kBadArguments;
  const auto it = devices_.find(words[1].toLower());
  if (it == devices_.end()) return kUnknownAlias;
  const Device& device = it->second;
  // An empty playedAt short-circuits before it is dereferenced. A 300 ms sound started at 1000 is
  // "playing" up to 1299 and "stopped" from 1300.
  const bool playing = device.playedAt && clock_() < *device.playedAt + device.lengthMs;
  if (reply) *reply = playing ? QStringLiteral("playing") : QStringLiteral("stopped");
  return kOk;
}

int SoundCommands::close(const QStringList& words) {
  if (words.size() != 2) return kBadArguments;
  // Tested before the lookup, so a device opened under the name "all" cannot be closed on its own.
  if (Is(words[1], "all")) {
    devices_.clear();
    return kOk;
  }
  // Erasing the entry also destroys the output it owns; a count of 0 means no such name was open.
  return devices_.erase(words[1].toLower()) ? kOk : kUnknownAlias;
}

void PlayAndWait(SoundCommands& sound, const QString& alias) {
  if (!sound.isOpen(alias)) return;
  sound.Send(QStringLiteral("Play %1 from 0").arg(alias));
  // The result of the play is not needed: a failed start clears playedAt, so the first query
  // answers "stopped". With a 300 ms sound and the clock at 1000, the limit is 1800.
  const int64_t giveUpAt = sound.now() + sound.lengthMs(alias) + kWaitSlackMs;
  const QString query = QStringLiteral("Status %1 mode").arg(alias);
  QString reply;
  while (sound.Send(query, &reply) == SoundCommands::kOk &&
         reply.left(7) != QLatin1String("stopped") && sound.now() < giveUpAt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace platform
