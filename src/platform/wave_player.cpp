// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wave_player.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibrary>
#include <QtEndian>
#include <optional>

namespace platform {
namespace {

// Parses a RIFF WAVE file into a sample format and whole frames, and plays such a sound through an
// output created by a module loaded on demand. ReadWav checks the header, has FindChunks locate
// the format and the samples, and fills the caller's sound only once every check has passed. A
// player keeps a copy of the sound; its first play loads the module and hands the samples over,
// and later plays only call that output again.
constexpr quint16 kTagPcm = 1;
constexpr quint16 kTagFloat = 3;
constexpr quint16 kTagExtensible = 0xFFFE;
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;  // a move sound is a click, not an album

// Neither reader checks its offset: FindChunks reads a size only with eight bytes left, and
// ReadWav stays within the format bytes known to be present.
quint16 U16(const QByteArray& b, qint64 at) { return qFromLittleEndian<quint16>(b.constData() + at); }
quint32 U32(const QByteArray& b, qint64 at) { return qFromLittleEndian<quint32>(b.constData() + at); }

std::optional<QAudioFormat::SampleFormat> SampleFormatOf(quint16 tag, quint16 bits) {
  if (tag == kTagPcm && bits == 8) return QAudioFormat::UInt8;
  if (tag == kTagPcm && bits == 16) return QAudioFormat::Int16;
  if (tag == kTagPcm && bits == 32) return QAudioFormat::Int32;
  if (tag == kTagFloat && bits == 32) return QAudioFormat::Float;
  return std::nullopt;
}

struct Chunks {
  // An offset of -1 means not found; the sizes count bytes really present, which may be fewer than
  // declared.
  qint64 fmt = -1, fmtSize = 0;
  qint64 data = -1, dataSize = 0;
};

// Chunks may come in any order; a data chunk whose size runs past the end (a file cut short)
// keeps what is there.
Chunks FindChunks(const QByteArray& b) {
  Chunks c;
  qint64 at = 12;
  while (at + 8 <= b.size()) {
    const QByteArray id = b.mid(at, 4);
    const qint64 size = U32(b, at + 4);
    const qint64 body = at + 8;
    const qint64 present = std::min<qint64>(size, b.size() - body);
    if (id == "fmt " && c.fmt < 0) { c.fmt = body; c.fmtSize = present; }
    if (id == "data" && c.data < 0) { c.data = body; c.dataSize = present; }
    // Chunks are padded to an even length, so a size of 5 advances by 6. Stepping by the declared
    // size ends the loop after a chunk that was cut short.
    at = body + size + (size & 1);
  }
  return c;
}

}  // namespace

WavStatus ReadWav(const QString& path, PcmSound* sound) {
  QFile file(path);
  if (!file.exists()) return WavStatus::kMissing;
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) return WavStatus::kNotWave;
  const QByteArray b = file.readAll();
  if (b.size() < 12 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE") return WavStatus::kNotWave;
  const Chunks c = FindChunks(b);
  if (c.fmt < 0 || c.fmtSize < 16 || c.data < 0) return WavStatus::kNotWave;

  quint16 tag = U16(b, c.fmt);
  const quint16 channels = U16(b, c.fmt + 2);
  const quint32 rate = U32(b, c.fmt + 4);
  const quint16 blockAlign = U16(b, c.fmt + 12);
  const quint16 bits = U16(b, c.fmt + 14);
  // The extensible form keeps the real tag in the first two bytes of the GUID, 24 bytes into the
  // chunk.
  if (tag == kTagExtensible && c.fmtSize >= 40) tag = U16(b, c.fmt + 24);  // sub-format GUID
  const auto sampleFormat = SampleFormatOf(tag, bits);
  // Requiring the frame size to match, 2 channels * 16 / 8 = 4, also keeps zero out of the
  // division below.
  if (!sampleFormat || channels < 1 || channels > 8 || rate < 1 || rate > 384000 ||
      blockAlign != channels * bits / 8) {
    return WavStatus::kNotWave;
  }

  // An incomplete last frame is dropped: 1003 bytes in frames of 4 give 250 frames, 1000 bytes.
  const qint64 frames = c.dataSize / blockAlign;
  sound->format.setSampleFormat(*sampleFormat);
  sound->format.setChannelCount(channels);
  sound->format.setSampleRate(int(rate));
  sound->samples = b.mid(c.data, frames * blockAlign);
  sound->lengthMs = (frames * 1000 + rate - 1) / rate;
  return WavStatus::kOk;
}

std::unique_ptr<SoundOutput> WavePlayer::Open(const PcmSound& sound) {
  return std::unique_ptr<SoundOutput>(new WavePlayer(sound));
}

WavePlayer::~WavePlayer() = default;

bool WavePlayer::play() {
  // Set before loading, so a failure is not retried: output_ stays null and later calls return
  // false.
  if (!tried_) {
    tried_ = true;
    using OpenSink = SoundOutput* (*)(const PcmSound*);
    // Never unloaded: the output made by it lives until the sound is closed.
    QLibrary module(QCoreApplication::applicationDirPath() + QStringLiteral("/myoruto_audio"));
    if (auto open = reinterpret_cast<OpenSink>(module.resolve("MyorutoOpenSinkPlayer"))) {
      output_.reset(open(&sound_));
    } else {
      qWarning("The move sound cannot be played: %s", qPrintable(module.errorString()));
    }
    sound_.samples.clear();  // the output holds its own copy
  }
  return output_ && output_->play();
}

}  // namespace platform
