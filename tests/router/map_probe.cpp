// SPDX-License-Identifier: GPL-3.0-or-later
// The game's side of the router rigs: serves TCP 8000 on every address (a
// peer that gets through is greeted and let go), has the router forward it
// or, given an IPv6 address, open the router's firewall to it, and says
// each thing that happens on a line of its own. Commands on its input, one
// a line: "stop" removes what the router holds; "quit", or the end of the
// input, ends the program, which removes it too.
//
//   map_probe [--pinhole IPV6-ADDRESS] [--lease SECONDS]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdio>
#include <memory>
#include <unistd.h>

#include "router/port_mapping.h"

namespace {

constexpr quint16 kPort = 8000;

void Say(const QString& line) {
  std::printf("%s\n", qPrintable(line));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const int pinholeAt = args.indexOf("--pinhole");
  const QHostAddress pinhole = pinholeAt > 0 && pinholeAt + 1 < args.size()
                                   ? QHostAddress(args[pinholeAt + 1]) : QHostAddress();

  const int leaseAt = args.indexOf("--lease");
  router::Bounds bounds;
  if (leaseAt > 0 && leaseAt + 1 < args.size()) bounds.lease = router::seconds(args[leaseAt + 1].toInt());

  QTcpServer server;
  QObject::connect(&server, &QTcpServer::newConnection, [&server] {
    while (QTcpSocket* peer = server.nextPendingConnection()) {
      QObject::connect(peer, &QTcpSocket::disconnected, peer, &QObject::deleteLater);
      peer->write("myoruto-probe\n");
      peer->disconnectFromHost();
    }
  });
  if (!server.listen(QHostAddress::Any, kPort)) {
    Say("listen-failed " + server.errorString());
    return 1;
  }
  Say("listening");

  auto mapping = std::make_unique<router::PortMapping>(bounds);
  QElapsedTimer asked;
  auto since = [&asked] { return QString::number(asked.elapsed()); };
  QObject::connect(mapping.get(), &router::PortMapping::Mapped,
                   [](const QString& external) { Say("mapped " + external); });
  QObject::connect(mapping.get(), &router::PortMapping::NoRouter, [&] { Say("no-router " + since()); });
  QObject::connect(mapping.get(), &router::PortMapping::Failed, [&] { Say("failed " + since()); });
  QObject::connect(mapping.get(), &router::PortMapping::Removed, [] { Say("removed"); });
  QObject::connect(mapping.get(), &router::PortMapping::PinholeOpened,
                   [](const QString& address) { Say("pinhole-opened " + address); });
  QObject::connect(mapping.get(), &router::PortMapping::PinholeFailed,
                   [&] { Say("pinhole-failed " + since()); });
  QObject::connect(mapping.get(), &router::PortMapping::PinholeClosed, [] { Say("pinhole-closed"); });

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char line[64] = {};
    const ssize_t n = read(STDIN_FILENO, line, sizeof line - 1);
    const QByteArray command = QByteArray(line, n > 0 ? int(n) : 0).trimmed();
    if (n <= 0 || command == "quit") {
      input.setEnabled(false);
      app.quit();
    } else if (command == "stop") {
      mapping->Stop();
      Say("stopping " + QString::number(mapping->IsMapped() || mapping->IsPinholeOpen()));
    }
  });

  asked.start();
  if (pinhole.isNull()) {
    mapping->Start(kPort);
  } else {
    mapping->OpenPinhole(pinhole, kPort);
  }
  const int result = app.exec();
  QElapsedTimer ending;
  ending.start();
  mapping.reset();
  Say("ended " + QString::number(ending.elapsed()));
  return result;
}
