// The sending side of the talk: chat from the message line with its lock and
// its cut, the canned texts code unit for code unit, the strength declaration
// and the message line itself. What leaves the copy is read at the far end of
// a loopback connection that the test holds itself.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QInputMethodEvent>
#include <QTemporaryDir>
#include <QtTest>

#include "mainwindow/form1.h"
#include "mainwindow/window_parts.h"
#include "net/chat.h"
#include "net/connection.h"
#include "net/messaging.h"
#include "wire_peer.h"

using window_parts::Of;

using mainwindow::Form1;

Q_DECLARE_METATYPE(net::CannedMenu)

namespace {

using nettest::WirePeer;

// A copy whose peer end the test holds, connected as far as the chat knows.
struct Copy {
  QTemporaryDir dir;
  std::unique_ptr<Form1> form;
  std::unique_ptr<WirePeer> peer;

  explicit Copy(bool connected = true) {
    mainwindow::Form1Options o;
    o.programDir = dir.path();
    o.messageBox = [](const QString&) {};
    o.inputBox = [](const QString&) { return QString(); };
    form = std::make_unique<Form1>(o);
    form->show();
    peer = std::make_unique<WirePeer>(*form);
    form->game().State.Connected = connected;
    Of(*form).Command5->setEnabled(true);
  }
  net::GameState& State() { return form->game().State; }
  QString Sent() { return peer->Sent(); }
};

QAction* CannedItem(Form1& form, net::CannedMenu menu, int index) {
  switch (menu) {
    case net::CannedMenu::Aisatsu:
      return Of(form).mnuAis[static_cast<size_t>(index)];
    case net::CannedMenu::Comment:
      return Of(form).mnuCom[static_cast<size_t>(index)];
    case net::CannedMenu::Kaomoji:
      return Of(form).mnuKaomoji[static_cast<size_t>(index)];
  }
  return nullptr;
}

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
  }
  void chatIsCutAt500CodeUnits() {
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    Copy c;
    QVERIFY(c.peer->Ok());
    Of(*c.form).Text2->setText(typed);
    Of(*c.form).Command5->click();
    QCOMPARE(c.Sent(), "SYOUGI_MSG4:" + sent);
    QCOMPARE(c.State().SendLock, true);
    QVERIFY(!Of(*c.form).Command5->isEnabled());
    QCOMPARE(Of(*c.form).Text2->text(), typed);  // the line keeps what was typed
  }

  void chatWithoutConnectionLocksButSendsNothing() {
    Copy c(false);
    QVERIFY(c.peer->Ok());
    Of(*c.form).Text2->setText("hello");
    Of(*c.form).Command5->click();
    QCOMPARE(c.State().OutMsg, QString("SYOUGI_MSG4:hello"));
    QCOMPARE(c.Sent(), QString());
    QCOMPARE(c.State().SendLock, true);
    QVERIFY(!Of(*c.form).Command5->isEnabled());
  }

  void lockLetsOneChatOutUntilAnAcknowledgement() {
    Copy c;
    QVERIFY(c.peer->Ok());
    Of(*c.form).Text2->setText("one");
    c.form->game().ChatSender->Command5_Click();
    Of(*c.form).Text2->setText("two");
    c.form->game().ChatSender->Command5_Click();
    // Canned texts are never held back by the lock, nor do they take it.
    Of(*c.form).mnuAis[0]->trigger();
    QCOMPARE(c.Sent(), QString::fromUtf8("SYOUGI_MSG4:oneSYOUGI_MSG6:宜しくお願いします。"));
    QCOMPARE(c.State().SendLock, true);
    QVERIFY(!Of(*c.form).Command5->isEnabled());
    c.form->game().Messaging->MsgDispatch(QStringLiteral("SYOUGI_MSG3:SEND_OK"));
    QCOMPARE(c.State().SendLock, false);
    QVERIFY(Of(*c.form).Command5->isEnabled());
    Of(*c.form).Command5->click();
    QCOMPARE(c.Sent(), QString("SYOUGI_MSG4:two"));
  }

  void cannedTexts_data() {
    using net::CannedMenu;
    QTest::addColumn<CannedMenu>("menu");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    auto row = [](const char* name, CannedMenu menu, int index, const char* caption,
                  const char* text) {
      QTest::newRow(name) << menu << index << QString::fromUtf8(caption) << QString::fromUtf8(text);
    };
    auto same = [&row](const char* name, CannedMenu menu, int index, const char* text) {
      row(name, menu, index, text, text);
    };
    same("aisatsu 0", CannedMenu::Aisatsu, 0, "宜しくお願いします。");
    same("aisatsu 1", CannedMenu::Aisatsu, 1, "ありがとうございました。");
    same("aisatsu 2", CannedMenu::Aisatsu, 2, "それでは、始めます。");
    same("comment 0", CannedMenu::Comment, 0, "長考中。しばらく考えさせてください。");
    same("comment 1", CannedMenu::Comment, 1, "ちょっと\uFF0810分くらい\uFF1F\uFF09中断します。");
    same("comment 2", CannedMenu::Comment, 2, "それはいい手ですね。");
    same("comment 3", CannedMenu::Comment, 3, "強いですね。");
    row("comment 4", CannedMenu::Comment, 4, "いや\u30FC参りました。", "いや\uFF0D参りました。");
    same("kaomoji 0", CannedMenu::Kaomoji, 0, "(^_^) わ\uFF0Dい");
    same("kaomoji 1", CannedMenu::Kaomoji, 1, "m(_ _)m\u3000申し訳ござらぬ。");
    same("kaomoji 2", CannedMenu::Kaomoji, 2, "(T_T)\u3000そんな\uFF0D");
    same("kaomoji 3", CannedMenu::Kaomoji, 3, "(>_<)\u3000アイタ\uFF01");
    same("kaomoji 4", CannedMenu::Kaomoji, 4, "(^_^)v\u3000イエ\uFF0Dイ");
    same("kaomoji 5", CannedMenu::Kaomoji, 5, "<(_ _)>\u3000参り申した。");
    same("kaomoji 6", CannedMenu::Kaomoji, 6, "(\uFF3E_^\uFF1B\u3000あの\uFF0D\u30FB\u30FB\u30FB");
  }
  void cannedTexts() {
    QFETCH(net::CannedMenu, menu);
    QFETCH(int, index);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    // Neither the connection flag nor a waiting chat holds a canned text back.
    Copy c(false);
    QVERIFY(c.peer->Ok());
    c.State().SendLock = true;
    QAction* item = CannedItem(*c.form, menu, index);
    QCOMPARE(item->text(), caption);
    item->trigger();
    QCOMPARE(c.Sent(), "SYOUGI_MSG6:" + text);
    QCOMPARE(c.State().SendLock, true);
    QVERIFY(Of(*c.form).Command5->isEnabled());
  }

  void strengthIsDeclaredOnce_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("word");
    const char* const words[] = {"入門", "初級", "中級", "中上級", "上級", "プロ級"};
    for (int i = 0; i < 6; ++i) QTest::newRow(words[i]) << i << QString::fromUtf8(words[i]);
  }
  void strengthIsDeclaredOnce() {
    QFETCH(int, index);
    QFETCH(QString, word);
    Copy c(false);  // declared whether connected or not
    QVERIFY(c.peer->Ok());
    QAction* chosen = Of(*c.form).mnuSrtrong[static_cast<size_t>(index)];
    chosen->trigger();
    QCOMPARE(c.Sent(), QString::fromUtf8("SYOUGI_MSG6:私の強さは") + word +
                           QString::fromUtf8("クラスです。"));
    QCOMPARE(c.State().StrongCount, 5);
    for (QAction* item : Of(*c.form).mnuSrtrong) {
      QCOMPARE(item->isChecked(), item == chosen);
      QCOMPARE(item->isEnabled(), item == chosen);
    }
    // A second choice of the same level, from the menu or not, sends nothing.
    chosen->trigger();
    c.form->game().ChatSender->mnuSrtrong_Click(index);
    QCOMPARE(c.Sent(), QString());
    QVERIFY(chosen->isChecked());
  }

  void strengthHandlerDecidesOnTheMarkItFinds() {
    Copy c;
    QVERIFY(c.peer->Ok());
    c.form->game().ChatSender->mnuSrtrong_Click(2);
    QCOMPARE(c.Sent(), QString::fromUtf8("SYOUGI_MSG6:私の強さは中級クラスです。"));
    QVERIFY(Of(*c.form).mnuSrtrong[2]->isChecked());
    QVERIFY(!Of(*c.form).mnuSrtrong[3]->isEnabled());
  }

  void doubleClickClearsTheMessageLine() {
    Copy c;
    QVERIFY(QTest::qWaitForWindowExposed(c.form.get()));
    Of(*c.form).Text2->setText(QString::fromUtf8("投了です。あなたの勝ちです。有り難うございました。"));
    QTest::mouseDClick(Of(*c.form).Text2, Qt::LeftButton);
    QCOMPARE(Of(*c.form).Text2->text(), QString());
  }

  void messageLineTakesInputMethodText() {
    Copy c;
    QVERIFY(c.peer->Ok());
    QLineEdit* line = Of(*c.form).Text2;
    QVERIFY(line->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(line->inputMethodQuery(Qt::ImEnabled).toBool());
    const Qt::InputMethodHints closed =
        Qt::ImhLatinOnly | Qt::ImhDigitsOnly | Qt::ImhPreferLatin | Qt::ImhHiddenText;
    QVERIFY(!(line->inputMethodHints() & closed));
    QInputMethodEvent composing(QString::fromUtf8("にほんご"), {});
    QCoreApplication::sendEvent(line, &composing);
    QInputMethodEvent committed;
    committed.setCommitString(QString::fromUtf8("日本語"));
    QCoreApplication::sendEvent(line, &committed);
    QCOMPARE(line->text(), QString::fromUtf8("日本語"));
    Of(*c.form).Command5->click();
    QCOMPARE(c.Sent(), QString::fromUtf8("SYOUGI_MSG4:日本語"));
  }
};

QTEST_MAIN(ChatTest)
#include "test_chat.moc"
