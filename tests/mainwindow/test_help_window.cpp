// SPDX-License-Identifier: GPL-3.0-or-later
// ヘルプ → 遊び方: the page made from the how-to-play text (its sections,
// items and paragraphs, never markup of its own), and the window that F1
// opens with the text that lies beside the program.
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include "mainwindow/form1.h"
#include "mainwindow/help_window.h"

using mainwindow::Form1;

namespace {

// The text the game ships, as the build put it beside the program.
QString ShippedText() {
  QFile file(QStringLiteral(MYORUTO_HOWTO_FILE));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

struct Shown {
  QTemporaryDir dir;
  std::unique_ptr<Form1> form;

  explicit Shown(bool withText) {
    if (withText) QFile::copy(QStringLiteral(MYORUTO_HOWTO_FILE), dir.filePath("howto.ja.txt"));
    mainwindow::Form1Options o;
    o.programDir = dir.path();
    o.messageBox = [](const QString&) {};
    o.inputBox = [](const QString&) { return QString(); };
    form = std::make_unique<Form1>(o);
    form->show();
  }
  QAction* HowTo() const { return form->findChild<QAction*>(QStringLiteral("mnuHowTo")); }
  QTextBrowser* Open() {
    HowTo()->trigger();
    return form->findChild<QTextBrowser*>(QStringLiteral("howToPlay"));
  }
};

}  // namespace

class HelpWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void pageOfTheText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::newRow("section") << "# 説明" << "<h3>説明</h3>";
    QTest::newRow("item") << "## 接続するには" << "<p><b>接続するには</b></p>";
    QTest::newRow("paragraph") << "石を置きます。" << "<p>石を置きます。</p>";
    QTest::newRow("empty lines between") << "a\n\n\nb" << "<p>a</p><p>b</p>";
    QTest::newRow("markup is text") << "<b>&太字</b>" << "<p>&lt;b&gt;&amp;太字&lt;/b&gt;</p>";
    QTest::newRow("a hash inside is text") << "#1 番" << "<p>#1 番</p>";
  }
  void pageOfTheText() {
    QFETCH(QString, text);
    QFETCH(QString, html);
    QCOMPARE(mainwindow::HowToPlayHtml(text), html);
  }

  void f1OpensHowToPlay() {
    const QString shipped = ShippedText();
    QVERIFY(shipped.contains(QStringLiteral("# サーバーと接続")));
    Shown shown(true);
    QCOMPARE(shown.HowTo()->shortcut(), QKeySequence(Qt::Key_F1));
    QTextBrowser* page = shown.Open();
    QVERIFY(page != nullptr);
    QCOMPARE(page->window()->windowTitle(), QStringLiteral("遊び方"));
    const QString text = page->toPlainText();
    for (const char* part : {"説明", "サーバーと接続", "サーバーになるには", "コンピュータと対局",
                             "「接続」→「クライアント（C）」を選びます。"}) {
      QVERIFY2(text.contains(QString::fromUtf8(part)), part);
    }
    QVERIFY(!text.contains(QLatin1Char('#')));
    // Chosen again, the one window comes to the front.
    shown.Open();
    QCOMPARE(shown.form->findChildren<QTextBrowser*>(QStringLiteral("howToPlay")).size(), 1);
  }

  void withoutTheTextSaysWhere() {
    Shown shown(false);
    QTextBrowser* page = shown.Open();
    QVERIFY(page != nullptr);
    QVERIFY(page->toPlainText().startsWith(QStringLiteral("遊び方の説明が見つかりません：")));
    QVERIFY(page->toPlainText().endsWith(QStringLiteral("howto.ja.txt")));
  }
};

QTEST_MAIN(HelpWindowTest)
#include "test_help_window.moc"
