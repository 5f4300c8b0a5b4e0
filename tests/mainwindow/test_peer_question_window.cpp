// SPDX-License-Identifier: GPL-3.0-or-later
// A real window under a storm of a peer's questions: asks for a new game,
// or greetings of other games while the server's own goes on, one after
// another as fast as the events go round. One box stays open, no box is
// modal, the events keep coming promptly, a click on the board reaches the
// window, and the one answer the player gives goes out for every ask.
#include <QElapsedTimer>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "game/game_parts.h"
#include "mainwindow/form1.h"
#include "mainwindow/window_parts.h"
#include "net/message_framer.h"
#include "net/wire_peer.h"

using mainwindow::Form1;
using window_parts::Of;

namespace {

constexpr int kWait = 10000;  // ms
constexpr int kStorm = 200;   // messages

QString Extension(const QString& body) { return "SYOUGI_MSG1:my1;" + body + ";."; }

QString InitialDigits() {
  board::Board p = board::Board::Initial();
  return QString::fromStdString(board::WriteDigits(p)).remove(QLatin1Char(','));
}

QString Hello(const QString& id, int move) {
  return Extension(QStringLiteral("hello;g=%1;n=%2;b=%3;t=0;c=0-0;o=0;u=0;h=0")
                       .arg(id)
                       .arg(move)
                       .arg(InitialDigits()));
}

QList<QMessageBox*> VisibleBoxes(const Form1& form) {
  QList<QMessageBox*> shown;
  for (QMessageBox* box : form.findChildren<QMessageBox*>()) {
    if (box->isVisible()) shown << box;
  }
  return shown;
}

}  // namespace

class PeerQuestionWindowTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;

 private slots:
  void stormLeavesTheWindowUsable_data() {
    QTest::addColumn<bool>("greetings");  // else asks
    QTest::newRow("asks for a new game") << false;
    QTest::newRow("greetings of other games") << true;
  }
  void stormLeavesTheWindowUsable() {
    QFETCH(bool, greetings);
    mainwindow::Form1Options o;
    o.programDir = dir_.path();
    o.messageBox = [](const QString&) {};
    Form1 form(o);
    form.show();
    QVERIFY(QTest::qWaitFor([&] { return form.Board().View().Painted(); }, kWait));
    game::Parts& parts = game::PartsOf(form.game());
    nettest::WirePeer peer(form.game());
    QVERIFY(peer.Ok());
    // What the peer says comes injected; the test's end never writes.
    parts.State.Connected = true;
    parts.State.Served = greetings;
    parts.Shared.Connected();
    parts.Messaging.InjectReceipt({});
    auto receive = [&](const QString& text) {
      parts.Messaging.InjectReceipt(net::EncodeUtf16Le(text));
    };
    if (greetings) {
      // The server's own game has begun.
      QVERIFY(form.game().PlayStone({5, 3}));
    } else {
      receive(Hello("00000000000000ab", 0));
      QVERIFY(parts.State.PeerShared);
    }
    peer.Sent();

    int sent = 0;
    int mostShown = 0;
    bool modal = false;
    qint64 longestGap = 0;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer storm;
    QObject::connect(&storm, &QTimer::timeout, [&] {
      longestGap = std::max(longestGap, sinceTick.restart());
      if (sent == kStorm) return;
      ++sent;
      receive(greetings ? Hello(QStringLiteral("%1").arg(0xb000 + sent, 16, 16, QLatin1Char('0')),
                                sent)
                        : Extension(QStringLiteral("ask;q=%1").arg(sent)));
      mostShown = std::max(mostShown, static_cast<int>(VisibleBoxes(form).size()));
      modal = modal || QApplication::activeModalWidget() != nullptr;
    });
    storm.start(1);
    QVERIFY(QTest::qWaitFor([&] { return sent == kStorm; }, kWait));
    QVERIFY(QTest::qWaitFor([&] { return !VisibleBoxes(form).isEmpty(); }, kWait));
    storm.stop();
    QVERIFY(!modal);
    QCOMPARE(mostShown, 1);
    QVERIFY2(longestGap < 500, qPrintable(QString::number(longestGap)));

    // A click on the board, as the window system delivers it: it reaches
    // the window, which says why the stone cannot go down: the server has
    // moved, the client waits on the question.
    const QPoint cell = Of(form).BanHwnd->mapTo(&form, QPoint(70 + 2 * 43 + 21, 10 + 4 * 43 + 21));
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, cell);
    QTRY_COMPARE_WITH_TIMEOUT(
        Of(form).Text2->text(),
        QString::fromUtf8(greetings ? "相手の番です。" : "そこには打てません。"), kWait);

    const QList<QMessageBox*> boxes = VisibleBoxes(form);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.front()->text(),
             QString::fromUtf8(greetings ? "相手とは別の対局です。相手の対局を続けますか？"
                                         : "新しい対局を始めますか？"));
    boxes.front()->button(QMessageBox::No)->click();
    QTRY_VERIFY_WITH_TIMEOUT(VisibleBoxes(form).isEmpty(), kWait);
    const QString words = peer.Sent();
    if (greetings) {
      QCOMPARE(words.count("my1;state;"), 1);
      QVERIFY(words.contains(";r=c;"));
      return;
    }
    static const QRegularExpression answer("my1;answer;q=(\\d+);a=(\\d);\\.");
    QList<int> answered;
    for (auto m = answer.globalMatch(words); m.hasNext();) {
      const QRegularExpressionMatch one = m.next();
      QCOMPARE(one.captured(2), QString("0"));
      answered << one.captured(1).toInt();
    }
    std::sort(answered.begin(), answered.end());
    QCOMPARE(answered.size(), kStorm);
    QCOMPARE(answered.front(), 1);
    QCOMPARE(answered.back(), kStorm);
    QCOMPARE(static_cast<int>(std::unique(answered.begin(), answered.end()) - answered.begin()),
             kStorm);
  }
};

QTEST_MAIN(PeerQuestionWindowTest)
#include "test_peer_question_window.moc"
