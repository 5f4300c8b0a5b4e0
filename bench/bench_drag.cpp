// The two things that run on every pointer move and every received move: one
// frame of the stone drag, and a position message from bytes to the redrawn
// board.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "mainwindow/form1.h"
#include "net/connection.h"
#include "net/message_framer.h"
#include "net/messaging.h"

namespace {

// A shown main window of the real size, drawn once.
struct Shown {
  QTemporaryDir dir;
  std::unique_ptr<mainwindow::Form1> form;

  Shown() {
    mainwindow::Form1Options o;
    o.programDir = dir.path();
    o.messageBox = [](const QString&) {};
    form = std::make_unique<mainwindow::Form1>(o);
    form->show();
    while (!form->Painted) QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
};

void DragFrame(benchmark::State& state, bool toScreen) {
  Shown s;
  platform::ClientWindow* hwnd = toScreen ? s.form->BanHwnd : nullptr;
  const QString koma = QStringLiteral("bl1");
  int x = 100;
  for (auto _ : state) {
    s.form->DragKoma(hwnd, koma, QPoint(x, 200));
    x = x == 300 ? 100 : x + 1;
  }
  benchmark::DoNotOptimize(s.form->Back().Image().constBits());
}

void BM_DragFrameBackSurfaceOnly(benchmark::State& state) { DragFrame(state, false); }
void BM_DragFrameToTheWindow(benchmark::State& state) { DragFrame(state, true); }

// The floor a drag frame cannot go below: the clean picture restored into
// the back surface and the back surface copied out, two plain copies of the
// client area.
void BM_TwoPlainCopiesOfTheClientArea(benchmark::State& state) {
  QImage back(511, 447, QImage::Format_RGB32), save(511, 447, QImage::Format_RGB32),
      window(511, 447, QImage::Format_RGB32);
  back.fill(Qt::green);
  save.fill(Qt::gray);
  for (auto _ : state) {
    platform::BitBlt(back, 0, 0, 511, 447, save, 0, 0);
    platform::BitBlt(window, 0, 0, 511, 447, back, 0, 0);
    benchmark::DoNotOptimize(window.constBits());
  }
}

// A position message written by a peer until its acknowledgement is back at
// the peer: the read event, framing, dispatch, the redrawn board copied to
// the window and the answer, over loopback. The peer is a plain socket
// listening on 127.0.0.1:8000; the move sound is closed.
void BM_ReceiptToAcknowledgement(benchmark::State& state) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  const int one = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(8000);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 1) != 0) {
    state.SkipWithError("127.0.0.1:8000 is in use");
    ::close(listener);
    return;
  }
  Shown s;
  s.form->Sound.Send(QStringLiteral("close all"));
  s.form->Combo1->setEditText(QStringLiteral("127.0.0.1"));
  s.form->mnuClient->trigger();
  pollfd p{listener, POLLIN, 0};
  const int peer = ::poll(&p, 1, 5000) == 1 ? ::accept(listener, nullptr, nullptr) : -1;
  for (int i = 0; i < 500 && peer >= 0 && !s.form->game().State.Connected; ++i)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  if (peer < 0 || !s.form->game().State.Connected) {
    state.SkipWithError("no connection");
    ::close(listener);
    return;
  }
  const QByteArray message = net::EncodeUtf16Le(
      QStringLiteral("SYOUGI_MSG2:") +
      QString::fromStdString(s.form->game().Ban.BanHexPairs(true)) + QStringLiteral(": 2"));
  const int ackBytes = static_cast<int>(net::EncodeUtf16Le(QStringLiteral("SYOUGI_MSG3:SEND_OK")).size());
  char buffer[256];
  for (auto _ : state) {
    ::send(peer, message.constData(), static_cast<size_t>(message.size()), 0);
    int got = 0;
    while (got < ackBytes) {
      QApplication::processEvents();
      const ssize_t n = ::recv(peer, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) got += static_cast<int>(n);
    }
  }
  ::close(peer);
  ::close(listener);
}

void BM_PositionMessage(benchmark::State& state) {
  Shown s;
  // Without a sound device the move sound returns at once; with one, each
  // iteration would measure the length of the click.
  s.form->Sound.Send(QStringLiteral("close all"));
  const QString text = QStringLiteral("SYOUGI_MSG2:") +
                       QString::fromStdString(s.form->game().Ban.BanHexPairs(true)) +
                       QStringLiteral(": 2");
  const QByteArray bytes = net::EncodeUtf16Le(text);
  net::MessageFramer framer;
  for (auto _ : state) {
    for (const QString& message : framer.Feed(bytes, int64_t{s.form->game().State.TeCount} + 1)) {
      s.form->game().Messaging->MsgDispatch(message);
    }
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

BENCHMARK(BM_DragFrameBackSurfaceOnly);
BENCHMARK(BM_DragFrameToTheWindow);
BENCHMARK(BM_PositionMessage);
BENCHMARK(BM_TwoPlainCopiesOfTheClientArea);
BENCHMARK(BM_ReceiptToAcknowledgement)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The stone images are opened by bare name, and the build puts them beside
  // the executable.
  QDir::setCurrent(QCoreApplication::applicationDirPath());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
