// SPDX-License-Identifier: GPL-3.0-or-later
// What arrives from the peer, cut into receipts at points the fuzzer
// chooses, with pauses between them, through the receive path of a game in
// fakes of its window: framing, the wait for a cut's rest, dispatch and the
// turn exchange.
//
// The oracle: the input also describes a stream of the messages the game
// sends, with stray bytes after those whose end is known, the receiver's
// own moves between them, where to cut it and how long each rest takes
// (always less than the wait). Cut anywhere, the receiver must take every
// position with the move number and the board it was sent with, show the
// same texts and boxes and send the same acknowledgements as when each
// stretch between its own moves comes whole. The raw input, cut and paused
// in the same way (sometimes past the wait), goes through the same path:
// nothing crashes, the held bytes stay bounded and the board only ever
// holds the three piece names. Read as one text, the raw bytes go to the
// codec too: whatever they decode to, encoded and decoded again, is the
// same value.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QVector>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fakes/fake_clock.h"
#include "board/board_picture.h"
#include "fakes/fake_game_view.h"
#include "fakes/position_tap.h"
#include "game/game.h"
#include "game/game_parts.h"
#include "net/message_codec.h"
#include "net/message_framer.h"

namespace {

// The program's directory, for the record file, and the application the
// game's objects live in: made once for the run.
const QString& ProgramDir() {
  static int argc = 1;
  static char name[] = "fuzz_receive";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  (void)app;
  static QTemporaryDir* dir = new QTemporaryDir;
  static const QString path = dir->path();
  return path;
}

// A game shown in fakes, as the window's first paint leaves it, though
// nothing is drawn. It is connected to nothing: what it sends goes nowhere,
// what it receives is handed in, on a clock the input moves. Each run gets
// a new one, so that every input starts from the same state and a crash
// replays from its input alone.
struct Receiver {
  fakes::FakeView view;
  fakes::FakeHost host;
  // The directory is the fuzzer's own and can be written: no need to probe
  // it for every input.
  game::Game game{host, view, ProgramDir(), [](const QString&) { return false; }};
  game::Parts& parts = game::PartsOf(game);
  fakes::FakeClock* clock = new fakes::FakeClock;
  QStringList taken;  // "move: board" of every position taken
  fakes::PositionTap tap{parts.Received, [this](const net::PositionMessage& p) {
                           if (!tap.Inner().OnPosition(p)) return false;
                           taken << QString::number(game.State().TeCount) + QLatin1String(": ") +
                                        QString::fromStdString(board::WriteHexPairs(game.Ban().board, false));
                           return true;
                         }};

  explicit Receiver(int32_t move) {
    game.ShowPosition(board::kInitialPosition);
    parts.Messaging.SetClock(std::unique_ptr<net::ReceiveClock>(clock));
    parts.State.Connected = true;
    parts.State.TeCount = move;
    parts.Messaging.SetHandler(tap);
  }
  void Receive(const QByteArray& bytes) { parts.Messaging.InjectReceipt(bytes); }
};

bool ValidName(const std::string& name) {
  return name == board::kBlack || name == board::kWhite || name == board::kEmpty;
}

void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_receive: %s\n", what);
  std::abort();
}

// Reads the input from its front for the stream, and from its back for the
// cuts; each part runs on zeros once the input is spent.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Next() { return front_ < size_ ? data_[front_++] : 0; }
  uint8_t Last() { return back_ < size_ ? data_[size_ - 1 - back_++] : 0; }
  bool MoreAtBack() const { return back_ < size_; }
  size_t BackLeft() const { return size_ - back_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t front_ = 0;
  size_t back_ = 0;
};

struct Stream {
  QByteArray bytes;
  int32_t firstMove = 0;  // the receiver's move count before the stream
  // Where the receiver makes a move of its own: all before it has come.
  QVector<qsizetype> turns;
  // Every position the receiver must take, "move: board".
  QStringList positions;
  int answers = 0;  // the acknowledgements it must send
  int passes = 0;
  // Where cuts matter most: each message's start, end, and a position's
  // move number.
  QVector<qsizetype> marks;
};

// Free text without the byte of "S", so that no kind word hides in it at
// either alignment.
QString FreeText(Reader& r) {
  QString text;
  const int length = r.Next() % 40;
  for (int k = 0; k < length; ++k) {
    char16_t c = static_cast<char16_t>(r.Next() | (r.Next() << 8));
    if ((c & 0xFF) == 'S' || (c >> 8) == 'S') c = u'x';
    text += QChar(c);
  }
  return text;
}

QByteArray StrayBytes(Reader& r, bool afterPosition) {
  const QByteArray kindWord = net::EncodeUtf16Le(QStringLiteral("SYOUGI_MSG7:"));
  const uint8_t how = r.Next();
  QByteArray stray;
  if (how % 3 == 0) {
    // A beginning of a kind word that never comes, at either alignment.
    if (how & 0x10) stray += static_cast<char>(r.Next());
    stray += kindWord.left(1 + r.Next() % (kindWord.size() - 1));
  } else {
    const int length = 1 + how % 5;
    for (int k = 0; k < length; ++k) stray += static_cast<char>(r.Next());
  }
  // A digit right after a move number would be one more digit of it.
  if (afterPosition && stray[0] >= '0' && stray[0] <= '9') stray[0] = 'x';
  return stray;
}

// A position's kind word and 64 cells for each seed byte, made once for the
// run rather than cell by cell in every input.
const QString& PositionCells(uint8_t seed) {
  static const std::array<QString, 256> table = [] {
    static const char* const kCells[] = {"00", "01", "02"};
    std::array<QString, 256> t;
    for (int first = 0; first < 256; ++first) {
      QString& m = t[static_cast<size_t>(first)];
      m.reserve(net::kShortestPosition + 3);
      m += QLatin1String("SYOUGI_MSG2:");
      uint32_t seed = static_cast<uint32_t>(first);
      for (int c = 0; c < 64; ++c) {
        seed = seed * 1103515245u + 12345u;
        if (c > 0) m += QLatin1Char(',');
        m += QLatin1String(kCells[(seed >> 16) % 3]);
      }
    }
    return t;
  }();
  return table[seed];
}

// Positions carry the number after the receiver's count, as the game
// numbers them: one more than the position before, or two when the
// receiver has moved in between.
Stream Generate(Reader& r) {
  Stream s;
  s.firstMove = r.Next() % 120;
  int32_t move = s.firstMove;
  const int count = 1 + r.Next() % 10;
  // Room for the longest stream of `count` messages, so that nothing grows
  // in the instrumented build: a position with its move number and stray
  // bytes is the longest.
  s.bytes.reserve(count * 2 * (net::kShortestPosition + 24));
  s.positions.reserve(count);
  s.turns.reserve(count);
  s.marks.reserve(3 * count);
  for (int k = 0; k < count; ++k) {
    const uint8_t op = r.Next();
    const int what = op % 8;
    if (what == 7) {
      s.turns << s.bytes.size();
      ++move;
      continue;
    }
    QString m;
    switch (what) {
      case 0: {
        const QString& cells = PositionCells(r.Next());
        m.reserve(cells.size() + 5);
        m += cells;
        m += QLatin1String(": ");
        m += QString::number(++move);
        s.positions << QString::number(move) + QLatin1String(": ") + cells.mid(12);
        break;
      }
      case 1:
        m = QString::fromUtf16(net::kAckMessage);
        break;
      case 2:
        m = "SYOUGI_MSG4:" + FreeText(r);
        break;
      case 3:
        m = QString::fromUtf16(net::kResignMessage);
        break;
      case 4:
        m = "SYOUGI_MSG6:" + FreeText(r);
        break;
      case 5:
        m = "SYOUGI_MSG1:" + FreeText(r);
        break;
      default:
        m = QString::fromUtf16(net::kPassMessage);
        ++s.passes;
        break;
    }
    if (what != 1) ++s.answers;
    s.marks << s.bytes.size();
    if (what == 0) s.marks << s.bytes.size() + 2 * (net::kShortestPosition - 1);
    s.bytes += net::EncodeUtf16Le(m);
    s.marks << s.bytes.size();
    const bool endKnown = what != 2 && what != 4 && what != 5;
    if (endKnown && (op & 0x80)) s.bytes += StrayBytes(r, what == 0);
  }
  return s;
}

// One receipt: where it ends, and how long the peer took before sending it.
struct Piece {
  qsizetype to;
  int64_t pauseMs;
};

// The other player thinking before a stretch after the receiver's move.
constexpr int64_t kThinkMs = 2 * net::kHoldMs;

// Each byte from the back either steps on by up to 64 bytes or goes to a
// few bytes around the next mark, and the next says how long the rest
// takes, always less than the wait. Every turn ends a receipt, after which
// the other player thinks.
QVector<Piece> Cuts(Reader& r, const Stream& s) {
  const qsizetype size = s.bytes.size();
  QVector<Piece> pieces;
  pieces.reserve(std::min(size, static_cast<qsizetype>(r.BackLeft())) + s.turns.size() + 1);
  qsizetype turn = 0;
  int64_t pause = 0;
  for (qsizetype at = 0; at < size;) {
    qsizetype to = size;
    int64_t nextPause = kThinkMs;
    if (r.MoreAtBack()) {
      const uint8_t b = r.Last();
      to = at + 1 + b % 64;
      if (b & 0x80) {
        const auto mark = std::upper_bound(s.marks.begin(), s.marks.end(), at);
        if (mark != s.marks.end()) to = std::max(at + 1, *mark + ((b >> 2) & 7) - 3);
      }
      nextPause = (r.Last() % 16) * (net::kHoldMs - 1) / 15;
    }
    while (turn < s.turns.size() && s.turns[turn] <= at) ++turn;
    if (turn < s.turns.size() && s.turns[turn] <= to) {
      to = s.turns[turn];
      nextPause = kThinkMs;
    }
    at = std::min(to, size);
    pieces.append({at, pause});
    pause = nextPause;
  }
  return pieces;
}

// The stretches between the receiver's moves, each in one receipt.
QVector<Piece> Whole(const Stream& s) {
  QVector<Piece> pieces;
  for (qsizetype turn : s.turns) {
    if (turn > (pieces.isEmpty() ? 0 : pieces.last().to)) pieces.append({turn, kThinkMs});
  }
  if (s.bytes.size() > (pieces.isEmpty() ? 0 : pieces.last().to)) {
    pieces.append({s.bytes.size(), kThinkMs});
  }
  return pieces;
}

// What the receiver took, showed and answered.
struct Outcome {
  QStringList taken;
  QStringList lines;
  qsizetype boxes = 0;
  int answers = 0;
};

Outcome Run(const Stream& s, const QVector<Piece>& pieces) {
  Receiver receiver(s.firstMove);
  qsizetype from = 0;
  qsizetype turn = 0;
  const auto movesUpTo = [&](qsizetype at) {
    for (; turn < s.turns.size() && s.turns[turn] <= at; ++turn) receiver.parts.Turns.SendBan();
  };
  for (const Piece& piece : pieces) {
    receiver.clock->Advance(piece.pauseMs);
    // Its own moves come once all before them has been taken.
    movesUpTo(from);
    receiver.Receive(QByteArray::fromRawData(s.bytes.constData() + from, piece.to - from));
    from = piece.to;
  }
  receiver.clock->Advance(kThinkMs);
  movesUpTo(from);
  if (receiver.parts.Messaging.HeldBytes() > 2 * net::kMaxMessageUnits + 1) Fail("too much held");
  return {receiver.taken, receiver.view.lines, receiver.host.boxes.size(),
          receiver.parts.Messaging.Acknowledgements()};
}

// Whether `cut` is `whole` with some texts shown before they were complete:
// each such text is a proper prefix of the one shown after it.
bool SameTextsShown(const QStringList& cut, const QStringList& whole) {
  qsizetype j = 0;
  for (qsizetype i = 0; i < cut.size(); ++i) {
    if (j < whole.size() && cut[i] == whole[j]) {
      ++j;
    } else if (i + 1 >= cut.size() || cut[i].size() >= cut[i + 1].size() ||
               !cut[i + 1].startsWith(cut[i])) {
      return false;
    }
  }
  return j == whole.size();
}

void CheckOracle(Reader& r) {
  const Stream s = Generate(r);
  const QVector<Piece> cuts = Cuts(r, s);
  const Outcome whole = Run(s, Whole(s));
  const Outcome cut = Run(s, cuts);
  if (whole.taken != s.positions) Fail("the whole stream gave other positions than went in");
  if (cut.taken != s.positions) Fail("the cut stream gave other positions than went in");
  if (whole.answers != s.answers || cut.answers != s.answers) Fail("an answer lost or doubled");
  // Passes that wait behind an open notice are shown by it: how many
  // notices open depends on what came together.
  for (const qsizetype boxes : {whole.boxes, cut.boxes}) {
    if ((boxes == 0) != (s.passes == 0) || boxes > s.passes) Fail("a pass notice lost or doubled");
  }
  if (!SameTextsShown(cut.lines, whole.lines)) Fail("the cut stream showed other texts");
}

void CheckRawBytes(const uint8_t* data, size_t size) {
  if (size == 0) return;
  Receiver receiver(0);
  // The first byte chooses where the receipts are cut; the byte at a cut,
  // how long that receipt took to come, sometimes past the wait.
  const size_t step = 1 + data[0] % 64;
  for (size_t at = 1; at < size; at += step) {
    const QByteArray chunk = QByteArray::fromRawData(reinterpret_cast<const char*>(data + at),
                                                     static_cast<qsizetype>(std::min(step, size - at)));
    receiver.clock->Advance((data[at] % 16) * net::kHoldMs / 8);
    receiver.Receive(chunk);
    if (receiver.parts.Messaging.HeldBytes() > 2 * net::kMaxMessageUnits + 1) Fail("too much held");
  }
  receiver.clock->Advance(kThinkMs);
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y)
      if (!ValidName(board_test::NameAt(receiver.game.Ban().board, x, y))) Fail("bad piece name on the board");
}

// The bytes after the first, which chooses the cuts, read as one text.
void CheckCodec(const uint8_t* data, size_t size) {
  if (size == 0) return;
  const QString text = net::DecodeUtf16Le(QByteArray::fromRawData(
      reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)));
  const std::optional<net::Message> message = net::DecodeMessage(text);
  if (message && !(net::DecodeMessage(net::Encode(*message)) == message)) {
    Fail("a decoded message encoded reads as another");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader r(data, size);
  CheckOracle(r);
  CheckRawBytes(data, size);
  CheckCodec(data, size);
  return 0;
}
