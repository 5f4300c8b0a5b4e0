// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What each step of joining two copies over port 8000 shows, and the server
// lists a copy reads, for the game in fakes and for the window.

#include <QByteArray>
#include <QStringList>
#include <QtTest>
#include <optional>

Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace nettest {

// The message lines of server and client once the client is in.
inline const char* const kAccepted = " 127. 0. 0. 1が接続してきました。";
inline const char* const kConnected = "サーバーと接続が完了しました。";

// How the menu and button descriptions spell an item's state.
inline QString On(bool b) { return b ? "on" : "off"; }

// Column serverLeaves: which end closes the connection.
inline void AddLeaverRows() {
  QTest::addColumn<bool>("serverLeaves");
  QTest::newRow("server leaves") << true;
  QTest::newRow("client leaves") << false;
}

// Columns file, the contents of Shogi.txt (none: no file at all), and the
// items the server list shows from it.
inline void AddServerListRows() {
  QTest::addColumn<std::optional<QByteArray>>("file");
  QTest::addColumn<QStringList>("items");
  QTest::newRow("one address") << std::optional<QByteArray>("127.0.0.1\r\n")
                               << QStringList{"127.0.0.1"};
  QTest::newRow("two on one line") << std::optional<QByteArray>("10.0.0.1,host.example\r\n")
                                   << QStringList{"10.0.0.1", "host.example"};
  QTest::newRow("quoted items") << std::optional<QByteArray>("\"a b\"\r\nc\r\n")
                                << QStringList{"a b", "c"};
  QTest::newRow("empty file") << std::optional<QByteArray>("") << QStringList{};
  QTest::newRow("no file") << std::optional<QByteArray>() << QStringList{};
}

}  // namespace nettest
