// SPDX-License-Identifier: GPL-3.0-or-later
// What a flood of chat costs the window: 100,000 lines of 987 characters
// from the peer, handed to a shown main window's receive path in pieces of
// one socket read, with 会話の履歴 closed and open. The counter is how far
// the process grew (VmRSS) from before the flood to after it; the history
// holds a bounded number of lines, so that should stay well within tens of
// MiB whatever the flood's length. Run each alone (--benchmark_filter) for
// the growth of a fresh process.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>

#include "game/game_parts.h"
#include "mainwindow/form1.h"
#include "mainwindow/window_parts.h"
#include "net/message_framer.h"
#include "net/messaging.h"
#include "platform/client_window.h"

namespace {

// MYORUTO_CHAT_FLOOD_LINES makes it shorter, for the tests' brief run.
int FloodLines() {
  const int lines = qEnvironmentVariableIntValue("MYORUTO_CHAT_FLOOD_LINES");
  return lines > 0 ? lines : 100000;
}
constexpr int kLineCharacters = 987;
constexpr int kReceipt = 64 * 1024;  // one read of the socket
constexpr int kKindBytes = 24;

double ResidentMiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ')[0].toDouble() / 1024;
  }
  return 0;
}

QByteArray Line(int number) {
  const QString head = QString::number(number) + QChar(0x3000);
  return net::EncodeUtf16Le("SYOUGI_MSG4:" + head +
                            QString(kLineCharacters - head.size(), QChar(0x3042 + number % 80)));
}

struct Shown {
  QTemporaryDir dir;
  std::unique_ptr<mainwindow::Form1> form;

  Shown() {
    mainwindow::Form1Options o;
    o.programDir = dir.path();
    o.messageBox = [](const QString&) {};
    o.soundOutputs = [](const platform::PcmSound&) {
      return std::unique_ptr<platform::SoundOutput>();
    };
    form = std::make_unique<mainwindow::Form1>(o);
    form->show();
    game::PartsOf(form->game()).State.Connected = true;
  }
};

// The flood in receipts of one read each, the next handed in once the
// lines begun in the last have all been answered, as TCP holds the peer
// back while the queue is handled; false when the window fell behind.
bool Flood(net::Messaging& received) {
  const int kLines = FloodLines();
  QByteArray pending;
  std::deque<qsizetype> starts;  // of the lines not yet sure to be answered
  qsizetype sent = 0;            // bytes handed in
  int made = 0;
  int begun = 0;
  const QDeadlineTimer deadline(600000);
  while (made < kLines || !pending.isEmpty()) {
    while (made < kLines && pending.size() < kReceipt) {
      starts.push_back(sent + pending.size());
      pending += Line(++made);
    }
    const QByteArray receipt = pending.left(kReceipt);
    pending.remove(0, receipt.size());
    sent += receipt.size();
    received.InjectReceipt(receipt);
    while (!starts.empty() && starts.front() + kKindBytes <= sent) {
      starts.pop_front();
      ++begun;
    }
    while (received.Acknowledgements() < begun) {
      if (deadline.hasExpired()) return false;
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
  }
  return received.Acknowledgements() == kLines;
}

void BM_ChatFlood(benchmark::State& state, bool historyOpen) {
  for (auto _ : state) {
    Shown shown;
    if (historyOpen) window_parts::Of(*shown.form).mnuHistory->trigger();
    QApplication::processEvents();
    malloc_trim(0);
    const double before = ResidentMiB();
    const bool ok = Flood(game::PartsOf(shown.form->game()).Messaging);
    QApplication::processEvents();
    state.counters["grown_MiB"] = ResidentMiB() - before;
    if (!ok) state.SkipWithError("the window did not answer every line");
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_ChatFlood, history_closed, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ChatFlood, history_open, true)->Iterations(1)->Unit(benchmark::kSecond);
