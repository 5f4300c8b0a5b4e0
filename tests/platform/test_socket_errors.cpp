// SPDX-License-Identifier: GPL-3.0-or-later
// Socket error texts, address texts and the own-address rule. Runs
// in a network namespace with only loopback, where the own address is
// 127.0.0.1 and no name can be looked up beyond this machine.

#include "platform/host_address.h"
#include "platform/ipv6_address.h"
#include "platform/socket_errors.h"

#include <QtTest>

#include <cerrno>
#include <cstring>
#include <netdb.h>

using namespace platform;

namespace {

// Checks the platform code that turns socket failures and addresses into the texts a player sees,
// and that picks the machine's own address. The pure rules take their errors and interface lists
// from table rows, so they give the same result on any machine, while the lookup tests ask the
// system resolver. Each _data slot fills a table that the slot of the same name then reads row by
// row. IPv4 addresses travel as uint32_t with the octets in memory in written order, which is why
// this helper copies bytes instead of shifting them.
uint32_t Ip(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  const uint8_t bytes[4] = {a, b, c, d};
  uint32_t ip;
  std::memcpy(&ip, bytes, 4);
  return ip;
}

// The two flags after the address are "up" and "loopback". Neither helper here sets the second, so
// a row that needs a loopback interface uses kLoopback.
InterfaceAddr Up(uint32_t ip) { return {ip, true, false}; }
InterfaceAddr Down(uint32_t ip) { return {ip, false, false}; }
const InterfaceAddr kLoopback = {Ip(127, 0, 0, 1), true, true};

using Interfaces = std::vector<InterfaceAddr>;
using Interfaces6 = std::vector<Interface6Addr>;

Interface6Addr Up6(const char* text) { return {QHostAddress(QString::fromLatin1(text)), true, false}; }
Interface6Addr Down6(const char* text) {
  return {QHostAddress(QString::fromLatin1(text)), false, false};
}
const Interface6Addr kLoopback6 = {QHostAddress(QStringLiteral("::1")), true, true};
using HostEntry = std::optional<uint32_t>;

}  // namespace

// The macro specialises a Qt template and must stand at global scope, outside the unnamed
// namespace. The aliases give the container and optional types plain names, which the test tables
// then use for their columns.
Q_DECLARE_METATYPE(Interfaces)
Q_DECLARE_METATYPE(HostEntry)
Q_DECLARE_METATYPE(Interfaces6)

class TestSocketErrors : public QObject {
  Q_OBJECT

 private slots:
  // Each failure the connection can meet, as Qt gives it and with the
  // errno behind it where the connection knows one, and the text shown.
  void failureText_data() {
    using E = QAbstractSocket::SocketError;
    // Columns come before rows, and each row must stream values of exactly these types in this
    // order. A plain string literal is stored as a QString decoded from UTF-8, so the Japanese
    // texts can be written directly.
    QTest::addColumn<E>("error");
    QTest::addColumn<int>("osError");
    QTest::addColumn<QString>("text");
    // An osError of 0 stands for "errno not known". A refusal must read the same with and without
    // it.
    QTest::newRow("refused") << E::ConnectionRefusedError << 0 << "接続が拒否された。";
    QTest::newRow("refused, errno known") << E::ConnectionRefusedError << ECONNREFUSED
                                          << "接続が拒否された。";
    QTest::newRow("network unreachable") << E::NetworkError << ENETUNREACH
                                         << "リモートホストのネットワークに接続できない。";
    // NetworkError covers several failures that only errno tells apart. With no errno the text
    // falls back to the unreachable network, the same as for ENETUNREACH.
    QTest::newRow("network error, errno unknown") << E::NetworkError << 0
                                                  << "リモートホストのネットワークに接続できない。";
    QTest::newRow("host unreachable") << E::NetworkError << EHOSTUNREACH
                                      << "ホストへのルートが存在しない。";
    // A timeout can arrive as NetworkError with ETIMEDOUT or as Qt's own SocketTimeoutError with
    // no errno. Both must give one text.
    QTest::newRow("kernel's connect timeout") << E::NetworkError << ETIMEDOUT
                                              << "接続処理タイムアウト。";
    QTest::newRow("network down") << E::NetworkError << ENETDOWN << "ネットワークがダウンしている。";
    // An errno outside the known network cases must not pick a text of its own. EAGAIN here gives
    // the fallback, although the TemporaryError row below carries the same errno and expects
    // another text.
    QTest::newRow("network error, errno that does not fit") << E::NetworkError << EAGAIN
                                                            << "リモートホストのネットワークに接続できない。";
    QTest::newRow("Qt's connect timeout") << E::SocketTimeoutError << 0 << "接続処理タイムアウト。";
    QTest::newRow("closed or reset") << E::RemoteHostClosedError << 0 << "リモートホストから切断された。";
    QTest::newRow("address in use") << E::AddressInUseError << EADDRINUSE << "指定されたアドレスは使用中。";
    QTest::newRow("address not available") << E::SocketAddressNotAvailableError << EADDRNOTAVAIL
                                           << "指定されたアドレスは使用できない。";
    QTest::newRow("access") << E::SocketAccessError << EACCES
                            << "指定されたアドレスは、ブロードキャストパケットの送信をサポートしていない。";
    QTest::newRow("no descriptor") << E::SocketResourceError << EMFILE
                                   << "利用可能なファイル番号が存在しない。";
    QTest::newRow("no descriptor in the system") << E::SocketResourceError << ENFILE
                                                 << "利用可能なファイル番号が存在しない。";
    // Without an errno a resource error is taken as running out of descriptors, as for EMFILE and
    // ENFILE. Only ENOBUFS leads to the buffer text.
    QTest::newRow("resource, errno unknown") << E::SocketResourceError << 0
                                             << "利用可能なファイル番号が存在しない。";
    QTest::newRow("send queue past its cap") << E::SocketResourceError << ENOBUFS << "バッファ領域不足。";
    QTest::newRow("host not found") << E::HostNotFoundError << 0 << "ホストが見つからない。";
    // Errno splits this error as well: EINVAL reads as calls made in the wrong order, EOPNOTSUPP
    // as an operation the socket does not support.
    QTest::newRow("bind refused the address") << E::UnsupportedSocketOperationError << EINVAL
                                              << "関数の呼び出し順番に誤りがある。";
    QTest::newRow("operation not supported") << E::UnsupportedSocketOperationError << EOPNOTSUPP
                                             << "指定されたソケットがサポートしていない操作である。";
    QTest::newRow("unfinished") << E::UnfinishedSocketOperationError << 0 << "ブロッキング呼び出し進行中。";
    QTest::newRow("temporary") << E::TemporaryError << EAGAIN << "このソケットはノンブロッキング型である。";
    QTest::newRow("operation in the wrong state") << E::OperationError << 0
                                                  << "関数の呼び出し順番に誤りがある。";
    QTest::newRow("unknown") << E::UnknownSocketError << 0 << "関数の呼び出し順番に誤りがある。";
    // Proxies and TLS the connection never uses.
    QTest::newRow("never met") << E::ProxyNotFoundError << 0 << "関数の呼び出し順番に誤りがある。";
  }

  void failureText() {
    // QFETCH finds a column by the variable's name and checks its type, so renaming a variable
    // means renaming its column too.
    QFETCH(QAbstractSocket::SocketError, error);
    QFETCH(int, osError);
    QFETCH(QString, text);
    QCOMPARE(SocketErrorText({error, osError}), text);
  }

  void codeText_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("10004") << 10004 << QStringLiteral("呼び出しが取り消された。");
    QTest::newRow("10061") << 10061 << QStringLiteral("接続が拒否された。");
    QTest::newRow("10093") << 10093
                           << QStringLiteral("WSAStartup関数を呼び出していないか、失敗しています。");
    QTest::newRow("11001") << 11001 << QStringLiteral("ホストが見つからない。");
    QTest::newRow("11004") << 11004 << QStringLiteral("データレコードの型が要求されていない。");
    // A code without a text is shown as its number in parentheses, so the player still has
    // something to report.
    QTest::newRow("unknown") << 12345 << QStringLiteral("(12345)");
    // 10059 lies between codes that have texts, so a check on the range alone would not do: each
    // code has to be looked up.
    QTest::newRow("gap in the table") << 10059 << QStringLiteral("(10059)");
    QTest::newRow("zero") << 0 << QStringLiteral("(0)");
    QTest::newRow("negative") << -1 << QStringLiteral("(-1)");
  }

  void codeText() {
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(ErrorCodeText(code), text);
  }

  void hostLookupCode_data() {
    QTest::addColumn<int>("hostError");
    QTest::addColumn<int>("code");
    // The results are codes that ErrorCodeText accepts. HOST_NOT_FOUND becomes 11001, for
    // instance, whose text in the table above says the host was not found.
    QTest::newRow("HOST_NOT_FOUND") << HOST_NOT_FOUND << 11001;
    QTest::newRow("TRY_AGAIN") << TRY_AGAIN << 11002;
    QTest::newRow("NO_RECOVERY") << NO_RECOVERY << 11003;
    QTest::newRow("NO_DATA") << NO_DATA << 11004;
  }

  void hostLookupCode() {
    QFETCH(int, hostError);
    QFETCH(int, code);
    QCOMPARE(HostLookupErrorCode(hostError), code);
  }

  void addressTexts_data() {
    QTest::addColumn<uint32_t>("ip");
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("peer");
    // The peer form puts a space before every octet, the first included, while the own form has
    // none. The spaces are part of the expected text.
    QTest::newRow("lan") << Ip(192, 168, 0, 5) << "192.168.0.5" << " 192. 168. 0. 5";
    QTest::newRow("own") << Ip(192, 168, 0, 1) << "192.168.0.1" << " 192. 168. 0. 1";
    // The casts matter: a bare 0 would be stored as int and not match the uint32_t column. All
    // ones and all zeros read the same in either byte order, so only the rows above can catch
    // swapped octets.
    QTest::newRow("all ones") << uint32_t(0xFFFFFFFF) << "255.255.255.255"
                              << " 255. 255. 255. 255";
    QTest::newRow("zeros") << uint32_t(0) << "0.0.0.0" << " 0. 0. 0. 0";
  }

  void addressTexts() {
    QFETCH(uint32_t, ip);
    QFETCH(QString, own);
    QFETCH(QString, peer);
    QCOMPARE(GetMyLocalIPString(ip), own);
    // The number and the QHostAddress made from it must give the same text, so a conversion that
    // reversed the octets would show up here as 5.0.168.192.
    QCOMPARE(PeerIPString(ip), peer);
    // The same address as the connection hands it on.
    QCOMPARE(PeerIPString(ToHostAddress(ip)), peer);
  }

  // A client on a dual-stack listener comes as an IPv4-mapped address.
  void peerTextOfAnyAddress_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("peer");
    QTest::newRow("IPv4") << "192.168.0.5" << " 192. 168. 0. 5";
    // The ::ffff: prefix is dropped and the rest is spaced like plain IPv4, so one client reads
    // the same whichever way it came in.
    QTest::newRow("IPv4-mapped") << "::ffff:192.168.0.5" << " 192. 168. 0. 5";
    // A real IPv6 address gets only the leading space, with none between its groups.
    QTest::newRow("IPv6") << "2001:db8::1" << " 2001:db8::1";
  }
  void peerTextOfAnyAddress() {
    QFETCH(QString, address);
    QFETCH(QString, peer);
    QCOMPARE(PeerIPString(QHostAddress(address)), peer);
  }

  void chooseOwnAddress_data() {
    QTest::addColumn<HostEntry>("entry");
    QTest::addColumn<Interfaces>("interfaces");
    QTest::addColumn<uint32_t>("expected");
    const uint32_t lan = Ip(192, 168, 0, 5), wlan = Ip(10, 0, 0, 2), other = Ip(192, 168, 0, 9);
    // Without a host entry the interfaces decide; never the all-ones address.
    QTest::newRow("no host entry") << HostEntry() << Interfaces{kLoopback, Up(lan)} << lan;
    // List order decides among the usable addresses: wlan is down, so lan is taken, and other is
    // not considered though it is up.
    QTest::newRow("no host entry, first up address")
        << HostEntry() << Interfaces{kLoopback, Down(wlan), Up(lan), Up(other)} << lan;
    QTest::newRow("no host entry, only loopback")
        << HostEntry() << Interfaces{kLoopback, Down(lan)} << Ip(127, 0, 0, 1);
    // An empty list with no entry leaves nothing to choose from, and the answer is 127.0.0.1.
    QTest::newRow("no host entry, interfaces unknown")
        << HostEntry() << Interfaces{} << Ip(127, 0, 0, 1);
    // A host entry found on an up interface beats list order: wlan comes first here, yet lan is
    // expected.
    QTest::newRow("entry on an up interface")
        << HostEntry(lan) << Interfaces{kLoopback, Up(wlan), Up(lan)} << lan;
    QTest::newRow("loopback entry, lan up")
        << HostEntry(Ip(127, 0, 1, 1)) << Interfaces{kLoopback, Up(lan)} << lan;
    QTest::newRow("first up address wins")
        << HostEntry(Ip(127, 0, 0, 1)) << Interfaces{kLoopback, Up(wlan), Up(lan)} << wlan;
    QTest::newRow("down interface skipped")
        << HostEntry(Ip(127, 0, 0, 1)) << Interfaces{kLoopback, Down(wlan), Up(lan)} << lan;
    QTest::newRow("entry on a down interface")
        << HostEntry(wlan) << Interfaces{kLoopback, Down(wlan), Up(lan)} << lan;
    QTest::newRow("only loopback") << HostEntry(Ip(127, 0, 0, 1)) << Interfaces{kLoopback}
                                   << Ip(127, 0, 0, 1);
    QTest::newRow("only loopback, other 127 entry")
        << HostEntry(Ip(127, 0, 1, 1)) << Interfaces{kLoopback} << Ip(127, 0, 0, 1);
    QTest::newRow("only loopback, stale entry")
        << HostEntry(other) << Interfaces{kLoopback, Down(other)} << Ip(127, 0, 0, 1);
    // With no interface list the entry cannot be checked, so it is kept. Compare the stale entry
    // above, where a list that shows the address down rejects it.
    QTest::newRow("interfaces unknown") << HostEntry(other) << Interfaces{} << other;
  }

  void chooseOwnAddress() {
    QFETCH(HostEntry, entry);
    QFETCH(Interfaces, interfaces);
    QFETCH(uint32_t, expected);
    // Both sides are compared as dotted text so that a failure prints readable addresses instead
    // of raw integers.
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
    // The .invalid domain is reserved never to resolve, so this row cannot start to pass or fail
    // with someone's DNS.
    QTest::newRow("no such host") << "no-such-host.invalid" << kNoAddress;
  }

  void namedHost() {
    QFETCH(QString, text);
    QFETCH(uint32_t, resolved);
    QCOMPARE(GetMyLocalIPString(ResolveHost(text)), GetMyLocalIPString(resolved));
  }

  void namedHostWithoutEntry() {
    QCOMPARE(GetMyLocalIPAddress(QStringLiteral("no-such-host.invalid")), kNoAddress);
    // Starting from 0, which lies outside the accepted range, proves that the failed lookup wrote
    // a code. Any of the four lookup codes will do, since the resolver's reason depends on its
    // setup.
    int error = 0;
    QVERIFY(!LookupHostFirst(QStringLiteral("no-such-host.invalid"), &error));
    QVERIFY2(error >= 11001 && error <= 11004, QByteArray::number(error));
  }

  void ipv6Scope_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("scope");
    // Scopes are held as int, so the enum needs no registration as a column type.
    QTest::newRow("global") << "2001:db8::5" << int(IPv6Scope::kGlobal);
    QTest::newRow("unique local fd") << "fd12:3456::5" << int(IPv6Scope::kUniqueLocal);
    QTest::newRow("unique local fc") << "fc00::1" << int(IPv6Scope::kUniqueLocal);
    QTest::newRow("link-local") << "fe80::1" << int(IPv6Scope::kLinkLocal);
    // A /10 prefix fixes the first ten bits, so the first group runs from fe80 to febf. The next
    // row, fec0, is the first value past it and counts as global.
    QTest::newRow("link-local, top of fe80::/10") << "febf::1" << int(IPv6Scope::kLinkLocal);
    QTest::newRow("past link-local") << "fec0::1" << int(IPv6Scope::kGlobal);
    QTest::newRow("loopback") << "::1" << int(IPv6Scope::kNone);
    QTest::newRow("unspecified") << "::" << int(IPv6Scope::kNone);
    QTest::newRow("multicast") << "ff02::1" << int(IPv6Scope::kNone);
    QTest::newRow("IPv4-mapped") << "::ffff:192.168.0.5" << int(IPv6Scope::kNone);
    QTest::newRow("IPv4") << "192.168.0.5" << int(IPv6Scope::kNone);
  }
  void ipv6Scope() {
    QFETCH(QString, address);
    QFETCH(int, scope);
    QCOMPARE(int(ScopeOf(QHostAddress(address))), scope);
  }

  void chooseOwnIPv6_data() {
    QTest::addColumn<Interfaces6>("interfaces");
    QTest::addColumn<QString>("expected");  // empty: none
    // Scope outranks list order: the global address comes last in the list and is still chosen.
    QTest::newRow("global before unique local before link-local")
        << Interfaces6{kLoopback6, Up6("fe80::1"), Up6("fd00::5"), Up6("2001:db8::5")}
        << "2001:db8::5";
    QTest::newRow("unique local before link-local")
        << Interfaces6{Up6("fe80::1"), Up6("fd00::5")} << "fd00::5";
    QTest::newRow("link-local alone") << Interfaces6{kLoopback6, Up6("fe80::1")} << "fe80::1";
    // Within one scope the first listed wins. ::7 stands before ::5, so sorting by value would
    // fail this row.
    QTest::newRow("first of a scope") << Interfaces6{Up6("2001:db8::7"), Up6("2001:db8::5")}
                                      << "2001:db8::7";
    QTest::newRow("down interface skipped")
        << Interfaces6{Down6("2001:db8::5"), Up6("fd00::5")} << "fd00::5";
    // The address is global, but its interface is marked loopback. The flag alone must exclude it.
    QTest::newRow("loopback interface skipped")
        << Interfaces6{{QHostAddress(QStringLiteral("2001:db8::5")), true, true}} << "";
    QTest::newRow("only loopback") << Interfaces6{kLoopback6} << "";
    QTest::newRow("none") << Interfaces6{} << "";
  }
  void chooseOwnIPv6() {
    QFETCH(Interfaces6, interfaces);
    QFETCH(QString, expected);
    const std::optional<QHostAddress> own = ChooseOwnIPv6(interfaces);
    // No choice is turned into an empty string, which compares equal to the empty cell in the
    // table.
    QCOMPARE(own ? own->toString() : QString(), expected);
  }

  void shownOwnAddress_data() {
    QTest::addColumn<uint32_t>("ipv4");
    QTest::addColumn<QString>("ipv6");  // empty: none
    QTest::addColumn<QString>("shown");
    const uint32_t lan = Ip(192, 168, 0, 5), loop = Ip(127, 0, 0, 1);
    QTest::newRow("IPv4 only") << lan << "" << "192.168.0.5";
    QTest::newRow("IPv4 before global IPv6") << lan << "2001:db8::5" << "192.168.0.5";
    QTest::newRow("global IPv6, IPv4 loopback only") << loop << "2001:db8::5" << "2001:db8::5";
    // Only a global IPv6 address may replace a loopback IPv4 one. With a unique local or
    // link-local address the shown text stays 127.0.0.1.
    QTest::newRow("unique local is not enough") << loop << "fd00::5" << "127.0.0.1";
    QTest::newRow("link-local is not enough") << loop << "fe80::1" << "127.0.0.1";
    QTest::newRow("nothing but loopback") << loop << "" << "127.0.0.1";
  }
  void shownOwnAddress() {
    QFETCH(uint32_t, ipv4);
    QFETCH(QString, ipv6);
    QFETCH(QString, shown);
    // An empty cell must become nullopt, because wrapping an empty QHostAddress would give a
    // filled optional. The second branch names the optional type since nullopt and QHostAddress
    // share no common type.
    const std::optional<QHostAddress> v6 =
        ipv6.isEmpty() ? std::nullopt : std::optional<QHostAddress>(QHostAddress(ipv6));
    QCOMPARE(ShownOwnAddress(ipv4, v6), shown);
  }

  void ipv6Literal_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");  // empty: no literal
    QTest::newRow("bare") << "2001:db8::1" << "2001:db8::1";
    QTest::newRow("brackets") << "[2001:db8::1]" << "2001:db8::1";
    // Outer spaces go first, then the brackets, which must come as a pair: the half-bracketed row
    // below is no literal.
    QTest::newRow("spaces around") << " [2001:db8::1] " << "2001:db8::1";
    QTest::newRow("loopback") << "::1" << "::1";
    // The interface after the percent sign must survive parsing, since a link-local address alone
    // does not say which link it is on. lo is present in every network namespace.
    QTest::newRow("link-local with interface") << "fe80::1%lo" << "fe80::1%lo";
    QTest::newRow("dotted IPv4") << "192.168.0.5" << "";
    QTest::newRow("host name") << "localhost" << "";
    QTest::newRow("half a bracket") << "[2001:db8::1" << "";
    QTest::newRow("not hex") << "2001:db8::g" << "";
    QTest::newRow("empty") << "" << "";
  }
  void ipv6Literal() {
    QFETCH(QString, text);
    QFETCH(QString, address);
    const std::optional<QHostAddress> parsed = ParseIPv6Literal(text);
    QCOMPARE(parsed ? parsed->toString() : QString(), address);
  }

  // What a typed address connects to; the namespace knows only its hosts file.
  void peerAddress_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");
    QTest::newRow("IPv6 literal") << "2001:db8::1" << "2001:db8::1";
    QTest::newRow("IPv6 in brackets") << "[::1]" << "::1";
    QTest::newRow("dotted") << "192.168.0.5" << "192.168.0.5";
    QTest::newRow("name with an IPv4 entry") << "localhost" << "127.0.0.1";
    // A failed lookup yields the all-ones address, the same value as the next row gets from typing
    // it. A caller cannot tell the two apart from the result.
    QTest::newRow("no such host") << "no-such-host.invalid" << "255.255.255.255";
    QTest::newRow("all ones as typed") << "255.255.255.255" << "255.255.255.255";
  }
  void peerAddress() {
    QFETCH(QString, text);
    QFETCH(QString, address);
    QCOMPARE(ResolvePeerAddress(text).toString(), address);
  }
};

// The guiless main creates only a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestSocketErrors)
#include "test_socket_errors.moc"
