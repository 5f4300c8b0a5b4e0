// SPDX-License-Identifier: GPL-3.0-or-later
// The 表示 menu: the hints, the stone counts, the last-move mark and the
// move sound, remembered in the settings; the click and keyboard drops and
// the cell cursor. With every mark off and no key used the picture is the
// plain one, pixel for pixel.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "fakes/peer_position.h"
#include "board/rule.h"
#include "board/board_picture.h"
#include "game/game_parts.h"
#include "analysis/square_names.h"
#include "mainwindow/form1.h"
#include "mainwindow/window_parts.h"
#include "window_fixture.h"
#include "game/turn_exchange.h"

using window_parts::Of;

namespace {

QPoint Cursor(const mainwindow::Form1& form) {
  const board::CellPoint cell = form.Board().View().CursorCell();
  return {cell.x, cell.y};
}

}  // namespace

using mainwindow::Form1;

namespace {

constexpr int kRing = 4;

// Stones of pure colour inside a ring of the transparent red.
QImage Stone(QRgb colour) {
  QImage img(40, 40, QImage::Format_RGB32);
  img.fill(qRgb(255, 0, 0));
  for (int y = kRing; y < 40 - kRing; ++y)
    for (int x = kRing; x < 40 - kRing; ++x) img.setPixel(x, y, colour);
  return img;
}

class CountingOutput : public platform::SoundOutput {
 public:
  explicit CountingOutput(int& plays) : plays_(plays) {}
  bool play() override {
    ++plays_;
    return true;
  }

 private:
  int& plays_;
};

QRgb Rgb(platform::COLORREF c) { return platform::ToQRgb(c) & 0xFFFFFF; }
QRgb Px(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

const QRgb kBlackStone = qRgb(0, 0, 0) & 0xFFFFFF;
const QRgb kWhiteStone = qRgb(255, 255, 255) & 0xFFFFFF;
const QRgb kGreen = qRgb(0, 128, 0) & 0xFFFFFF;

// The centre of the stone square of a cell, for 40-pixel stones.
QPoint Centre(int c, int r) { return {c * 43 + 91, r * 43 + 31}; }
QPoint Centre(board::CellPoint c) { return Centre(c.x, c.y); }

struct Game {
  QTemporaryDir dir;
  QString oldCwd = QDir::currentPath();
  int plays = 0;
  std::unique_ptr<Form1> form;

  explicit Game(const QString& settingsFile = {}) {
    Stone(qRgb(0, 0, 0)).save(dir.filePath("bl1.bmp"), "BMP");
    Stone(qRgb(255, 255, 255)).save(dir.filePath("wh2.bmp"), "BMP");
    QFile::copy(QDir(oldCwd).filePath("O.wav"), dir.filePath("O.wav"));
    QDir::setCurrent(dir.path());
    mainwindow::Form1Options o;
    o.programDir = dir.path();
    o.messageBox = [](const QString&) {};
    o.settingsFile = settingsFile.isEmpty() ? dir.filePath("view.ini") : settingsFile;
    o.soundOutputs = [this](const platform::PcmSound&) {
      return std::make_unique<CountingOutput>(plays);
    };
    form = std::make_unique<Form1>(o);
    form->show();
  }
  ~Game() {
    form.reset();
    QDir::setCurrent(oldCwd);
  }
  bool Painted() { return QTest::qWaitFor([this] { return form->Board().View().Painted(); }, 5000); }
  bool Key(Qt::Key key) { return window_fixture::KeyOnBoard(*Of(*form).BanHwnd, key); }
  void Click(QPoint p) { window_parts::Click(*form, p); }
  void DragTo(QPoint p) {
    window_parts::Press(*form, {form->Board().View().Renderer().Metrics.TrayX + 20, 30});
    window_parts::MoveTo(*form, p);
    window_parts::Release(*form, p);
  }
  QImage Back() const { return form->Board().View().Back().Image().copy(); }
  QImage Screen() const { return Of(*form).BanHwnd->Screen().copy(0, 0, 511, 447); }
  // The peer's reply as the read handler takes it: the board after `mover`
  // drops on `cell`, then the picture to the window.
  void Receive(board::CellPoint cell, const std::string& mover, int move) {
    board::Board p = form->game().Ban().board;
    QVERIFY(board_test::Drop(p, cell, mover));
    QVERIFY(fakes::ReceivePosition(game::PartsOf(form->game()).Turns, QString::fromStdString(board::WriteDigits(p)),
                                         QStringLiteral(" ") + QString::number(move)));
    window_parts::HostOf(*form).ShowBoard();
  }
  // As if a peer were connected: a move hands the turn over. Nothing can
  // reach a peer: the game has no socket.
  void Connected() { game::PartsOf(form->game()).State.Connected = true; }
};

// The two pictures agree but for the given rectangles.
bool SameOutside(const QImage& a, const QImage& b, const QList<QRect>& except) {
  if (a.size() != b.size()) return false;
  QImage left = a.copy(), right = b.copy();
  for (const QRect& r : except) {
    for (QImage* img : {&left, &right}) {
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
          if (img->rect().contains(x, y)) img->setPixel(x, y, 0);
    }
  }
  return left == right;
}

bool HasColour(const QImage& img, QRgb colour) {
  for (int y = 0; y < img.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if ((line[x] & 0xFFFFFF) == colour) return true;
  }
  return false;
}

QRect CellSquare(board::CellPoint c) { return QRect(c.x * 43 + 71, c.y * 43 + 11, 42, 42); }

QAction* SquareNamesItem(Form1& form) { return form.findChild<QAction*>("mnuSquareNames"); }

const std::vector<board::CellPoint> kBlackOpenings = {{4, 2}, {5, 3}, {2, 4}, {3, 5}};

}  // namespace

class ViewMarksTest : public QObject {
  Q_OBJECT

 private slots:
  void menuDefaultsAndTheirSettings() {
    QTemporaryDir settingsDir;
    const QString file = settingsDir.filePath("view.ini");
    {
      Game g(file);
      QVERIFY(!Of(*g.form).mnuHints->isChecked());
      QVERIFY(!Of(*g.form).mnuCounts->isChecked());
      QVERIFY(!Of(*g.form).mnuLastMove->isChecked());
      QVERIFY(Of(*g.form).mnuSound->isChecked());
      QCOMPARE(Of(*g.form).mnuView->title(), QString::fromUtf8("表示(&V)"));
      Of(*g.form).mnuHints->trigger();
      Of(*g.form).mnuLastMove->trigger();
      Of(*g.form).mnuSound->trigger();
    }
    QSettings stored(file, QSettings::IniFormat);
    QCOMPARE(stored.value("view/hints").toBool(), true);
    QCOMPARE(stored.value("view/sound").toBool(), false);
    Game again(file);
    QVERIFY(Of(*again.form).mnuHints->isChecked());
    QVERIFY(!Of(*again.form).mnuCounts->isChecked());
    QVERIFY(Of(*again.form).mnuLastMove->isChecked());
    QVERIFY(!Of(*again.form).mnuSound->isChecked());
    QVERIFY(again.form->internals().view.hints && again.form->internals().view.lastMove &&
            !again.form->internals().view.sound);
  }

  // Played with everything off and no key used, every picture is the plain
  // drawing of the position; a mark turned on and off again leaves the
  // picture exactly as it was.
  void offLeavesThePlainPicture() {
    Game g;
    QVERIFY(g.Painted());
    g.Click(Centre(5, 3));
    QCOMPARE(g.form->game().State().TeCount, 1);
    g.Receive({5, 2}, board::kWhite, 2);
    const QImage played = g.Back();
    QCOMPARE(g.Screen(), played);
    window_parts::HostOf(*g.form).BoardChanged(g.form->game().Ban().board);
    window_parts::HostOf(*g.form).OwnStoneChanged(g.form->game().State().MyColour);
    QCOMPARE(g.Back(), played);
    for (QAction* item : {Of(*g.form).mnuHints, Of(*g.form).mnuCounts, Of(*g.form).mnuLastMove}) {
      item->trigger();
      QVERIFY(g.Back() != played);
      item->trigger();
      QCOMPARE(g.Back(), played);
      QCOMPARE(g.Screen(), played);
    }
    Of(*g.form).mnuHints->trigger();
    Of(*g.form).mnuCounts->trigger();
    Of(*g.form).mnuLastMove->trigger();
    Of(*g.form).mnuHints->trigger();
    Of(*g.form).mnuCounts->trigger();
    Of(*g.form).mnuLastMove->trigger();
    QCOMPARE(g.Back(), played);
  }

  // 座標を表示: off at first and kept in the settings; on, the names stand
  // left of the board and below it, and nothing else changes; off again,
  // the picture is the plain one.
  void squareNamesMenuAndSetting() {
    QTemporaryDir settingsDir;
    const QString file = settingsDir.filePath("view.ini");
    {
      Game g(file);
      QVERIFY(g.Painted());
      QAction* item = SquareNamesItem(*g.form);
      QCOMPARE(item->text(), QString::fromUtf8("座標を表示(&N)"));
      QVERIFY(item->isCheckable() && !item->isChecked());
      const QImage plain = g.Back();
      item->trigger();
      const QImage named = g.Back();
      QCOMPARE(g.Screen(), named);
      const auto& m = g.form->Board().View().Renderer().Metrics;
      const QRect side(52, 10, 15, m.BanH), foot(70, 10 + m.BanH + 3, m.BanW, 16);
      QVERIFY(SameOutside(plain, named, {side, foot}));
      for (const QRect& r : {side, foot}) QVERIFY(HasColour(named.copy(r), 0));
      // Each row's and each column's name is drawn in its own place.
      for (int i = 0; i < 8; ++i) {
        QVERIFY(HasColour(named.copy(QRect(side.left(), 10 + i * 43, side.width(), 43)), 0));
        QVERIFY(HasColour(named.copy(QRect(70 + i * 43, foot.top(), 43, foot.height())), 0));
      }
      item->trigger();
      QCOMPARE(g.Back(), plain);
      QCOMPARE(g.Screen(), plain);
      item->trigger();
    }
    QSettings stored(file, QSettings::IniFormat);
    QCOMPARE(stored.value("view/squareNames").toBool(), true);
    Game again(file);
    QVERIFY(again.Painted());
    QVERIFY(SquareNamesItem(*again.form)->isChecked());
    QCOMPARE(again.form->Board().View().Renderer().SquareNamesDrawn(), std::optional<int>(0));
  }

  // The first black move names the game's squares as its export does: the
  // cell played is f5 by the names at its row and its column, whichever of
  // the four openings it is.
  void squareNamesFollowTheFirstMove_data() {
    QTest::addColumn<QPoint>("opening");
    for (const board::CellPoint& c : kBlackOpenings) {
      QTest::addRow("%d,%d", c.x, c.y) << QPoint(c.x, c.y);
    }
  }
  void squareNamesFollowTheFirstMove() {
    QFETCH(QPoint, opening);
    Game g;
    QVERIFY(g.Painted());
    SquareNamesItem(*g.form)->trigger();
    g.Click(Centre(opening.x(), opening.y()));
    QCOMPARE(g.form->game().State().TeCount, 1);
    const std::optional<int> drawn = g.form->Board().View().Renderer().SquareNamesDrawn();
    QVERIFY(drawn);
    const mainwindow::EdgeNames names = mainwindow::EdgeNamesOf(*drawn);
    QString cell = QString(names.rows[size_t(opening.y())]) + names.columns[size_t(opening.x())];
    std::sort(cell.begin(), cell.end());
    QCOMPARE(cell, QString("5F"));
    // The names stay with the game as it goes on.
    const auto replies = board::LegalMoves(g.form->game().Ban().board, board::Colour::White);
    QVERIFY(!replies.empty());
    g.Receive(replies.front(), board::kWhite, 2);
    QCOMPARE(g.form->Board().View().Renderer().SquareNamesDrawn(), drawn);
  }

  // The edges name every square as the analysis and the exports do.
  void edgeNamesAreTheSquaresNames_data() {
    QTest::addColumn<int>("orientation");
    for (int o = 0; o < 4; ++o) QTest::addRow("orientation %d", o) << o;
  }
  void edgeNamesAreTheSquaresNames() {
    QFETCH(int, orientation);
    const mainwindow::EdgeNames names = mainwindow::EdgeNamesOf(orientation);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        QString edges = QString(names.rows[size_t(y)]) + names.columns[size_t(x)];
        QString name = QString::fromStdString(analysis::StandardName(orientation, 8 * y + x));
        std::sort(edges.begin(), edges.end());
        std::sort(name.begin(), name.end());
        QCOMPARE(edges, name);
      }
    }
  }

  // While the viewer shows a record the names are there, as the record's
  // game names its squares, with the menu item off; then they go.
  void squareNamesWhileTheViewerShows() {
    Game g;
    QVERIFY(g.Painted());
    const QImage plain = g.Back();
    records::PlaybackHost& host = *g.form;
    host.ShowSquareNames(3);
    window_parts::HostOf(*g.form).ShowBoard();
    QCOMPARE(g.form->Board().View().Renderer().SquareNamesDrawn(), std::optional<int>(3));
    host.ShowSquareNames(std::nullopt);
    window_parts::HostOf(*g.form).ShowBoard();
    QCOMPARE(g.form->Board().View().Renderer().SquareNamesDrawn(), std::nullopt);
    QCOMPARE(g.Back(), plain);
  }

  // A dot of RGB(0, 80, 0), a fifth of a stone across, on every cell where
  // the local stone may go, while it is the local player's turn only.
  void hintsOnTheLocalTurn_data() {
    QTest::addColumn<bool>("myTurn");
    QTest::addColumn<QString>("myKoma");
    QTest::newRow("my turn, black") << true << "bl1";
    QTest::newRow("my turn, white") << true << "wh2";
    QTest::newRow("the peer's turn") << false << "bl1";
  }
  void hintsOnTheLocalTurn() {
    QFETCH(bool, myTurn);
    QFETCH(QString, myKoma);
    Game g;
    QVERIFY(g.Painted());
    game::PartsOf(g.form->game()).State.MyTurn = myTurn;
    game::PartsOf(g.form->game()).State.MyColour = *board::ColourOfPiece(myKoma.toStdString());
    const std::vector<board::CellPoint> openings =
        myKoma == "wh2" ? std::vector<board::CellPoint>{{3, 2}, {2, 3}, {5, 4}, {4, 5}}
                        : kBlackOpenings;
    const QImage plain = g.Back();
    Of(*g.form).mnuHints->trigger();
    const QImage hinted = g.Back();
    QCOMPARE(g.Screen(), hinted);
    if (!myTurn) {
      QCOMPARE(hinted, plain);
      return;
    }
    const QRgb dot = Rgb(mainwindow::kHintDot);
    QList<QRect> squares;
    for (const board::CellPoint& c : openings) {
      const QPoint p = Centre(c);
      QCOMPARE(Px(hinted, p.x(), p.y()), dot);
      // Sixteen pixels across the middle, two fifths of the stone, centred,
      // plain board beyond.
      for (int dx = -8; dx < 8; ++dx) QCOMPARE(Px(hinted, p.x() + dx, p.y()), dot);
      QCOMPARE(Px(hinted, p.x() - 9, p.y()), kGreen);
      QCOMPARE(Px(hinted, p.x() + 8, p.y()), kGreen);
      QCOMPARE(Px(hinted, p.x(), p.y() - 9), kGreen);
      squares << QRect(p.x() - 9, p.y() - 9, 18, 18);
    }
    QVERIFY(SameOutside(hinted, plain, squares));
    QVERIFY(hinted != plain);
  }

  // The dots go with the drop, and come for the new position when the
  // peer's move arrives.
  void hintsGoWithTheDropAndFollowTheArrivingPosition() {
    Game g;
    QVERIFY(g.Painted());
    g.Connected();
    Of(*g.form).mnuHints->trigger();
    g.Click(Centre(5, 3));
    QCOMPARE(g.form->game().State().MyTurn, false);
    const QImage dropped = g.Back();
    QCOMPARE(g.Screen(), dropped);
    const QRgb dot = Rgb(mainwindow::kHintDot);
    QVERIFY(!HasColour(dropped, dot));
    g.Receive({5, 2}, board::kWhite, 2);
    const auto legal = board::LegalMoves(g.form->game().Ban().board, board::Colour::Black);
    QVERIFY(!legal.empty());
    const QImage now = g.Screen();
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 8; ++c) {
        bool isLegal = false;
        for (const auto& l : legal) isLegal = isLegal || (l.x == c && l.y == r);
        QCOMPARE(Px(now, Centre(c, r).x(), Centre(c, r).y()) == dot, isLegal);
      }
    }
  }

  // The mark sits on the last stone placed, by this copy or by the peer, and
  // shows on either colour.
  void lastMoveMark() {
    Game g;
    QVERIFY(g.Painted());
    g.Connected();
    Of(*g.form).mnuLastMove->trigger();
    const QRgb mark = Rgb(mainwindow::kLastMoveMark);
    QCOMPARE(g.Back(), g.Screen());
    // Nothing placed yet: no mark.
    QVERIFY(!HasColour(g.Back(), mark));
    g.Click(Centre(5, 3));
    QImage shown = g.Screen();
    QVERIFY(HasColour(shown, mark));
    QCOMPARE(Px(shown, Centre(5, 3).x(), Centre(5, 3).y()), mark);
    QCOMPARE(Px(shown, Centre(5, 3).x() + 6, Centre(5, 3).y()), kBlackStone);
    g.Receive({5, 2}, board::kWhite, 2);
    shown = g.Screen();
    QCOMPARE(Px(shown, Centre(5, 2).x(), Centre(5, 2).y()), mark);
    QCOMPARE(Px(shown, Centre(5, 2).x() + 6, Centre(5, 2).y()), kWhiteStone);
    QCOMPARE(Px(shown, Centre(5, 3).x(), Centre(5, 3).y()), kBlackStone);
    // Only the mark's square differs from the plain picture.
    Of(*g.form).mnuLastMove->trigger();
    const QImage plain = g.Back();
    QVERIFY(SameOutside(shown, plain, {QRect(Centre(5, 2).x() - 4, Centre(5, 2).y() - 4, 8, 8)}));
    // A pass keeps it; 初期化 takes it away.
    Of(*g.form).mnuLastMove->trigger();
    game::PartsOf(g.form->game()).State.Connected = 0;
    const board::CellPoint third = board::LegalMoves(g.form->game().Ban().board, board::Colour::Black).front();
    g.Receive(third, board::kBlack, 3);
    QCOMPARE(Px(g.Screen(), Centre(third).x(), Centre(third).y()), mark);
    const board::Board before = g.form->game().Ban().board;
    QVERIFY(fakes::ReceivePosition(game::PartsOf(g.form->game()).Turns, QString::fromStdString(board::WriteDigits(g.form->game().Ban().board)), " 4"));
    window_parts::HostOf(*g.form).ShowBoard();
    QCOMPARE(g.form->game().Ban().board, before);
    QCOMPARE(Px(g.Screen(), Centre(third).x(), Centre(third).y()), mark);
    Of(*g.form).mnuInit->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(
        board_test::NameAt(g.form->game().Ban().board, third.x, third.y) == board::kEmpty && g.Screen() == g.Back(), 5000);
    QVERIFY(!HasColour(g.Back(), mark));
  }

  // "黒 NN" and "白 NN" beside the board, in the clocks' font, following
  // every position; off, the background comes back.
  void stoneCounts() {
    Game g;
    QVERIFY(g.Painted());
    const QImage plain = g.Back();
    const auto& m = g.form->Board().View().Renderer().Metrics;
    const QRect column(m.BanW + 75, 113, 511 - (m.BanW + 75), m.BanH - 91 - 113);
    const auto expected = [&](const char* black, const char* white) {
      QImage img = plain.copy();
      platform::DrawText(img, m.BanW + 75, m.BanH - 155, QString::fromUtf8(black));
      platform::DrawText(img, m.BanW + 75, m.BanH - 123, QString::fromUtf8(white));
      return img;
    };
    Of(*g.form).mnuCounts->trigger();
    QCOMPARE(g.Screen(), expected("黒 2", "白 2"));
    g.Click(Centre(5, 3));
    QCOMPARE(g.Back().copy(column), expected("黒 4", "白 1").copy(column));
    g.Receive({5, 2}, board::kWhite, 2);
    QCOMPARE(g.Screen().copy(column), expected("黒 3", "白 3").copy(column));
    Of(*g.form).mnuCounts->trigger();
    QCOMPARE(g.Back().copy(column), plain.copy(column));
    // The clocks, drawn after, keep their place below the counts.
    Of(*g.form).mnuCounts->trigger();
    window_parts::Tick(*g.form);
    QCOMPARE(g.Back().copy(column), expected("黒 3", "白 3").copy(column));
  }

  // The last stone placed, read from two boards one after the other.
  void placedStone_data() {
    QTest::addColumn<QString>("after");  // one change to the initial board, as cells
    QTest::addColumn<bool>("kept");      // a mark was on (0, 0) before
    QTest::addColumn<QPoint>("placed");  // (-1, -1): none
    QTest::newRow("a move: one stone, one turned") << "B53 B43" << false << QPoint(5, 3);
    QTest::newRow("a pass keeps the mark") << "" << true << QPoint(0, 0);
    QTest::newRow("nothing placed yet") << "" << false << QPoint(-1, -1);
    QTest::newRow("two stones placed") << "B53 B43 W00" << true << QPoint(-1, -1);
    QTest::newRow("a stone taken away") << "B53 B43 .33" << true << QPoint(-1, -1);
    QTest::newRow("only turned over") << "B43" << true << QPoint(-1, -1);
  }
  void placedStone() {
    QFETCH(QString, after);
    QFETCH(bool, kept);
    QFETCH(QPoint, placed);
    board::Board before = board::Board::Initial();
    board::Board next = before;
    for (const QString& change : after.split(' ', Qt::SkipEmptyParts)) {
      const std::optional<board::Colour> colour =
          change[0] == 'B'   ? std::optional(board::Colour::Black)
          : change[0] == 'W' ? std::optional(board::Colour::White)
                             : std::nullopt;
      next.Set({change[1].digitValue(), change[2].digitValue()}, colour);
    }
    std::optional<board::CellPoint> earlier;
    if (kept) earlier = board::CellPoint{0, 0};
    const auto got = mainwindow::PlacedStone(before, next, earlier);
    QCOMPARE(got ? QPoint(got->x, got->y) : QPoint(-1, -1), placed);
  }

  // A click on a cell drops the local stone there as a drag from the tray to
  // that cell does, with the same checks.
  void clickDropsAsADrag_data() {
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<bool>("myTurn");
    QTest::addColumn<bool>("sendLock");
    QTest::addColumn<bool>("moved");
    QTest::newRow("legal cell") << Centre(5, 3) << Centre(5, 3) << true << false << true;
    QTest::newRow("legal cell, on its grid corner") << QPoint(70 + 2 * 43, 10 + 4 * 43)
                                                    << QPoint(70 + 2 * 43 + 42, 10 + 4 * 43 + 42)
                                                    << true << false << true;
    QTest::newRow("flips nothing") << Centre(0, 0) << Centre(0, 0) << true << false << false;
    QTest::newRow("occupied") << Centre(3, 3) << Centre(3, 3) << true << false << false;
    QTest::newRow("let go on another cell")
        << Centre(5, 3) << Centre(4, 2) << true << false << false;
    QTest::newRow("right edge line")
        << QPoint(414, 150) << QPoint(414, 150) << true << false << false;
    QTest::newRow("not my turn") << Centre(5, 3) << Centre(5, 3) << false << false << false;
    QTest::newRow("chat waiting") << Centre(5, 3) << Centre(5, 3) << true << true << false;
  }
  void clickDropsAsADrag() {
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    QFETCH(bool, myTurn);
    QFETCH(bool, sendLock);
    QFETCH(bool, moved);
    Game click, drag;
    QVERIFY(click.Painted() && drag.Painted());
    for (Game* g : {&click, &drag}) {
      game::PartsOf(g->form->game()).State.MyTurn = myTurn;
      game::PartsOf(g->form->game()).State.SendLock = sendLock;
    }
    const QImage before = click.Back();
    const board::Board cells = click.form->game().Ban().board;
    window_parts::Press(*click.form, press);
    QCOMPARE(Of(*click.form).BanHwnd->Drag().Dragging, false);
    window_parts::Release(*click.form, release);
    QCOMPARE(click.form->game().State().TeCount, moved ? 1 : 0);
    QCOMPARE(click.plays, moved ? 1 : 0);
    if (!moved) {
      QCOMPARE(click.form->game().Ban().board, cells);
      QCOMPARE(click.Back(), before);
      return;
    }
    drag.DragTo(release);
    QCOMPARE(click.form->game().Ban().board, drag.form->game().Ban().board);
    QCOMPARE(click.form->game().Ban().text, drag.form->game().Ban().text);
    QCOMPARE(click.Back(), drag.Back());
    QCOMPARE(click.Screen(), drag.Screen());
    QCOMPARE(click.form->windowTitle(), drag.form->windowTitle());
  }

  // The arrow keys show and move a cell cursor, kept on the board; Enter and
  // Space drop on its cell. Before any key the picture has no cursor.
  void keyboardCursorAndDrop_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<bool>("moved");
    const int L = Qt::Key_Left, R = Qt::Key_Right, U = Qt::Key_Up, D = Qt::Key_Down,
              Ret = Qt::Key_Return, Sp = Qt::Key_Space;
    QTest::newRow("first key shows the cursor") << QList<int>{L} << QPoint(3, 3) << false;
    QTest::newRow("then it moves") << QList<int>{R, R, R} << QPoint(5, 3) << false;
    QTest::newRow("Enter drops") << QList<int>{R, R, R, Ret} << QPoint(5, 3) << true;
    QTest::newRow("Space drops") << QList<int>{D, L, D, Sp} << QPoint(2, 4) << true;
    QTest::newRow("Enter on an empty cell that flips nothing")
        << QList<int>{U, U, Ret} << QPoint(3, 2) << false;
    QTest::newRow("Enter before any arrow only shows") << QList<int>{Ret} << QPoint(3, 3) << false;
    QTest::newRow("kept on the board") << QList<int>{U, U, U, U, U, L, L, L, L, L, L}
                                       << QPoint(0, 0) << false;
    QTest::newRow("and at the far corner") << QList<int>{D, D, D, D, D, R, R, R, R, R, R}
                                           << QPoint(7, 7) << false;
  }
  void keyboardCursorAndDrop() {
    QFETCH(QList<int>, keys);
    QFETCH(QPoint, cursor);
    QFETCH(bool, moved);
    Game g;
    QVERIFY(g.Painted());
    const QImage plain = g.Back();
    for (int k : keys) QVERIFY(g.Key(static_cast<Qt::Key>(k)));
    QVERIFY(g.form->Board().View().CursorShown());
    QCOMPARE(Cursor(*g.form), cursor);
    QCOMPARE(g.form->game().State().TeCount, moved ? 1 : 0);
    QCOMPARE(g.Screen(), g.Back());
    const QImage shown = g.Back();
    const QRect square = CellSquare({cursor.x(), cursor.y()});
    const QRgb amber = Rgb(mainwindow::kCellCursor);
    QCOMPARE(Px(shown, square.left(), square.top()), amber);
    QCOMPARE(Px(shown, square.left() + 1, square.top() + 20), amber);
    QCOMPARE(Px(shown, square.left() + 40, square.top() + 40), amber);
    if (moved) {
      QCOMPARE(board_test::NameAt(g.form->game().Ban().board, cursor.x(), cursor.y()), board::kBlack);
      return;
    }
    QVERIFY(SameOutside(shown, plain, {square}));
  }

  // The keys reach the board from the keyboard itself while it has the
  // focus, and the picture stays plain until then.
  void keysFromTheKeyboard() {
    Game g;
    QVERIFY(g.Painted());
    QVERIFY(QTest::qWaitForWindowActive(g.form.get()));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(Of(*g.form).BanHwnd),
                              5000);
    QVERIFY(!g.form->Board().View().CursorShown());
    QTest::keyClick(Of(*g.form).BanHwnd, Qt::Key_Right);
    QTest::keyClick(Of(*g.form).BanHwnd, Qt::Key_Right);
    QTest::keyClick(Of(*g.form).BanHwnd, Qt::Key_Right);
    QCOMPARE(Cursor(*g.form), QPoint(5, 3));
    QTest::keyClick(Of(*g.form).BanHwnd, Qt::Key_Return);
    QCOMPARE(g.form->game().State().TeCount, 1);
    QCOMPARE(board_test::NameAt(g.form->game().Ban().board, 5, 3), board::kBlack);
    // With Ctrl the arrows are not the board's.
    QTest::keyClick(Of(*g.form).BanHwnd, Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(Cursor(*g.form), QPoint(5, 3));
    // Keys typed into a text box stay the box's, also those it leaves unused.
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Down})
      QTest::keyClick(Of(*g.form).BanHwnd, key);
    QCOMPARE(Cursor(*g.form), QPoint(2, 4));
    for (QWidget* box :
         {static_cast<QWidget*>(Of(*g.form).Text2), static_cast<QWidget*>(Of(*g.form).Combo1)}) {
      box->setFocus();
      QTRY_VERIFY_WITH_TIMEOUT(box->hasFocus(), 5000);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    }
    QCOMPARE(Cursor(*g.form), QPoint(2, 4));
    QCOMPARE(g.form->game().State().TeCount, 1);
    QCOMPARE(board_test::NameAt(g.form->game().Ban().board, 2, 4), board::kEmpty);
  }

  // Off, the move sound is not played; nothing else of the move changes.
  void moveSoundOff_data() {
    QTest::addColumn<bool>("sound");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
  }
  void moveSoundOff() {
    QFETCH(bool, sound);
    Game g;
    QVERIFY(g.Painted());
    QVERIFY(g.form->internals().sound.isOpen("koma"));
    if (!sound) Of(*g.form).mnuSound->trigger();
    g.DragTo(Centre(5, 3));
    QCOMPARE(g.form->game().State().TeCount, 1);
    g.Receive({5, 2}, board::kWhite, 2);
    QCOMPARE(g.plays, sound ? 2 : 0);
  }
};

QTEST_MAIN(ViewMarksTest)
#include "test_view_marks.moc"
