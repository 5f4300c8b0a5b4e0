// SPDX-License-Identifier: GPL-3.0-or-later
// The transcript of a record: the moves found between the lines the game's
// own writers put there, turned into the standard view, and the menu item
// that writes them beside the record.
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include "board/board_picture.h"
#include "board/piece_names.h"
#include "board/position_text.h"
#include "board/rule.h"
#include "game/game_parts.h"
#include "mainwindow/form1.h"
#include "mainwindow/window_parts.h"
#include "records/form3.h"
#include "platform/sjis_text.h"
#include "records/transcript.h"

using window_parts::Of;

using board::Board;

namespace {

void Parse(Board& p, const std::string& text) {
  if (const auto read = board::ReadPosition(text, p)) p = *read;
}

// Two copies of the game, the first mover's ("bl1") and the second's
// ("wh2"), each keeping its record the way the turn exchange does: its own
// move and its own pass as its board in normal order, a received move as the
// text the peer sent (the peer's board in reversed order). A received pass
// leaves no line. Cells are given as the first mover sees them; the second
// mover's screen shows the board turned through 180 degrees.
class Match {
 public:
  Match() { Reset(); }

  void Reset() {
    black_ = white_ = Board::Initial();
  }
  void Black(int x, int y) {
    Drop(black_, {x, y}, board::kBlack);
    blackRecord << Q(board::WriteHexPairs(black_, false));
    Receive(white_, whiteRecord, board::WriteHexPairs(black_, true));
  }
  void White(int x, int y) {
    Drop(white_, {7 - x, 7 - y}, board::kWhite);
    whiteRecord << Q(board::WriteHexPairs(white_, false));
    Receive(black_, blackRecord, board::WriteHexPairs(white_, true));
  }
  void BlackPasses() { blackRecord << Q(board::WriteHexPairs(black_, false)); }
  void WhitePasses() { whiteRecord << Q(board::WriteHexPairs(white_, false)); }
  // The first cell, row by row, where the colour may drop, as the first
  // mover sees the board.
  void FirstLegal(const std::string& koma) {
    const std::vector<board::CellPoint> moves = board::LegalMoves(black_, *board::ColourOfPiece(koma));
    if (moves.empty()) {
      allLegal = false;
      return;
    }
    koma == board::kBlack ? Black(moves[0].x, moves[0].y) : White(moves[0].x, moves[0].y);
  }
  // A whole game of random legal moves, each side passing only when it has
  // no stone to play; the passes made before the end. The player to move at
  // the end presses パス once more, which the record keeps.
  int PlayRandomGame(QRandomGenerator& random) {
    bool blackToMove = true;
    int passes = 0;
    for (;;) {
      const std::string& koma = blackToMove ? board::kBlack : board::kWhite;
      const std::vector<board::CellPoint> moves = board::LegalMoves(black_, *board::ColourOfPiece(koma));
      if (moves.empty()) {
        blackToMove ? BlackPasses() : WhitePasses();
        if (board::IsGameOver(black_)) return passes;
        ++passes;
      } else {
        const board::CellPoint c = moves[random.bounded(int(moves.size()))];
        blackToMove ? Black(c.x, c.y) : White(c.x, c.y);
      }
      blackToMove = !blackToMove;
    }
  }

  QStringList blackRecord;
  QStringList whiteRecord;
  bool allLegal = true;

 private:
  static QString Q(const std::string& s) { return QString::fromStdString(s); }
  void Drop(Board& p, board::CellPoint c, const std::string& mover) {
    if (!board_test::Drop(p, c, mover)) allLegal = false;
  }
  static void Receive(Board& p, QStringList& record, const std::string& text) {
    Parse(p, text);
    record << Q(text);
  }
  Board black_;
  Board white_;
};

// The record view puts the first mover's stones on d4 and e5; turned by
// (x, y) -> (x, 7 - y) the first move (5, 3) lands on f5.
// f5 d6 c3 d3 c4 in that view: (5,3) (3,2) (2,5) (3,5) (2,4).
void FirstGame(Match& m) {
  m.Black(5, 3);
  m.White(3, 2);
  m.Black(2, 5);
  m.White(3, 5);
  m.Black(2, 4);
}
const char* kFirstGame = "f5d6c3d3c4";

// After a reset: first move (4, 2), which (x, y) -> (7 - y, x) puts on f5.
// Black (4,2) f5, white (5,4) d6, black passes (a line, unchanged), white
// (3,2) f4, black (2,4) d3, white passes (no line), black (6,4) d7.
// Black passes with stones to play, as the game allows after asking: a
// transcript cannot go on past it, since the move list has no pass and its
// next move would be read as black's.
void SecondGame(Match& m) {
  m.Reset();
  m.Black(4, 2);
  m.White(5, 4);
  m.BlackPasses();
  m.White(3, 2);
  m.Black(2, 4);
  m.WhitePasses();
  m.Black(6, 4);
}
const char* kSecondGame = "f5d6";
const char* kSecondGameCut = "# ここまで：黒は打てる所があるのにパスしました（2手目の後）。";

struct Records {
  QStringList black;  // both games, as the first mover records them
  QStringList white;  // both games, as the second mover does
  QStringList first;  // the first game alone, first mover's record
  QStringList second;
  bool legal = true;
};

Records Play() {
  Match m;
  FirstGame(m);
  Records r;
  r.first = m.blackRecord;
  SecondGame(m);
  r.black = m.blackRecord;
  r.white = m.whiteRecord;
  r.second = m.blackRecord.mid(r.first.size());
  r.legal = m.allLegal;
  return r;
}

QString InitialHexPairs() {
  return QString::fromStdString(board::WriteHexPairs(Board::Initial(), false));
}

// `line` with the element of cell (x, y) changed to `code`.
QString WithCell(QString line, int x, int y, const char* code) {
  QStringList e = line.split(u',');
  e[y * 8 + x] = QString::fromLatin1(code);
  return e.join(u',');
}

// The rules of the game written out plainly, on the standard board, for
// replaying the transcripts: nothing of the exporter or of the game's own
// rule is used.
class Reference {
 public:
  Reference() {
    cells_.fill('.');
    cells_[Index(3, 3)] = cells_[Index(4, 4)] = 'W';
    cells_[Index(4, 3)] = cells_[Index(3, 4)] = 'B';
  }
  bool HasMove(char colour) const {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        if (Reference(*this).Play(x, y, colour)) return true;
    return false;
  }
  bool Play(int x, int y, char colour) {
    if (x < 0 || x > 7 || y < 0 || y > 7 || cells_[Index(x, y)] != '.') return false;
    const char other = colour == 'B' ? 'W' : 'B';
    bool flipped = false;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        int cx = x + dx, cy = y + dy, run = 0;
        while ((dx || dy) && cx >= 0 && cx < 8 && cy >= 0 && cy < 8 &&
               cells_[Index(cx, cy)] == other) {
          cx += dx, cy += dy, ++run;
        }
        if (run == 0 || cx < 0 || cx > 7 || cy < 0 || cy > 7 || cells_[Index(cx, cy)] != colour)
          continue;
        for (int k = 1; k <= run; ++k) cells_[Index(x + k * dx, y + k * dy)] = colour;
        flipped = true;
      }
    }
    if (flipped) cells_[Index(x, y)] = colour;
    return flipped;
  }

 private:
  static int Index(int x, int y) { return y * 8 + x; }
  std::array<char, 64> cells_;
};

// Whether a move list replays from the standard start: black first, a side
// with no stone to play passing, every stone a legal one.
bool ReplaysLegally(const QString& line) {
  Reference board;
  char colour = 'B';
  for (int i = 0; i + 1 < line.size(); i += 2) {
    if (!board.HasMove(colour)) colour = colour == 'B' ? 'W' : 'B';
    if (!board.Play(line[i].unicode() - 'a', line[i + 1].unicode() - '1', colour)) return false;
    colour = colour == 'B' ? 'W' : 'B';
  }
  return line.size() % 2 == 0;
}

// The same for a game in the Generic Game Format, whose colours and passes
// are written: each move by the side to move, a pass only without a stone
// to play. The moves counted into `stones` and `passes`.
bool GgfReplaysLegally(const QString& game, int* stones = nullptr, int* passes = nullptr) {
  const QString start = "BO[8 ---------------------------O*------*O"
                        "--------------------------- *]";
  if (!game.startsWith("(;GM[Othello]") || !game.endsWith(";)")) return false;
  if (!game.contains(QStringLiteral("PB[黒]")) || !game.contains(QStringLiteral("PW[白]"))) return false;
  const qsizetype moves = game.indexOf(start);
  if (moves < 0) return false;
  Reference board;
  char colour = 'B';
  int s = 0, p = 0;
  static const QRegularExpression move("([BW])\\[([A-H][1-8]|PA)\\]");
  for (auto it = move.globalMatch(game, moves + start.size()); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (m.captured(1) != QChar(colour)) return false;
    const QString where = m.captured(2);
    if (where == "PA") {
      if (board.HasMove(colour)) return false;
      ++p;
    } else if (!board.Play(where[0].unicode() - 'A', where[1].unicode() - '1', colour)) {
      return false;
    } else {
      ++s;
    }
    colour = colour == 'B' ? 'W' : 'B';
  }
  if (stones) *stones = s;
  if (passes) *passes = p;
  return true;
}

// A random game with at least one pass the rules force, from the first of
// the seeds that gives one.
QStringList GameWithAForcedPass() {
  for (quint32 seed = 1; seed < 500; ++seed) {
    QRandomGenerator random(seed);
    Match m;
    if (m.PlayRandomGame(random) > 0 && m.allLegal) return m.blackRecord;
  }
  return {};
}

}  // namespace

class TranscriptTest : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> dir_;
  QStringList boxes_;
  std::function<void(records::Form3&)> onChooser_;

  std::unique_ptr<mainwindow::Form1> makeForm() {
    mainwindow::Form1Options o;
    o.programDir = dir_->path();
    o.messageBox = [this](const QString& t) { boxes_ << t; };
    o.inputBox = [](const QString&) { return QString(); };
    o.showModal = [this](QDialog& dialog) {
      dialog.show();
      if (auto* c = dynamic_cast<records::Form3*>(&dialog); c && onChooser_) onChooser_(*c);
      dialog.close();
    };
    auto form = std::make_unique<mainwindow::Form1>(o);
    form->show();
    if (!QTest::qWaitFor([&] { return form->Board().View().Painted(); }, 5000)) return nullptr;
    return form;
  }

  void choose(const QString& name) {
    onChooser_ = [this, name](records::Form3& c) {
      QCOMPARE(c.Command2->isVisible(), true);  // the record mode, as "起動" opens it
      QString error;
      QVERIFY(c.Dir1->SetPath(dir_->path(), &error));
      c.File1_Click(name);
      c.Command2_Click();
    };
  }

  QString writeFile(const QString& name, const QStringList& lines) {
    QFile f(dir_->filePath(name));
    if (!f.open(QIODevice::WriteOnly)) return {};
    for (const QString& line : lines) f.write(line.toLatin1() + "\r\n");
    return f.fileName();
  }

  static QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
  }

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    boxes_.clear();
    onChooser_ = nullptr;
  }

  void theGamesAreLegal() {
    const Records r = Play();
    QVERIFY(r.legal);
    QCOMPARE(r.first.size(), 5);
    QCOMPARE(r.second.size(), 6);  // white's pass left no line
    QCOMPARE(r.second[1], r.second[2]);  // black's pass repeats the board
  }

  void transcript_data() {
    QTest::addColumn<QStringList>("record");
    QTest::addColumn<QStringList>("transcript");
    const Records r = Play();
    const QStringList both{kFirstGame, kSecondGame, kSecondGameCut};

    QTest::newRow("two games") << r.black << both;
    // The second mover's record has no line for the first mover's pass, so
    // it shows white moving twice.
    QTest::newRow("recorded by the second mover")
        << r.white
        << QStringList{kFirstGame, kSecondGame,
                       "# ここまで：黒の番に白が打ちました（2手目の後）。"};
    QTest::newRow("empty record") << QStringList{} << QStringList{};
    QTest::newRow("broken line between the games")
        << r.first + QStringList{"02,02,zz"} + r.second << both;
    QTest::newRow("empty line between the games") << r.first + QStringList{""} + r.second << both;
    // What follows a broken line cannot be told from the initial position.
    QTest::newRow("broken line inside a game")
        << r.first.mid(0, 3) + QStringList{"02,02"} + r.first.mid(3) + r.second
        << QStringList{"f5d6c3", kSecondGame, kSecondGameCut};
    QTest::newRow("recording started in the middle of a game")
        << r.first.mid(2) + r.second << QStringList{kSecondGame, kSecondGameCut};
    QTest::newRow("a line left out")
        << QStringList{r.first[0]} + r.first.mid(2) + r.second
        << QStringList{"f5", kSecondGame, kSecondGameCut};
    // The new stone d6 is there, but d4 has turned black, which no move does.
    QTest::newRow("one new stone, flips not the rule's")
        << r.first.mid(0, 1) + QStringList{WithCell(r.first[1], 3, 4, "00")} + r.first.mid(2)
        << QStringList{"f5"};
    // The initial position after an unfinished game is a takeback to its
    // start, which the game writes; the moves after it replace the game's.
    QTest::newRow("initial position goes back to the start")
        << r.first + QStringList{InitialHexPairs()} + r.second.mid(0, 2) << QStringList{"f5d6"};
    QTest::newRow("passes only") << QStringList{InitialHexPairs(), InitialHexPairs()}
                                 << QStringList{};
    QTest::newRow("a game of one move, then the next")
        << r.first.mid(0, 1) + r.second << QStringList{"f5", kSecondGame, kSecondGameCut};
  }

  void transcript() {
    QFETCH(QStringList, record);
    QFETCH(QStringList, transcript);
    const QStringList lines = records::TranscriptLines(record);
    QCOMPARE(lines, transcript);
    for (const QString& line : lines) {
      QVERIFY2(line.startsWith("# ") || ReplaysLegally(line), qPrintable(line));
    }
    for (const QString& game : records::GgfLines(record)) {
      QVERIFY2(GgfReplaysLegally(game), qPrintable(game));
    }
  }

  // Stones of the colour not to move: the line ends before the first one,
  // whether it opens the game (both players moved with one colour, as after
  // a second game opened by the player who was white) or comes later.
  void stonesOfTheColourNotToMove_data() {
    QTest::addColumn<QStringList>("record");
    QTest::addColumn<QStringList>("transcript");
    Match white;
    white.FirstLegal(board::kWhite);
    white.FirstLegal(board::kBlack);
    QVERIFY(white.allLegal);
    QTest::newRow("white opens") << white.blackRecord
                                 << QStringList{"# ここまで：黒の番に白が打ちました（初手）。"};
    Match twice;
    FirstGame(twice);
    twice.FirstLegal(board::kBlack);  // black again, white to move
    QVERIFY(twice.allLegal);
    QTest::newRow("black twice")
        << twice.blackRecord
        << QStringList{kFirstGame, "# ここまで：白の番に黒が打ちました（5手目の後）。"};
  }
  void stonesOfTheColourNotToMove() {
    QFETCH(QStringList, record);
    QFETCH(QStringList, transcript);
    QCOMPARE(records::TranscriptLines(record), transcript);
  }

  // A whole game with a pass the rules force: the move list leaves the pass
  // out and replays, the game format writes it; nothing is cut, and the
  // result is written.
  void forcedPassesGoOn() {
    const QStringList record = GameWithAForcedPass();
    QVERIFY(!record.isEmpty());
    const QStringList lines = records::TranscriptLines(record);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(ReplaysLegally(lines[0]), qPrintable(lines[0]));
    const QStringList games = records::GgfLines(record);
    QCOMPARE(games.size(), 1);
    int stones = 0, passes = 0;
    QVERIFY2(GgfReplaysLegally(games[0], &stones, &passes), qPrintable(games[0]));
    QCOMPARE(stones, int(lines[0].size() / 2));
    QVERIFY(passes > 0);
    // The random game's last line is a pass made after its end, which the
    // game format leaves out.
    QVERIFY2(games[0].contains(QRegularExpression("[BW]\\[[A-H][1-8]\\]RE\\[[-+]?[0-9]+\\];\\)$")),
             qPrintable(games[0]));
  }

  void ggfOfAGame() {
    const Records r = Play();
    QCOMPARE(records::GgfLines(r.first),
             QStringList{"(;GM[Othello]PC[myoruto]PB[黒]PW[白]TY[8]BO[8 ---------------------------O*------*O"
                         "--------------------------- *]B[F5]W[D6]B[C3]W[D3]B[C4];)"});
    QCOMPARE(records::GgfLines(r.black).size(), 2);
  }

  void transcriptPath_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("path");
    QTest::newRow("record") << "/d/game.chs" << "/d/game.txt";
    QTest::newRow("two dots") << "/d/a.b.chs" << "/d/a.b.txt";
    QTest::newRow("dot in the directory only") << "/d.e/game" << "/d.e/game.txt";
    QTest::newRow("text file") << "/d/x.txt" << "/d/x.txt";
  }
  void transcriptPath() {
    QFETCH(QString, record);
    QFETCH(QString, path);
    QCOMPARE(records::TranscriptPath(record), path);
  }

  void menuItemFollowsPlay() {
    auto form = makeForm();
    QVERIFY(form);
    const QList<QAction*> items = Of(*form).mnuKifu->actions();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0], Of(*form).mnuPlay);
    QCOMPARE(items[1], Of(*form).mnuExport);
    QCOMPARE(Of(*form).mnuExport->text(), QString::fromUtf8("書き出し(&E)..."));
  }

  void menuWritesTheTranscriptBesideTheRecord() {
    auto form = makeForm();
    QVERIFY(form);
    const Records r = Play();
    writeFile("g.chs", r.black);
    choose("g.chs");
    const std::string board = board::WriteDigits(form->game().Ban().board);
    game::PartsOf(form->game()).State.Connected = true;  // the board is not touched, so a game may go on
    Of(*form).mnuExport->trigger();
    const QString written = dir_->filePath("g.txt");
    const QString ggf = dir_->filePath("g.ggf");
    const platform::TextReadResult transcript = platform::ReadTextLines(written);
    QVERIFY(transcript.ok);
    QCOMPARE(transcript.lines, (QStringList{kFirstGame, kSecondGame, kSecondGameCut}));
    QVERIFY(ReadBytes(written).endsWith("\r\n"));
    const QByteArray games = ReadBytes(ggf);
    QCOMPARE(games.count("\r\n"), 2);
    QVERIFY(games.startsWith("(;GM[Othello]"));
    QCOMPARE(boxes_, QStringList{QString::fromUtf8("棋譜を書き出しました。\n") +
                                 QDir::toNativeSeparators(written) + "\n" +
                                 QDir::toNativeSeparators(ggf)});
    QCOMPARE(board::WriteDigits(form->game().Ban().board), board);
    QCOMPARE(form->internals().mnuFlag, 1);
    // The viewer's next record is not the exported one.
    QCOMPARE(form->internals().sideWindows.ExFile, QString());
  }

  void closingTheChooserWritesNothing() {
    auto form = makeForm();
    QVERIFY(form);
    writeFile("g.chs", Play().black);
    // Played before: the viewer's next record is g.chs.
    choose("g.chs");
    Of(*form).mnuPlay->trigger();
    QCOMPARE(form->internals().sideWindows.ExFile, dir_->filePath("g.chs"));
    onChooser_ = [](records::Form3& c) { c.close(); };
    Of(*form).mnuExport->trigger();
    QVERIFY(!QFile::exists(dir_->filePath("g.txt")));
    QVERIFY(boxes_.isEmpty());
    QCOMPARE(form->internals().sideWindows.ExFile, dir_->filePath("g.chs"));
  }

  void failuresNameThePath_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("named");
    QTest::newRow("transcript cannot be written") << "g.chs" << "g.txt";
    QTest::newRow("record missing") << "gone.chs" << "gone.chs";
    QTest::newRow("record is a text file") << "n.txt" << "n.txt";
  }
  void failuresNameThePath() {
    QFETCH(QString, chosen);
    QFETCH(QString, named);
    auto form = makeForm();
    QVERIFY(form);
    writeFile("g.chs", Play().black);
    QVERIFY(QDir(dir_->path()).mkdir("g.txt"));  // in the way of g.chs's transcript
    writeFile("n.txt", Play().black);
    const QByteArray before = ReadBytes(dir_->filePath("n.txt"));
    choose(chosen);
    Of(*form).mnuExport->trigger();
    QCOMPARE(boxes_.size(), 1);
    QVERIFY2(boxes_[0].startsWith(QString::fromUtf8("棋譜を書き出せませんでした。\n")),
             qPrintable(boxes_[0]));
    QVERIFY2(boxes_[0].contains(QDir::toNativeSeparators(dir_->filePath(named))),
             qPrintable(boxes_[0]));
    QCOMPARE(ReadBytes(dir_->filePath("n.txt")), before);
  }
};

QTEST_MAIN(TranscriptTest)
#include "test_transcript.moc"
