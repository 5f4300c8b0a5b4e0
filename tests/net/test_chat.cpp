// SPDX-License-Identifier: GPL-3.0-or-later
// The sending side of the talk: chat from the message line with its lock and
// its cut, the canned texts code unit for code unit, the strength declaration
// and the message line itself, on a game in fakes of its window. What leaves
// the copy is read at the far end of a loopback connection that the test
// holds itself.
#include <QTemporaryDir>
#include <QtTest>

#include "chat_rows.h"
#include "game/game_parts.h"
#include "net/connection.h"
#include "net/messaging.h"
#include "shown_game.h"
#include "wire_peer.h"

namespace {

using nettest::WirePeer;

// A copy whose peer end the test holds, connected as far as the chat knows,
// with its send button on.
struct Copy {
  nettest::ShownGame shown;
  fakes::FakeView& view = shown.view;
  std::unique_ptr<WirePeer> peer;

  explicit Copy(bool connected = true) {
    peer = std::make_unique<WirePeer>(shown.game);
    State().Connected = connected;
    view.SendAllowed(true);
  }
  game::GameState& State() { return shown.state; }
  game::Game& Game() { return shown.game; }
  QString Sent() { return peer->Sent(); }
  // What the player types into the message line.
  void Type(const QString& text) { view.messageLine = text; }
};

QString Text(int length) {
  QString t;
  const QString pattern = QString::fromUtf8("あa：1 ");
  while (t.size() < length) t += pattern;
  return t.left(length);
}

}  // namespace

class ChatTest : public QObject {
  Q_OBJECT

 private slots:
  void chatIsCutAt500CodeUnits_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("499") << Text(499) << Text(499);
    QTest::newRow("exactly 500") << Text(500) << Text(500);
    QTest::newRow("501") << Text(501) << Text(500);
    QTest::newRow("600") << Text(600) << Text(500);
    // The cut counts code units: a pair straddling it loses its second half.
    const QString pair = QString::fromUtf8("\U0002000B");
    QTest::newRow("surrogate pair at the cut")
        << Text(499) + pair + "b" << Text(499) + pair.front();
    QTest::newRow("protocol words as typed") << "SYOUGI_MSG2:x: 1"
                                             << "SYOUGI_MSG2:x: 1";
    // As an input method commits it.
    QTest::newRow("input method text") << QString::fromUtf8("日本語")
                                       << QString::fromUtf8("日本語");
  }
  void chatIsCutAt500CodeUnits() {
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    Copy c;
    QVERIFY(c.peer->Ok());
    c.Type(typed);
    c.shown.ClickSend();
    QCOMPARE(c.Sent(), "SYOUGI_MSG4:" + sent);
    QCOMPARE(c.State().SendLock, true);
    QVERIFY(!c.view.send);
    QCOMPARE(c.view.messageLine, typed);  // the line keeps what was typed
    QCOMPARE(c.view.lines, QStringList());
  }

  void chatWithoutConnectionLocksButSendsNothing() {
    Copy c(false);
    QVERIFY(c.peer->Ok());
    c.Type("hello");
    c.shown.ClickSend();
    QCOMPARE(c.State().OutMsg, QString("SYOUGI_MSG4:hello"));
    QCOMPARE(c.Sent(), QString());
    QCOMPARE(c.State().SendLock, true);
    QVERIFY(!c.view.send);
  }

  void lockLetsOneChatOutUntilAnAcknowledgement() {
    Copy c;
    QVERIFY(c.peer->Ok());
    c.Type("one");
    c.Game().SendChat(c.view.messageLine);
    c.Type("two");
    c.Game().SendChat(c.view.messageLine);
    // Canned texts are never held back by the lock, nor do they take it.
    c.Game().SendCanned(game::CannedMenu::Aisatsu, 0);
    QCOMPARE(c.Sent(), QString::fromUtf8("SYOUGI_MSG4:oneSYOUGI_MSG6:宜しくお願いします。"));
    QCOMPARE(c.State().SendLock, true);
    QVERIFY(!c.view.send);
    c.shown.parts.Messaging.MsgDispatch(QStringLiteral("SYOUGI_MSG3:SEND_OK"));
    QCOMPARE(c.State().SendLock, false);
    QVERIFY(c.view.send);
    c.shown.ClickSend();
    QCOMPARE(c.Sent(), QString("SYOUGI_MSG4:two"));
  }

  // The menu items' captions, which differ from the text in comment 4, are
  // the window's.
  void cannedTexts_data() { nettest::AddCannedTextRows(false); }
  void cannedTexts() {
    QFETCH(game::CannedMenu, menu);
    QFETCH(int, index);
    QFETCH(QString, text);
    // Neither the connection flag nor a waiting chat holds a canned text back.
    Copy c(false);
    QVERIFY(c.peer->Ok());
    c.State().SendLock = true;
    c.Game().SendCanned(menu, index);
    QCOMPARE(c.Sent(), "SYOUGI_MSG6:" + text);
    QCOMPARE(c.State().SendLock, true);
    QVERIFY(c.view.send);
  }

  void strengthIsDeclaredOnce_data() { nettest::AddStrengthRows(); }
  void strengthIsDeclaredOnce() {
    QFETCH(int, index);
    QFETCH(QString, word);
    Copy c(false);  // declared whether connected or not
    QVERIFY(c.peer->Ok());
    const auto chosen = static_cast<size_t>(index);
    c.shown.ChooseStrength(index);
    QCOMPARE(c.Sent(), QString::fromUtf8("SYOUGI_MSG6:私の強さは") + word +
                           QString::fromUtf8("クラスです。"));
    QCOMPARE(c.State().StrongCount, 5);
    for (size_t i = 0; i < c.view.strengthChecked.size(); ++i) {
      QCOMPARE(c.view.strengthChecked[i], i == chosen);
      QCOMPARE(c.view.strengthEnabled[i], i == chosen);
    }
    // A second choice of the same level, from the menu or not, sends nothing.
    c.shown.ChooseStrength(index);
    c.Game().DeclareStrength(index);
    QCOMPARE(c.Sent(), QString());
    QVERIFY(c.view.strengthChecked[chosen]);
  }

  void strengthHandlerDecidesOnTheMarkItFinds() {
    Copy c;
    QVERIFY(c.peer->Ok());
    c.Game().DeclareStrength(2);
    QCOMPARE(c.Sent(), QString::fromUtf8("SYOUGI_MSG6:私の強さは中級クラスです。"));
    QVERIFY(c.view.strengthChecked[2]);
    QVERIFY(!c.view.strengthEnabled[3]);
  }

  // The double click itself is the window's; what it asks of the game is
  // the emptying, as by the player's own edit.
  void doubleClickClearsTheMessageLine() {
    Copy c;
    c.view.SetMessageLine(QString::fromUtf8("投了です。あなたの勝ちです。有り難うございました。"));
    c.Game().ClearMessageLine();
    QCOMPARE(c.view.messageLine, QString());
    QCOMPARE(c.view.clears, 1);
  }
};

QTEST_MAIN(ChatTest)
#include "test_chat.moc"
