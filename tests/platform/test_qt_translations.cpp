// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own dialog buttons read in Japanese once the translation is installed, whatever the
// locale: the texts a message box and an input box show beside the game's Japanese prompts.

#include <QDialogButtonBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "platform/qt_translations.h"

namespace {

QString MessageBoxButtonText(QMessageBox::StandardButton which) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("ミョルト"), QStringLiteral("保存しますか？"),
                  which);
  return box.button(which)->text();
}

QString InputDialogButtonText(QDialogButtonBox::StandardButton which) {
  QInputDialog dialog;
  dialog.setLabelText(QStringLiteral("アドレス"));
  dialog.show();  // the box builds its buttons when first shown
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  return buttons && buttons->button(which) ? buttons->button(which)->text() : QString();
}

}  // namespace

class TestQtTranslations : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The user's locale is not Japanese: the translation must not wait for one.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(MessageBoxButtonText(QMessageBox::Cancel), QStringLiteral("Cancel"));
    QVERIFY(platform::InstallQtJapaneseTranslation(*QCoreApplication::instance()));
  }

  // As Qt's Japanese translation words them, access keys and all.
  void messageBoxButtons_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("text");
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << QStringLiteral("キャンセル");
    QTest::newRow("yes") << int(QMessageBox::Yes) << QStringLiteral("はい(&Y)");
    QTest::newRow("no") << int(QMessageBox::No) << QStringLiteral("いいえ(&N)");
    QTest::newRow("save") << int(QMessageBox::Save) << QStringLiteral("保存");
    QTest::newRow("discard") << int(QMessageBox::Discard) << QStringLiteral("変更を破棄");
  }
  void messageBoxButtons() {
    QFETCH(int, which);
    QFETCH(QString, text);
    QCOMPARE(MessageBoxButtonText(QMessageBox::StandardButton(which)), text);
  }

  void inputDialogCancel() {
    QCOMPARE(InputDialogButtonText(QDialogButtonBox::Cancel), QStringLiteral("キャンセル"));
  }
};

QTEST_MAIN(TestQtTranslations)
#include "test_qt_translations.moc"
