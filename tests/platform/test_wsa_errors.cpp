// SPDX-License-Identifier: GPL-3.0-or-later
// Socket error texts and codes, address texts and the own-address rule. Runs
// in a network namespace with only loopback, where the own address is
// 127.0.0.1 and no name can be looked up beyond this machine.

#include "platform/host_address.h"
#include "platform/wsa_errors.h"

#include <QtTest>

#include <cerrno>
#include <cstring>
#include <netdb.h>

using namespace platform;

namespace {

// Compares the translation functions and the host lookups with tables of expected results; most
// slots run once per row of their _data slot. Addresses are uint32_t values in network byte order:
// Ip copies the four octets into memory as written, whatever the byte order of the machine.
// ChooseOwnAddress takes the host entry and the interfaces as arguments, so its rows can describe
// machines other than the one running the test. The lookup tests near the end ask the real
// resolver instead.
uint32_t Ip(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  const uint8_t bytes[4] = {a, b, c, d};
  uint32_t ip;
  std::memcpy(&ip, bytes, 4);
  return ip;
}

// The flags say, in this order, whether the interface is up and whether it is loopback.
InterfaceAddr Up(uint32_t ip) { return {ip, true, false}; }
InterfaceAddr Down(uint32_t ip) { return {ip, false, false}; }
const InterfaceAddr kLoopback = {Ip(127, 0, 0, 1), true, true};

using Interfaces = std::vector<InterfaceAddr>;
using HostEntry = std::optional<uint32_t>;

}  // namespace

// Lets Qt Test store these types in its columns. The macro has to stand at global scope, outside
// the namespace above.
Q_DECLARE_METATYPE(Interfaces)
Q_DECLARE_METATYPE(HostEntry)

class TestWsaErrors : public QObject {
  Q_OBJECT

 private slots:
  void errorText_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("10004") << 10004 << QStringLiteral("呼び出しが取り消された。");
    QTest::newRow("10013") << 10013
                           << QStringLiteral("指定されたアドレスは、ブロードキャストパケットの送信をサポートしていない。");
    QTest::newRow("10035") << 10035 << QStringLiteral("このソケットはノンブロッキング型である。");
    QTest::newRow("10048") << 10048 << QStringLiteral("指定されたアドレスは使用中。");
    QTest::newRow("10049") << 10049 << QStringLiteral("指定されたアドレスは使用できない。");
    QTest::newRow("10054") << 10054 << QStringLiteral("リモートホストから切断された。");
    QTest::newRow("10060") << 10060 << QStringLiteral("接続処理タイムアウト。");
    QTest::newRow("10061") << 10061 << QStringLiteral("接続が拒否された。");
    QTest::newRow("10093") << 10093
                           << QStringLiteral("WSAStartup関数を呼び出していないか、失敗しています。");
    QTest::newRow("11001") << 11001 << QStringLiteral("ホストが見つからない。");
    QTest::newRow("11004") << 11004 << QStringLiteral("データレコードの型が要求されていない。");
    // A code without a text gives its number in brackets, so the caller always has something to
    // show.
    QTest::newRow("unknown") << 12345 << QStringLiteral("(12345)");
    // 10059 lies between codes that have a text, so checking only the ends of the range would not
    // be enough.
    QTest::newRow("gap in the table") << 10059 << QStringLiteral("(10059)");
    QTest::newRow("zero") << 0 << QStringLiteral("(0)");
    QTest::newRow("negative") << -1 << QStringLiteral("(-1)");
  }

  void errorText() {
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(WsaErrorText(code), text);
  }

  void fromErrno_data() {
    QTest::addColumn<int>("err");
    QTest::addColumn<int>("code");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("ECONNREFUSED") << ECONNREFUSED << 10061;
    QTest::newRow("EADDRINUSE") << EADDRINUSE << 10048;
    QTest::newRow("EADDRNOTAVAIL") << EADDRNOTAVAIL << 10049;
    QTest::newRow("ETIMEDOUT") << ETIMEDOUT << 10060;
    QTest::newRow("ENETUNREACH") << ENETUNREACH << 10051;
    QTest::newRow("EHOSTUNREACH") << EHOSTUNREACH << 10065;
    QTest::newRow("ECONNRESET") << ECONNRESET << 10054;
    // Shares 10054 with ECONNRESET: sending into a closed connection can fail with either errno,
    // and callers see one code.
    QTest::newRow("EPIPE") << EPIPE << 10054;
    QTest::newRow("EACCES") << EACCES << 10013;
    QTest::newRow("EINVAL") << EINVAL << 10022;
    QTest::newRow("EMFILE") << EMFILE << 10024;
    QTest::newRow("EAGAIN") << EAGAIN << 10035;
    QTest::newRow("EINPROGRESS") << EINPROGRESS << 10036;
    QTest::newRow("EALREADY") << EALREADY << 10037;
    QTest::newRow("ENOTSOCK") << ENOTSOCK << 10038;
    QTest::newRow("EISCONN") << EISCONN << 10056;
    QTest::newRow("ENOTCONN") << ENOTCONN << 10057;
    QTest::newRow("ECONNABORTED") << ECONNABORTED << 10053;
    // An errno without a counterpart falls back to 10022, the code that EINVAL has.
    QTest::newRow("unmapped") << ENOSPC << 10022;
  }

  void fromErrno() {
    QFETCH(int, err);
    QFETCH(int, code);
    QCOMPARE(WsaErrorFromErrno(err), code);
  }

  // Resolver errors are numbered apart from errno, and the small values overlap, so they need a
  // function of their own.
  void fromHostError_data() {
    QTest::addColumn<int>("hostError");
    QTest::addColumn<int>("code");
    QTest::newRow("HOST_NOT_FOUND") << HOST_NOT_FOUND << 11001;
    QTest::newRow("TRY_AGAIN") << TRY_AGAIN << 11002;
    QTest::newRow("NO_RECOVERY") << NO_RECOVERY << 11003;
    QTest::newRow("NO_DATA") << NO_DATA << 11004;
  }

  void fromHostError() {
    QFETCH(int, hostError);
    QFETCH(int, code);
    QCOMPARE(WsaErrorFromHostError(hostError), code);
  }

  void addressTexts_data() {
    QTest::addColumn<uint32_t>("ip");
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("peer");
    // The peer form has a blank before every number, the first included; the own form has none.
    QTest::newRow("lan") << Ip(192, 168, 0, 5) << "192.168.0.5" << " 192. 168. 0. 5";
    QTest::newRow("own") << Ip(192, 168, 0, 1) << "192.168.0.1" << " 192. 168. 0. 1";
    QTest::newRow("all ones") << uint32_t(0xFFFFFFFF) << "255.255.255.255"
                              << " 255. 255. 255. 255";
    // The cast is needed: a row must supply exactly the column's type, and a plain 0 would be an
    // int.
    QTest::newRow("zeros") << uint32_t(0) << "0.0.0.0" << " 0. 0. 0. 0";
  }

  void addressTexts() {
    QFETCH(uint32_t, ip);
    QFETCH(QString, own);
    QFETCH(QString, peer);
    QCOMPARE(GetMyLocalIPString(ip), own);
    QCOMPARE(PeerIPString(ip), peer);
  }

  void chooseOwnAddress_data() {
    QTest::addColumn<HostEntry>("entry");
    QTest::addColumn<Interfaces>("interfaces");
    QTest::addColumn<uint32_t>("expected");
    const uint32_t lan = Ip(192, 168, 0, 5), wlan = Ip(10, 0, 0, 2), other = Ip(192, 168, 0, 9);
    // Without a host entry the interfaces decide; never the all-ones address.
    QTest::newRow("no host entry") << HostEntry() << Interfaces{kLoopback, Up(lan)} << lan;
    QTest::newRow("no host entry, first up address")
        << HostEntry() << Interfaces{kLoopback, Down(wlan), Up(lan), Up(other)} << lan;
    QTest::newRow("no host entry, only loopback")
        << HostEntry() << Interfaces{kLoopback, Down(lan)} << Ip(127, 0, 0, 1);
    QTest::newRow("no host entry, interfaces unknown")
        << HostEntry() << Interfaces{} << Ip(127, 0, 0, 1);
    // wlan comes first in the list, yet the entry decides.
    QTest::newRow("entry on an up interface")
        << HostEntry(lan) << Interfaces{kLoopback, Up(wlan), Up(lan)} << lan;
    QTest::newRow("loopback entry, lan up")
        << HostEntry(Ip(127, 0, 1, 1)) << Interfaces{kLoopback, Up(lan)} << lan;
    QTest::newRow("first up address wins")
        << HostEntry(Ip(127, 0, 0, 1)) << Interfaces{kLoopback, Up(wlan), Up(lan)} << wlan;
    QTest::newRow("down interface skipped")
        << HostEntry(Ip(127, 0, 0, 1)) << Interfaces{kLoopback, Down(wlan), Up(lan)} << lan;
    // The entry names a known interface, but one that is down, so the choice moves on to lan.
    QTest::newRow("entry on a down interface")
        << HostEntry(wlan) << Interfaces{kLoopback, Down(wlan), Up(lan)} << lan;
    QTest::newRow("only loopback") << HostEntry(Ip(127, 0, 0, 1)) << Interfaces{kLoopback}
                                   << Ip(127, 0, 0, 1);
    QTest::newRow("only loopback, other 127 entry")
        << HostEntry(Ip(127, 0, 1, 1)) << Interfaces{kLoopback} << Ip(127, 0, 0, 1);
    QTest::newRow("only loopback, stale entry")
        << HostEntry(other) << Interfaces{kLoopback, Down(other)} << Ip(127, 0, 0, 1);
    QTest::newRow("interfaces unknown") << HostEntry(other) << Interfaces{} << other;
  }

  void chooseOwnAddress() {
    QFETCH(HostEntry, entry);
    QFETCH(Interfaces, interfaces);
    QFETCH(uint32_t, expected);
    // Compared as text so that a failure prints dotted addresses instead of integers.
    QCOMPARE(GetMyLocalIPString(ChooseOwnAddress(entry, interfaces)),
             GetMyLocalIPString(expected));
  }

  void ownAddressInNamespaceIsLoopback() {
    QCOMPARE(GetMyLocalIPString(GetMyLocalIPAddress(QString())), QStringLiteral("127.0.0.1"));
  }

  void namedHost_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint32_t>("resolved");
    QTest::newRow("dotted") << "192.168.0.5" << Ip(192, 168, 0, 5);
    QTest::newRow("loopback") << "127.0.0.1" << Ip(127, 0, 0, 1);
    QTest::newRow("localhost") << "localhost" << Ip(127, 0, 0, 1);
    // The .invalid domain is reserved and never exists, so the lookup has to fail; ResolveHost
    // then gives kNoAddress.
    QTest::newRow("no such host") << "no-such-host.invalid" << kNoAddress;
  }

  void namedHost() {
    QFETCH(QString, text);
    QFETCH(uint32_t, resolved);
    QCOMPARE(GetMyLocalIPString(ResolveHost(text)), GetMyLocalIPString(resolved));
  }

  void namedHostWithoutEntry() {
    QCOMPARE(GetMyLocalIPAddress(QStringLiteral("no-such-host.invalid")), kNoAddress);
    int error = 0;
    QVERIFY(!LookupHostFirst(QStringLiteral("no-such-host.invalid"), &error));
    // Which error comes back depends on how the resolver fails without a network, so all four
    // codes from 11001 to 11004 are accepted.
    QVERIFY2(error >= WSAHOST_NOT_FOUND && error <= WSANO_DATA, QByteArray::number(error));
  }
};

QTEST_GUILESS_MAIN(TestWsaErrors)
#include "test_wsa_errors.moc"
