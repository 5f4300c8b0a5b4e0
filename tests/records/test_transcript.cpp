// SPDX-License-Identifier: GPL-3.0-or-later
// The transcript of a record: the moves found between the lines the game's
// own writers put there, turned into the standard view, and the menu item
// that writes them beside the record.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include "board/move_rule.h"
#include "board/position.h"
#include "game/game_parts.h"
#include "mainwindow/form1.h"
#include "mainwindow/window_parts.h"
#include "records/form3.h"
#include "records/transcript.h"

using window_parts::Of;

using board::MoveRule;
using board::Position;

namespace {

void Parse(Position& p, const std::string& text) { p.Read(text); }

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
    black_.BanString = white_.BanString = board::kInitialPosition;
    Parse(black_, black_.BanString);
    Parse(white_, white_.BanString);
  }
  void Black(int x, int y) {
    Drop(black_, {x, y}, board::kBlack);
    blackRecord << Q(black_.BanHexPairs(false));
    Receive(white_, whiteRecord, black_.BanHexPairs(true));
  }
  void White(int x, int y) {
    Drop(white_, {7 - x, 7 - y}, board::kWhite);
    whiteRecord << Q(white_.BanHexPairs(false));
    Receive(black_, blackRecord, white_.BanHexPairs(true));
  }
  void BlackPasses() { blackRecord << Q(black_.BanHexPairs(false)); }
  void WhitePasses() { whiteRecord << Q(white_.BanHexPairs(false)); }

  QStringList blackRecord;
  QStringList whiteRecord;
  bool allLegal = true;

 private:
  static QString Q(const std::string& s) { return QString::fromStdString(s); }
  void Drop(Position& p, board::CellPoint c, const std::string& mover) {
    MoveRule rule(p, nullptr);
    if (p.At(c.x, c.y) != board::kEmpty || !rule.CheckMove(c, mover)) allLegal = false;
  }
  static void Receive(Position& p, QStringList& record, const std::string& text) {
    p.BanString = text;
    Parse(p, text);
    record << Q(text);
  }
  Position black_;
  Position white_;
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
const char* kSecondGame = "f5d6f4d3d7";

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
  Position p;
  Parse(p, board::kInitialPosition);
  return QString::fromStdString(p.BanHexPairs(false));
}

// `line` with the element of cell (x, y) changed to `code`.
QString WithCell(QString line, int x, int y, const char* code) {
  QStringList e = line.split(u',');
  e[y * 8 + x] = QString::fromLatin1(code);
  return e.join(u',');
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
    if (!QTest::qWaitFor([&] { return form->internals().painted; }, 5000)) return nullptr;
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
    const QStringList both{kFirstGame, kSecondGame};

    QTest::newRow("two games") << r.black << both;
    QTest::newRow("recorded by the second mover") << r.white << both;
    QTest::newRow("empty record") << QStringList{} << QStringList{};
    QTest::newRow("broken line between the games")
        << r.first + QStringList{"02,02,zz"} + r.second << both;
    QTest::newRow("empty line between the games") << r.first + QStringList{""} + r.second << both;
    // What follows a broken line cannot be told from the initial position.
    QTest::newRow("broken line inside a game")
        << r.first.mid(0, 3) + QStringList{"02,02"} + r.first.mid(3) + r.second
        << QStringList{"f5d6c3", kSecondGame};
    QTest::newRow("recording started in the middle of a game")
        << r.first.mid(2) + r.second << QStringList{kSecondGame};
    QTest::newRow("a line left out")
        << QStringList{r.first[0]} + r.first.mid(2) + r.second
        << QStringList{"f5", kSecondGame};
    // The new stone d6 is there, but d4 has turned black, which no move does.
    QTest::newRow("one new stone, flips not the rule's")
        << r.first.mid(0, 1) + QStringList{WithCell(r.first[1], 3, 4, "00")} + r.first.mid(2)
        << QStringList{"f5"};
    QTest::newRow("initial position starts a game")
        << r.first + QStringList{InitialHexPairs()} + r.second.mid(0, 2) << QStringList{kFirstGame, "f5d6"};
    QTest::newRow("passes only") << QStringList{InitialHexPairs(), InitialHexPairs()}
                                 << QStringList{};
    QTest::newRow("a game of one move, then the next")
        << r.first.mid(0, 1) + r.second << QStringList{"f5", kSecondGame};
  }

  void transcript() {
    QFETCH(QStringList, record);
    QFETCH(QStringList, transcript);
    QCOMPARE(records::TranscriptLines(record), transcript);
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
    const std::string board = form->game().Ban().BanDigits();
    game::PartsOf(form->game()).State.Connected = true;  // the board is not touched, so a game may go on
    Of(*form).mnuExport->trigger();
    const QString written = dir_->filePath("g.txt");
    QCOMPARE(ReadBytes(written), QByteArray("f5d6c3d3c4\r\nf5d6f4d3d7\r\n"));
    QCOMPARE(boxes_, QStringList{QString::fromUtf8("棋譜を書き出しました。\n") +
                                 QDir::toNativeSeparators(written)});
    QCOMPARE(form->game().Ban().BanDigits(), board);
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
