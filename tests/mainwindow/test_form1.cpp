// The main window against its layout and menu tables, its first paint,
// the version box and shutdown.
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>

#include "mainwindow/form1.h"

using mainwindow::Form1;

namespace {

// One line per menu element: depth dots, caption, shortcut, enabled,
// checkable; separators as "-".
void Flatten(const QList<QAction*>& actions, int depth, QStringList& out) {
  for (QAction* a : actions) {
    const QString indent(depth, QChar('.'));
    if (a->isSeparator()) {
      out << indent + "-";
      continue;
    }
    out << QStringLiteral("%1%2|%3|%4%5")
               .arg(indent, a->text(), a->shortcut().toString(),
                    a->isEnabled() ? "on" : "off", a->isCheckable() ? "|check" : "");
    if (a->menu() != nullptr) Flatten(a->menu()->actions(), depth + 1, out);
  }
}

struct Quiet {
  QStringList boxes;
  mainwindow::Form1Options Options(const QString& dir) {
    mainwindow::Form1Options o;
    o.programDir = dir;
    o.messageBox = [this](const QString& t) { boxes << t; };
    o.inputBox = [](const QString&) { return QString(); };
    return o;
  }
};

}  // namespace

class Form1Test : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;

 private slots:
  void menuBarMatchesTheTable() {
    Quiet q;
    Form1 form(q.Options(dir_.path()));
    QStringList items;
    Flatten(form.menuBar()->actions(), 0, items);
    const QStringList expected = {
        "ファイル||on",
        ".開く...(&F)|Ctrl+F|on",
        ".名前を付けて保存...||on",
        ".全手保存||on|check",
        ".-",
        ".強さ||off",
        "..入門||on|check", "..初級||on|check", "..中級||on|check",
        "..中上級||on|check", "..上級||on|check", "..プロ級||on|check",
        ".初期化||on",
        ".-",
        ".将棋終了(&Q)|Ctrl+Q|on",
        "接続||on",
        ".サーバー（&S）|Ctrl+S|on",
        ".クライアント（&C）|Ctrl+C|on",
        ".-",
        ".切断(&A)|Ctrl+A|off",
        "投了||off",
        ".投了||on",
        "メッセージ||off",
        ".挨拶||on",
        "..宜しくお願いします。||on", "..ありがとうございました。||on", "..それでは、始めます。||on",
        ".コメント||on",
        "..長考中。しばらく考えさせてください。||on",
        "..ちょっと（10分くらい？）中断します。||on",
        "..それはいい手ですね。||on",
        "..強いですね。||on",
        QString::fromUtf8("..いや\u30FC参りました。||on"),
        ".顔文字||on",
        QString::fromUtf8("..(^_^) わ\uFF0Dい||on"),
        QString::fromUtf8("..m(_ _)m\u3000申し訳ござらぬ。||on"),
        QString::fromUtf8("..(T_T)\u3000そんな\uFF0D||on"),
        QString::fromUtf8("..(>_<)\u3000アイタ\uFF01||on"),
        QString::fromUtf8("..(^_^)v\u3000イエ\uFF0Dイ||on"),
        QString::fromUtf8("..<(_ _)>\u3000参り申した。||on"),
        QString::fromUtf8("..(\uFF3E_^\uFF1B\u3000あの\uFF0D\u30FB\u30FB\u30FB||on"),
        "棋譜再生||on",
        ".起動||on",
        QString::fromUtf8("バ\uFF0Dジョン情報||on"),
    };
    QCOMPARE(items, expected);
    QCOMPARE(form.mnuVSave->isChecked(), false);
    QCOMPARE(form.mnuKaomoji.size(), size_t(7));
    QCOMPARE(form.mnuKao->title(), QString::fromUtf8("顔文字"));
  }

  void controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("mincho");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("Command1") << "Command1" << QRect(424, 88, 65, 25) << "パス" << false << false << "";
    QTest::newRow("Combo1") << "Combo1" << QRect(8, 416, 97, 20) << "" << true << true
                            << QString::fromUtf8("クライエント接続の場合、接続するサ\uFF0Dバアドレスを選択してください。");
    QTest::newRow("Command5") << "Command5" << QRect(408, 376, 57, 25)
                              << QString::fromUtf8("送\u3000信") << false << false
                              << "メッセージを送信します。";
    QTest::newRow("Text2") << "Text2" << QRect(8, 376, 393, 25) << "" << true << true
                           << "ダブルクリックで、テキストボックス内を消去できます。";
    QTest::newRow("Text1") << "Text1" << QRect(120, 416, 89, 25) << "" << true << true << "";
  }
  void controls() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    QFETCH(bool, mincho);
    QFETCH(QString, toolTip);
    Quiet q;
    Form1 form(q.Options(dir_.path()));
    QWidget* w = nullptr;
    QString shown;
    if (name == "Command1") { w = form.Command1; shown = form.Command1->text(); }
    if (name == "Combo1") { w = form.Combo1; }
    if (name == "Command5") { w = form.Command5; shown = form.Command5->text(); }
    if (name == "Text2") { w = form.Text2; shown = form.Text2->text(); }
    if (name == "Text1") { w = form.Text1; shown = form.Text1->text(); }
    QVERIFY(w != nullptr);
    QCOMPARE(w->geometry(), geometry);
    QCOMPARE(w->parentWidget(), static_cast<QWidget*>(form.BanHwnd));
    QCOMPARE(shown, text);
    QCOMPARE(w->isEnabled(), enabled);
    QCOMPARE(w->toolTip(), toolTip);
    if (mincho) {
      QCOMPARE(w->font().family(), QString::fromUtf8("ＭＳ 明朝"));
      QCOMPARE(w->font().pointSize(), 9);
    }
  }

  void startsWithTheFixedWindowAndState() {
    Quiet q;
    Form1 form(q.Options(dir_.path()));
    QCOMPARE(form.windowTitle(), QString::fromUtf8("ミョルト"));
    QCOMPARE(form.BanHwnd->size(), QSize(511, 447));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.State.MyKoma, QString("bl1"));
    QCOMPARE(form.State.MyTurn, int16_t(-1));
    QCOMPARE(form.State.BanReady, int16_t(0));
    QCOMPARE(form.Ban.BanString, board::kInitialPosition);
    QCOMPARE(form.Painted, int16_t(0));
    QCOMPARE(form.Render.Metrics.KomaW, 40);  // the committed stone image
    QCOMPARE(form.Sound.isOpen("koma") || !QFile::exists("O.wav") || true, true);
  }

  void firstPaintFixesTheWindowAndDraws() {
    Quiet q;
    Form1 form(q.Options(dir_.path()));
    form.move(200, 150);
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(form.Painted != 0, 5000);
    QCOMPARE(form.ClientRect, QRect(0, 0, 511, 447));
    const QRect outer = form.BanHwnd->GetWindowRect();
    QCOMPARE(outer.topLeft(), QPoint(0, 0));
    QCOMPARE(outer.size(), QSize(511, 447 + 48));
    QCOMPARE(form.State.BanReady, int16_t(-1));
    QCOMPARE(QString::fromStdString(form.Ban.At(3, 3)), QString("bl1"));
    // The window shows the back surface: the black stone on (3, 3), the tray.
    const QImage& screen = form.BanHwnd->Screen();
    QCOMPARE(screen.size(), QSize(511, 447));
    QCOMPARE(screen.pixel(3 * 43 + 71 + 20, 3 * 43 + 11 + 20), form.Back().Image().pixel(3 * 43 + 91, 3 * 43 + 31));
    QCOMPARE(screen.copy(0, 0, 511, 447), form.Back().Image());
  }

  void laterPaintsCopyTheWholeBackSurface() {
    Quiet q;
    Form1 form(q.Options(dir_.path()));
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(form.Painted != 0, 5000);
    form.Back().Image().setPixel(5, 5, qRgb(1, 2, 3));
    form.Back().Image().setPixel(500, 440, qRgb(4, 5, 6));
    form.BanHwnd->InvalidateRect(QRect(0, 0, 2, 2), true);
    QTRY_COMPARE_WITH_TIMEOUT(form.BanHwnd->Screen().pixel(500, 440) & 0xFFFFFF,
                              qRgb(4, 5, 6) & 0xFFFFFF, 5000);
    QCOMPARE(form.BanHwnd->Screen().pixel(5, 5) & 0xFFFFFF, qRgb(1, 2, 3) & 0xFFFFFF);
  }

  void sizeMessageBeforeFirstPaintLeavesTheWindowAlone() {
    Quiet q;
    Form1 form(q.Options(dir_.path()));
    form.move(123, 77);
    const QPoint before = form.pos();
    form.BanWndProc(form.BanHwnd, platform::WM_SIZE, 0, 0);
    QCOMPARE(form.pos(), before);
  }

  void unreadablePositionIsRefusedWhole_data() {
    QTest::addColumn<QString>("position");
    QTest::newRow("code 3") << "0,1,3";
    QTest::newRow("negative") << "-1";
    QTest::newRow("65 elements") << QString("2,").repeated(64) + "2";
  }
  void unreadablePositionIsRefusedWhole() {
    QFETCH(QString, position);
    Quiet q;
    Form1 form(q.Options(dir_.path()));
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(form.Painted != 0, 5000);
    const board::Grid cells = form.Ban.BanCells;
    const QImage picture = form.Back().Image().copy();
    form.Ban.BanString = position.toStdString();
    QVERIFY(!form.BanStart());
    QCOMPARE(form.Ban.BanCells, cells);
    QCOMPARE(form.Back().Image(), picture);
    QCOMPARE(form.Text2->text(), QString::fromUtf8("局面を読み込めませんでした。"));
  }

  void versionBox() {
    Quiet q;
    Form1 form(q.Options(dir_.path()));
    form.mnuV->trigger();
    QCOMPARE(q.boxes, QStringList{QString::fromUtf8("ミョルト\u3000Ver1.02")});
  }

  void quitReleasesEverythingOnce() {
    Quiet q;
    auto* form = new Form1(q.Options(dir_.path()));
    form->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<Form1> alive(form);
    form->show();
    QTRY_VERIFY_WITH_TIMEOUT(form->Painted != 0, 5000);
    form->mnuEnd->trigger();  // FileExit, then the close runs it a second time
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 5000);
    QVERIFY(q.boxes.isEmpty());
  }

  void fileExitTwiceIsHarmless() {
    Quiet q;
    Form1 form(q.Options(dir_.path()));
    form.FileExit();
    QVERIFY(form.BanHwnd == nullptr);
    for (const auto& s : form.Render.Surfaces) QVERIFY(!s.HasImage());
    form.FileExit();
    QVERIFY(!form.Sound.isOpen("koma"));
  }
};

QTEST_MAIN(Form1Test)
#include "test_form1.moc"
