// SPDX-License-Identifier: GPL-3.0-or-later
// The move sound's way into the audio system, built as a module of its own.
//
// Qt's audio, and with it the sound server's client library and the codecs
// that library brings, cost the game about a tenth of its memory from the
// moment they are loaded; the game loads this module at its first move
// instead of at start-up (see WavePlayer), so a game that is only looked at
// never carries them.
//
// The player runs its QAudioSink on a thread of its own with its own event
// loop, so the sound goes on while the thread that asked for it is blocked:
// the move sound is waited for in a busy loop on the UI thread, where no event
// of ours would be delivered until it has finished.
#include <QAudioDevice>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QThread>

#include "platform/wave_player.h"

namespace platform {
namespace {

class SinkPlayer final : public SoundOutput {
 public:
  SinkPlayer(const QAudioDevice& device, const PcmSound& sound) : samples_(sound.samples) {
    thread_.setObjectName(QStringLiteral("sound"));
    thread_.start();
    worker_ = new QObject;
    worker_->moveToThread(&thread_);
    const QAudioFormat format = sound.format;
    QMetaObject::invokeMethod(worker_, [this, device, format] {
      buffer_ = new QBuffer(&samples_, worker_);
      buffer_->open(QIODevice::ReadOnly);
      sink_ = new QAudioSink(device, format, worker_);
    }, Qt::BlockingQueuedConnection);
  }

  ~SinkPlayer() override {
    QMetaObject::invokeMethod(worker_, [this] {
      sink_->stop();
      delete worker_;
    }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
  }

  bool play() override {
    QMetaObject::invokeMethod(worker_, [this] {
      sink_->stop();
      buffer_->seek(0);
      sink_->start(buffer_);
    }, Qt::QueuedConnection);
    return true;
  }

 private:
  QThread thread_;
  QObject* worker_ = nullptr;  // lives in thread_ and owns the two below, which live there too
  QBuffer* buffer_ = nullptr;
  QAudioSink* sink_ = nullptr;
  QByteArray samples_;
};

}  // namespace
}  // namespace platform

// Null when there is no audio output (no sound server) or it cannot take the
// sound's format.
extern "C" Q_DECL_EXPORT platform::SoundOutput* MyorutoOpenSinkPlayer(const platform::PcmSound* sound) {
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull() || !device.isFormatSupported(sound->format)) return nullptr;
  return new platform::SinkPlayer(device, *sound);
}
