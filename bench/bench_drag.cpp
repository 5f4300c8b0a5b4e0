// SPDX-License-Identifier: GPL-3.0-or-later
// The two things that run on every pointer move and every received move: one
// frame of the stone drag, and a position message from bytes to the redrawn
// board. Run with QT_QPA_PLATFORM=xcb on an X server, the copies to the
// window go to a real window; without it, to the offscreen platform.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPaintEvent>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "board/piece_names.h"
#include "board/position_text.h"
#include "board/rule.h"
#include "game/game_parts.h"
#include "mainwindow/form1.h"
#include "mainwindow/window_parts.h"
#include "net/connection.h"
#include "net/message_framer.h"
#include "net/messaging.h"
#include "loopback_peer.h"
#include "wait_for.h"

using window_parts::Of;

namespace {

// A shown main window of the real size, drawn once.
struct Shown {
  QTemporaryDir dir;
  std::unique_ptr<mainwindow::Form1> form;

  Shown() {
    mainwindow::Form1Options o;
    o.programDir = dir.path();
    o.messageBox = [](const QString&) {};
    // No move sound: a drop never waits for one.
    o.soundOutputs = [](const platform::PcmSound&) {
      return std::unique_ptr<platform::SoundOutput>();
    };
    form = std::make_unique<mainwindow::Form1>(o);
    form->show();
    // Active, as a window is that the player presses the mouse on: a pointer
    // move over an inactive window asks the desktop to activate it, which on
    // X waits for the server every time until the answer has been read.
    form->activateWindow();
    bench::WaitFor([this] { return Ready(); });
  }
  bool Ready() const { return form->Board().View().Painted() && form->isActiveWindow(); }
};

// Two position messages as the peer sends them: the start position, and the
// one after the first move the local rules take. Received in turn, each
// redraws the board with a stone placed or taken and one flipped.
std::array<QByteArray, 2> TwoPositionMessages(mainwindow::Form1& form) {
  std::array<QByteArray, 2> messages;
  auto message = [&form](int moveNumber) {
    return net::EncodeUtf16Le(QStringLiteral("SYOUGI_MSG2:") +
                              QString::fromStdString(board::WriteHexPairs(form.game().Ban().board, true)) +
                              QStringLiteral(": %1").arg(moveNumber));
  };
  messages[0] = message(2);
  game::Parts& parts = game::PartsOf(form.game());
  const board::Colour mover = parts.State.MyColour;
  const std::vector<board::CellPoint> moves = board::LegalMoves(parts.Ban.board, mover);
  if (!moves.empty()) {
    parts.Ban.Read(board::WriteDigits(*board::Play(parts.Ban.board, mover, moves.front())));
    game::DrawBoard(parts.Context);
  }
  messages[1] = message(2);
  return messages;
}

// One pointer move during a drag of the tray's stone, as Qt delivers the
// mouse to the board: the frame drawn and copied to the window.
void BM_DragFrameToTheWindow(benchmark::State& state) {
  Shown s;
  if (!s.Ready()) {
    state.SkipWithError("the window was not painted and active");
    return;
  }
  mainwindow::BoardWidget& board = *Of(*s.form).BanHwnd;
  const mainwindow::StoneMetrics& m = s.form->Board().View().Renderer().Metrics;
  window_parts::Press(board, QPoint(m.TrayX + 20, 30));
  if (!board.Drag().Dragging) {
    state.SkipWithError("the tray's stone was not picked up");
    return;
  }
  int x = 100;
  for (auto _ : state) {
    window_parts::MoveTo(board, QPoint(x, 200));
    x = x == 300 ? 100 : x + 1;
  }
  benchmark::DoNotOptimize(s.form->Board().View().Back().Image().constBits());
}

// The floor a drag frame cannot go below: the clean picture restored into
// the back surface and the back surface copied out, two plain copies of the
// client area.
struct TwoPlainCopies {
  QImage back{511, 447, QImage::Format_RGB32}, save{511, 447, QImage::Format_RGB32},
      window{511, 447, QImage::Format_RGB32};
  TwoPlainCopies() {
    back.fill(Qt::green);
    save.fill(Qt::gray);
  }
  void Copy() {
    platform::BitBlt(back, 0, 0, 511, 447, save, 0, 0);
    platform::BitBlt(window, 0, 0, 511, 447, back, 0, 0);
    benchmark::DoNotOptimize(window.constBits());
  }
};

void BM_TwoPlainCopiesOfTheClientArea(benchmark::State& state) {
  TwoPlainCopies copies;
  for (auto _ : state) copies.Copy();
}

// The rectangles a path hands to the window system, and a plain widget of the
// client area's size that paints them from a picture: the least that any
// program showing those pixels must pay to put them on the screen.
enum class Changed { DragFrame, ReceivedPosition };

QRegion RectanglesOf(Changed path, Shown& s) {
  mainwindow::BoardWidget* board = Of(*s.form).BanHwnd;
  if (path == Changed::DragFrame) {
    const mainwindow::StoneMetrics& m = s.form->Board().View().Renderer().Metrics;
    window_parts::Press(*board, QPoint(m.TrayX + 20, 30));
    window_parts::MoveTo(*board, QPoint(200, 200));
    window_parts::MoveTo(*board, QPoint(201, 200));
  } else {
    net::MessageFramer framer;
    for (const QString& message :
         framer.Feed(TwoPositionMessages(*s.form)[1], int64_t{s.form->game().State().TeCount} + 1)) {
      game::PartsOf(s.form->game()).Messaging.MsgDispatch(message);
    }
    window_parts::HostOf(*s.form).ShowBoard();
  }
  return board->LastCopiedRegion();
}

class PlainWindow : public QWidget {
 public:
  PlainWindow() : picture_(511, 447, QImage::Format_RGB32) {
    picture_.fill(Qt::darkGreen);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(picture_.size());
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter painter(this);
    for (const QRect& r : e->region()) painter.drawImage(r.topLeft(), picture_, r);
  }

 private:
  QImage picture_;
};

// The floor of a path that must reach a real window: its two plain copies
// and, after them, the rectangles it changed painted by a plain widget and
// sent over the same connection to the window system.
void BM_TwoPlainCopiesAndTheSameRectanglesShown(benchmark::State& state, Changed path) {
  QRegion rectangles;
  {
    Shown s;
    if (!s.Ready()) {
      state.SkipWithError("the window was not painted and active");
      return;
    }
    rectangles = RectanglesOf(path, s);
  }
  if (rectangles.isEmpty()) {
    state.SkipWithError("the path changed no pixels");
    return;
  }
  PlainWindow plain;
  plain.show();
  bench::WaitFor([&plain] { return plain.isVisible(); });
  QApplication::processEvents();
  TwoPlainCopies copies;
  for (auto _ : state) {
    copies.Copy();
    plain.repaint(rectangles);
  }
  state.counters["rectangles"] = rectangles.rectCount();
  state.counters["pixels"] = [&rectangles] {
    double n = 0;
    for (const QRect& r : rectangles) n += double(r.width()) * r.height();
    return n;
  }();
}

// A position message written by a peer until its acknowledgement is back at
// the peer: the read event, framing, dispatch, the redrawn board copied to
// the window and the answer, over loopback, to a peer that has had the
// game's greeting; the move sound is closed.
void BM_ReceiptToAcknowledgement(benchmark::State& state) {
  Shown s;
  if (!s.Ready()) {
    state.SkipWithError("the window was not painted and active");
    return;
  }
  bench::LoopbackPeer lp;
  if (!bench::ConnectGame(state, *s.form, lp)) return;
  const int peer = lp.peer;
  const std::array<QByteArray, 2> messages = TwoPositionMessages(*s.form);
  size_t next = 0;
  const QByteArray ack = net::EncodeUtf16Le(QString::fromUtf16(net::kAckMessage));
  QByteArray got;
  char buffer[256];
  for (auto _ : state) {
    const QByteArray& message = messages[next];
    next ^= 1;
    ::send(peer, message.constData(), static_cast<size_t>(message.size()), 0);
    // Spun rather than polled, as the game's read event comes only from
    // the event loop; a second without the answer ends the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    got.clear();
    while (got.size() < ack.size() && std::chrono::steady_clock::now() < deadline) {
      QApplication::processEvents();
      const ssize_t n = ::recv(peer, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) got.append(buffer, static_cast<int>(n));
    }
    if (got != ack) {
      state.SkipWithError("no acknowledgement");
      break;
    }
  }
}

void BM_PositionMessage(benchmark::State& state) {
  Shown s;
  if (!s.Ready()) {
    state.SkipWithError("the window was not painted and active");
    return;
  }
  // Without a sound device the move sound returns at once; with one, each
  // iteration would measure the length of the click.
  const std::array<QByteArray, 2> messages = TwoPositionMessages(*s.form);
  size_t next = 0;
  net::MessageFramer framer;
  for (auto _ : state) {
    for (const QString& message : framer.Feed(messages[next], int64_t{s.form->game().State().TeCount} + 1)) {
      game::PartsOf(s.form->game()).Messaging.MsgDispatch(message);
    }
    next ^= 1;
  }
  state.SetBytesProcessed(state.iterations() * messages[0].size());
}

// A position message from the moment its bytes are in the game's socket to
// the moment the read handler returns: received, framed, dispatched, the
// board redrawn and copied to the window, the acknowledgement sent. The
// sound is closed, and the event loop's wake-up is left out: the bytes are
// there before the one pass of the event loop that is timed begins.
void BM_ReceivedPositionToAcknowledgementSent(benchmark::State& state) {
  Shown s;
  if (!s.Ready()) {
    state.SkipWithError("the window was not painted and active");
    return;
  }
  bench::LoopbackPeer lp;
  if (!bench::ConnectGame(state, *s.form, lp)) return;
  const int peer = lp.peer;
  net::Connection& connection = game::PartsOf(s.form->game()).Connection;
  const int game = static_cast<int>(connection.PeerDescriptor());
  const std::array<QByteArray, 2> messages = TwoPositionMessages(*s.form);
  size_t next = 0;
  const QByteArray ack = net::EncodeUtf16Le(QString::fromUtf16(net::kAckMessage));
  QByteArray got;
  char buffer[256];
  for (auto _ : state) {
    const QByteArray& message = messages[next];
    next ^= 1;
    ::send(peer, message.constData(), static_cast<size_t>(message.size()), 0);
    pollfd arrived{game, POLLIN, 0};
    if (::poll(&arrived, 1, 1000) != 1) {
      state.SkipWithError("the position did not arrive");
      break;
    }
    const int acknowledged = game::PartsOf(s.form->game()).Messaging.Acknowledgements();
    const auto start = std::chrono::steady_clock::now();
    QApplication::processEvents();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    if (game::PartsOf(s.form->game()).Messaging.Acknowledgements() != acknowledged + 1) {
      state.SkipWithError("one pass of the event loop did not answer the position");
      break;
    }
    got.clear();
    pollfd answer{peer, POLLIN, 0};
    while (got.size() < ack.size() && ::poll(&answer, 1, 1000) == 1) {
      const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      got.append(buffer, static_cast<int>(n));
    }
    if (got != ack) {
      state.SkipWithError("no acknowledgement");
      break;
    }
  }
}

// The floor of BM_ReceiptToAcknowledgement: the same bytes, over loopback,
// to a bare QTcpSocket of this process that answers each receipt at once
// with the acknowledgement, and the same spin at the peer: the event loop's
// wake-up, Qt's read and write and the kernel's loopback, nothing of the
// game.
void BM_BareEcho(benchmark::State& state) {
  Shown s;
  const std::array<QByteArray, 2> messages = TwoPositionMessages(*s.form);
  const QByteArray ack = net::EncodeUtf16Le(QString::fromUtf16(net::kAckMessage));
  bench::LoopbackPeer lp;
  lp.listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  if (::bind(lp.listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(lp.listener, 1) != 0 ||
      ::getsockname(lp.listener, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
    state.SkipWithError("no loopback listener");
    return;
  }
  QTcpSocket echo;
  echo.connectToHost(QHostAddress::LocalHost, ntohs(a.sin_port));
  pollfd p{lp.listener, POLLIN, 0};
  lp.peer = ::poll(&p, 1, 5000) == 1 ? ::accept(lp.listener, nullptr, nullptr) : -1;
  if (lp.peer < 0 ||
      !bench::WaitFor([&echo] { return echo.state() == QAbstractSocket::ConnectedState; })) {
    state.SkipWithError("no connection");
    return;
  }
  QObject::connect(&echo, &QTcpSocket::readyRead, [&echo, &ack] {
    echo.readAll();
    echo.write(ack);
    echo.flush();
  });
  size_t next = 0;
  QByteArray got;
  char buffer[256];
  for (auto _ : state) {
    const QByteArray& message = messages[next];
    next ^= 1;
    ::send(lp.peer, message.constData(), static_cast<size_t>(message.size()), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    got.clear();
    while (got.size() < ack.size() && std::chrono::steady_clock::now() < deadline) {
      QApplication::processEvents();
      const ssize_t n = ::recv(lp.peer, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) got.append(buffer, static_cast<int>(n));
    }
    if (got != ack) {
      state.SkipWithError("no echo");
      break;
    }
  }
}

BENCHMARK(BM_DragFrameToTheWindow);
BENCHMARK(BM_PositionMessage);
BENCHMARK(BM_TwoPlainCopiesOfTheClientArea);
BENCHMARK_CAPTURE(BM_TwoPlainCopiesAndTheSameRectanglesShown, drag_frame, Changed::DragFrame);
BENCHMARK_CAPTURE(BM_TwoPlainCopiesAndTheSameRectanglesShown, received_position,
                  Changed::ReceivedPosition);
BENCHMARK(BM_ReceivedPositionToAcknowledgementSent)->UseManualTime();
BENCHMARK(BM_ReceiptToAcknowledgement)->UseRealTime();
BENCHMARK(BM_BareEcho)->UseRealTime();

}  // namespace
