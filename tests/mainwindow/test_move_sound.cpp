// SPDX-License-Identifier: GPL-3.0-or-later
// When the move sound plays: a local move is already sent and shown; a
// received move is drawn but neither shown nor acknowledged until the sound
// has finished. The peer here is a plain socket the test holds itself.
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "game/game_parts.h"
#include "board/board_picture.h"
#include "mainwindow/form1.h"
#include "mainwindow/window_parts.h"
#include "net/connection.h"
#include "net/message_framer.h"

using window_parts::Of;

using mainwindow::Form1;

namespace {

// Plays nothing and reports through two callbacks: play() runs the first before it returns true,
// and the destructor runs the second. The fixture takes its snapshots there, so the tests see the
// state at that very moment, not whatever it has become afterwards.
class RecordingOutput : public platform::SoundOutput {
 public:
  RecordingOutput(std::function<void()> onPlay, std::function<void()> onClose)
      : onPlay_(std::move(onPlay)), onClose_(std::move(onClose)) {}
  ~RecordingOutput() override { onClose_(); }
  bool play() override {
    onPlay_();
    return true;
  }

 private:
  std::function<void()> onPlay_;
  std::function<void()> onClose_;
};

// Bytes waiting on the raw peer socket, without taking them.
int Waiting(int fd) {
  // Peeking leaves the bytes queued for a later ReadAll. With nothing queued recv gives -1, which
  // counts as 0.
  char buffer[4096];
  const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_PEEK | MSG_DONTWAIT);
  return n > 0 ? static_cast<int>(n) : 0;
}

// The form lives in this same thread, so its events are run between polls; otherwise it could not
// send what is awaited. It gives up after 200 rounds, so the result can be shorter than asked, and
// one read can also make it longer.
QString ReadAll(int fd, int atLeastBytes) {
  QByteArray bytes;
  for (int i = 0; i < 200 && bytes.size() < atLeastBytes; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) bytes.append(buffer, static_cast<int>(n));
  }
  return net::DecodeUtf16Le(bytes);
}

// What the sockets were like when the sound device was closed.
struct AtClose {
  // Tells a recorded closing from the defaults, where the other two flags are false as well.
  bool closed = false;
  bool socketsClosed = false;
  bool layerUp = false;
};

// Filled by Now() while play() is still running.
struct Moment {
  bool sent = false;      // the peer socket had the move's bytes
  bool shown = false;     // the window showed the back surface
  bool acked = false;     // an acknowledgement had gone out
  bool drawn = false;     // the board held the received position
};

}  // namespace

class MoveSoundTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  // -1 means not open, so cleanup() can follow a MakeGame() that stopped halfway.
  int listener_ = -1;
  int peer_ = -1;
  std::unique_ptr<Form1> form_;
  std::vector<Moment> plays_;
  AtClose atClose_;

  void MakeGame() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Every test binds the same port again, even if connections of the last test still linger in
    // TIME_WAIT.
    const int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(8000);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QCOMPARE(::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    QCOMPARE(::listen(listener_, 1), 0);

    mainwindow::Form1Options o;
    o.programDir = dir_.path();
    o.messageBox = [](const QString&) {};
    o.soundOutputs = [this](const platform::PcmSound&) {
      return std::make_unique<RecordingOutput>([this] { plays_.push_back(Now()); },
                                               [this] { atClose_ = Closing(); });
    };
    form_ = std::make_unique<Form1>(o);
    QVERIFY(form_->internals().sound.isOpen("koma"));
    form_->show();
    // Now() compares screen pixels, so the first painting must be over.
    QTRY_VERIFY_WITH_TIMEOUT(form_->Board().View().Painted(), 5000);
    Of(*form_).Combo1->setEditText("127.0.0.1");
    Of(*form_).mnuClient->trigger();
    // No Qt events run during this poll, so the trigger itself must have started the connection.
    // The form notices it later, in the QTRY below.
    pollfd p{listener_, POLLIN, 0};
    QVERIFY(::poll(&p, 1, 5000) == 1);
    peer_ = ::accept(listener_, nullptr, nullptr);
    QVERIFY(peer_ >= 0);
    QTRY_COMPARE_WITH_TIMEOUT(form_->game().State().Connected, true, 5000);
    // The copy greets first; this peer, like the original program, reads
    // the greeting and does nothing with it.
    QByteArray greeting;
    // The greeting must be taken off the socket whole, since Now() counts any waiting byte as a
    // sent move. It may come in pieces, hence the wait for its ending.
    for (int i = 0; i < 200 && !net::DecodeUtf16Le(greeting).endsWith(QStringLiteral(";.")); ++i) {
      pollfd r{peer_, POLLIN, 0};
      if (::poll(&r, 1, 10) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::recv(peer_, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) greeting.append(buffer, static_cast<int>(n));
    }
    QVERIFY(net::DecodeUtf16Le(greeting).startsWith(QStringLiteral("SYOUGI_MSG1:")));
    QVERIFY(net::DecodeUtf16Le(greeting).endsWith(QStringLiteral(";.")));
  }

  Moment Now() {
    Moment m;
    m.sent = Waiting(peer_) > 0;
    m.acked = ReadAckPending();
    m.shown =
        Of(*form_).BanHwnd->Screen().copy(0, 0, 511, 447) == form_->Board().View().Back().Image();
    // Only meaningful for the received position, which puts white on (0, 0).
    m.drawn = board_test::NameAt(form_->game().Ban().board, 0, 0) == board::kWhite;
    return m;
  }
  AtClose Closing() {
    AtClose a;
    a.closed = true;
    // unique_ptr::reset() clears the pointer before it deletes, so a device closed by the form's
    // destructor stops here and never touches the dying form.
    if (!form_) return a;
    a.socketsClosed = !form_->game().PeerSocketOpen() && !form_->game().Listening();
    a.layerUp = game::PartsOf(form_->game()).Connection.Started();
    return a;
  }
  bool ReadAckPending() {
    return net::DecodeUtf16Le(PeekBytes()).contains(QStringLiteral("SYOUGI_MSG3:SEND_OK"));
  }
  QByteArray PeekBytes() {
    char buffer[4096];
    const ssize_t n = ::recv(peer_, buffer, sizeof buffer, MSG_PEEK | MSG_DONTWAIT);
    return n > 0 ? QByteArray(buffer, static_cast<int>(n)) : QByteArray();
  }

 private slots:
  void init() {
    // Cleared before the form is made, because the previous cleanup() may have recorded a closing.
    plays_.clear();
    atClose_ = {};
    MakeGame();
  }
  void cleanup() {
    // The form goes while the fixture's members still exist, as a closing device writes to
    // atClose_.
    form_.reset();
    if (peer_ >= 0) ::close(peer_);
    if (listener_ >= 0) ::close(listener_);
    peer_ = listener_ = -1;
  }

  void localMoveIsSentAndShownBeforeItsSound() {
    const int tray = form_->Board().View().Renderer().Metrics.TrayX + 20;
    window_parts::Press(*form_, QPoint(tray, 30));
    // Column 5, row 3 in steps of 43 pixels, plus 21 to land mid-square: (306, 160).
    const QPoint cell(70 + 5 * 43 + 21, 10 + 3 * 43 + 21);
    window_parts::MoveTo(*form_, cell);
    window_parts::Release(*form_, cell);
    // No events are run after the release, so the move, its sending and its sound all happen
    // within that call.
    QCOMPARE(plays_.size(), size_t(1));
    QVERIFY(plays_[0].sent);
    QVERIFY(plays_[0].shown);
    QVERIFY(ReadAll(peer_, 2).startsWith(QStringLiteral("SYOUGI_MSG2:")));
  }

  void receivedMoveIsShownAndAcknowledgedAfterItsSound() {
    // A position with a white stone on the receiver's (0, 0).
    std::string position;
    // Gives "01,02,02,...": 64 fields, the first one white.
    for (int e = 0; e < 64; ++e) position += std::string(e ? "," : "") + (e == 0 ? "01" : "02");
    const QByteArray bytes = net::EncodeUtf16Le(
        QStringLiteral("SYOUGI_MSG2:") + QString::fromStdString(position) + QStringLiteral(": 1"));
    QCOMPARE(::send(peer_, bytes.constData(), static_cast<size_t>(bytes.size()), 0),
             static_cast<ssize_t>(bytes.size()));
    // The flags were fixed during play(), so they hold even if the acknowledgement has gone out by
    // now.
    QTRY_COMPARE_WITH_TIMEOUT(plays_.size(), size_t(1), 5000);
    QVERIFY(plays_[0].drawn);
    QVERIFY(!plays_[0].shown);
    QVERIFY(!plays_[0].acked);
    // 19 characters of two bytes each make 38.
    QCOMPARE(ReadAll(peer_, 38), QStringLiteral("SYOUGI_MSG3:SEND_OK"));
    QCOMPARE(Of(*form_).BanHwnd->Screen().copy(0, 0, 511, 447), form_->Board().View().Back().Image());
  }

  void exitClosesTheSoundBetweenSocketsAndSocketLayer() {
    // Open beforehand, so socketsClosed later shows a real change.
    QVERIFY(form_->game().PeerSocketOpen());
    form_->FileExit();
    // The form still exists during FileExit(), so Closing() gets past its null check and fills the
    // other flags.
    QVERIFY(atClose_.closed);
    QVERIFY(!form_->internals().sound.isOpen("koma"));
    QVERIFY(atClose_.socketsClosed);
    QVERIFY(atClose_.layerUp);
  }

  void withoutASoundDeviceTheGamePlaysOn() {
    mainwindow::Form1Options o;
    o.programDir = dir_.path();
    o.messageBox = [](const QString&) {};
    // A null output means that no device could be had.
    o.soundOutputs = [](const platform::PcmSound&) { return std::unique_ptr<platform::SoundOutput>(); };
    Form1 silent(o);
    QVERIFY(!silent.internals().sound.isOpen("koma"));
    window_parts::HostOf(silent).StonePlaced();  // returns at once: nothing is open to wait for
    QVERIFY(!silent.internals().sound.isOpen("koma"));
  }
};

QTEST_MAIN(MoveSoundTest)
#include "test_move_sound.moc"
