// What arrives from the peer, cut into receipts at points the fuzzer
// chooses.
//
// The oracle: the input also describes a stream of the messages the game
// sends, with stray bytes after those whose end is known, and where to cut
// it. Cut anywhere, the framer must give exactly the messages that went in,
// the same as for the stream uncut, as long as the receiver expects the move
// number each position carries. The raw input, cut the same way, goes
// through the framer and the dispatcher: nothing crashes, no message is
// empty or oversize, the held bytes stay bounded and the board only ever
// holds the three piece names.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QVector>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "fakes/fake_game_view.h"
#include "game/game.h"
#include "net/message_framer.h"
#include "net/messaging.h"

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

// A game shown in fakes, as the window's first paint leaves it: its board is
// read as the window would, but nothing is drawn. Each input gets a new one,
// so that every input starts from the same state and a crash replays from
// its input alone.
struct Receiver {
  fakes::FakeView view;
  fakes::FakeHost host;
  fakes::NotifyWindow window;
  // The directory is the fuzzer's own and can be written: no need to probe
  // it for every input.
  game::Game game{host, view, window, ProgramDir(), [](const QString&) { return false; }};

  Receiver() {
    host.banStart = [this] {
      const auto codes = board::ReadPositionCodes(game.Ban.BanString);
      if (!codes) return false;
      game.Ban.StoreCodes(*codes);
      return true;
    };
    // As the window's first paint does, with the opening read once for the
    // run rather than in every input.
    static const std::vector<int> kOpening = *board::ReadPositionCodes(board::kInitialPosition);
    game.Ban.BanString = board::kInitialPosition;
    game.Ban.StoreCodes(kOpening);
  }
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
  QStringList messages;
  // Where each position starts in `bytes`, and its move number.
  QVector<QPair<qsizetype, int64_t>> positions;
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

Stream Generate(Reader& r) {
  Stream s;
  int64_t move = 1 + r.Next() % 120;
  const int count = 1 + r.Next() % 10;
  // Room for the longest stream of `count` messages, so that nothing grows
  // in the instrumented build: a position with its move number and stray
  // bytes is the longest.
  s.bytes.reserve(count * 2 * (net::kShortestPosition + 24));
  s.messages.reserve(count);
  s.positions.reserve(count);
  s.marks.reserve(3 * count);
  for (int k = 0; k < count; ++k) {
    const uint8_t op = r.Next();
    QString m;
    switch (op % 7) {
      case 0: {
        const QString& cells = PositionCells(r.Next());
        m.reserve(cells.size() + 5);
        m += cells;
        m += QLatin1String(": ");
        m += QString::number(move);
        s.positions.append({s.bytes.size(), move});
        move += 2;  // the receiver's own move comes between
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
        break;
    }
    s.messages << m;
    s.marks << s.bytes.size();
    if (op % 7 == 0) s.marks << s.bytes.size() + 2 * (net::kShortestPosition - 1);
    s.bytes += net::EncodeUtf16Le(m);
    s.marks << s.bytes.size();
    const bool endKnown = op % 7 != 2 && op % 7 != 4 && op % 7 != 5;
    if (endKnown && (op & 0x80)) s.bytes += StrayBytes(r, op % 7 == 0);
  }
  return s;
}

// A receiver that keeps up: it expects the number of the position whose
// beginning has arrived last.
int64_t Expected(const Stream& s, qsizetype arrived) {
  int64_t expected = s.positions.isEmpty() ? 1 : s.positions.first().second;
  for (const auto& p : s.positions) {
    if (p.first < arrived) expected = p.second;
  }
  return expected;
}

// Each byte from the back either steps on by up to 64 bytes or goes to a
// few bytes around the next mark.
QVector<qsizetype> Cuts(Reader& r, const Stream& s) {
  const qsizetype size = s.bytes.size();
  // Each cut takes a byte from the back and steps on, so there are at most
  // that many and one for the end; written in place rather than appended.
  QVector<qsizetype> cuts(std::min(size, static_cast<qsizetype>(r.BackLeft())) + 1);
  qsizetype* const out = cuts.data();
  qsizetype count = 0;
  for (qsizetype at = 0; r.MoreAtBack() && at < size;) {
    const uint8_t b = r.Last();
    qsizetype to = at + 1 + b % 64;
    if (b & 0x80) {
      const auto mark = std::upper_bound(s.marks.begin(), s.marks.end(), at);
      if (mark != s.marks.end()) to = std::max(at + 1, *mark + ((b >> 2) & 7) - 3);
    }
    at = std::min(to, size);
    out[count++] = at;
  }
  if (count == 0 || out[count - 1] < size) out[count++] = size;
  cuts.resize(count);
  return cuts;
}

void CheckOracle(Reader& r) {
  const Stream s = Generate(r);
  const QVector<qsizetype> cuts = Cuts(r, s);

  net::MessageFramer whole;
  QStringList uncut = whole.Feed(s.bytes, Expected(s, s.bytes.size())).messages;
  uncut += whole.Expire(net::kHoldMs).messages;

  net::MessageFramer framer;
  QStringList cut;
  cut.reserve(s.messages.size());
  qsizetype from = 0;
  // Expected(s, to), stepped on with the cuts, which only grow.
  int64_t expected = s.positions.isEmpty() ? 1 : s.positions.first().second;
  qsizetype next = 0;
  for (qsizetype to : cuts) {
    for (; next < s.positions.size() && s.positions[next].first < to; ++next) {
      expected = s.positions[next].second;
    }
    const QStringList got =
        framer.Feed(QByteArray::fromRawData(s.bytes.constData() + from, to - from), expected)
            .messages;
    if (!got.isEmpty()) cut += got;
    from = to;
  }
  cut += framer.Expire(net::kHoldMs).messages;

  if (uncut != s.messages) Fail("the uncut stream did not give the messages that went in");
  if (cut != uncut) Fail("the cut stream gave other messages than the uncut one");
  if (framer.PendingBytes() != 0) Fail("bytes left after the wait");
}

void CheckRawBytes(const uint8_t* data, size_t size) {
  // Made with the first message, since most inputs never get that far: until
  // then the game would be as new.
  std::optional<Receiver> receiver;
  static const int64_t kNewMoveCount = net::GameState{}.TeCount;
  net::MessageFramer framer;
  // The first byte chooses where the receipts are cut.
  const size_t step = size > 0 ? 1 + data[0] % 64 : 1;
  for (size_t at = size > 0 ? 1 : 0; at < size; at += step) {
    const QByteArray chunk = QByteArray::fromRawData(reinterpret_cast<const char*>(data + at),
                                                     static_cast<qsizetype>(std::min(step, size - at)));
    const int64_t moveCount = receiver ? int64_t{receiver->game.State.TeCount} : kNewMoveCount;
    QStringList messages = framer.Feed(chunk, moveCount + 1).messages;
    if (data[at] % 16 == 0) {
      const QStringList held = framer.Expire(net::kHoldMs).messages;
      if (!held.isEmpty()) messages += held;
    }
    for (const QString& message : std::as_const(messages)) {
      if (message.isEmpty() || message.size() > net::kMaxMessageUnits) Fail("bad message size");
      if (!receiver) receiver.emplace();
      receiver->game.Messaging->MsgDispatch(message);
    }
    if (framer.PendingBytes() > 2 * net::kMaxMessageUnits + 1) Fail("too much held");
  }
  if (!receiver) return;
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y)
      if (!ValidName(receiver->game.Ban.At(x, y))) Fail("bad piece name on the board");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader r(data, size);
  CheckOracle(r);
  CheckRawBytes(data, size);
  return 0;
}
