// SPDX-License-Identifier: GPL-3.0-or-later
// A copy of the LAN discovery alone, for the tests that run it on hosts of
// their own. One line out for each thing that happens, one line in for each
// command; the end of its input ends it, as a closed window does.
//
//   lan_probe publish NAME [PORT]   out: "published NAME" (as the LAN took it)
//                                   in:  "withdraw" (out: "withdrawn"), "publish"
//   lan_probe flood PREFIX N        out: "published PREFIX-K" for each of N servers
//   lan_probe browse                out: "started 1|0 MSEC", then
//                                        "+ SERVICE|HOST|ADDRESS,...|PORT|DISPLAY|here|there"
//                                        "~ ..." (changed), "- SERVICE" (gone)
//                                   in:  "list" (out: "list N", then "= ..." each)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "lan/server_announcer.h"
#include "lan/server_browser.h"

namespace {

void Say(const QString& line) {
  std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
  std::fflush(stdout);
}

QString Described(const lan::FoundServer& server) {
  return QStringList{server.serviceName, server.hostName, server.addresses.join(QLatin1Char(',')),
                     QString::number(server.port), server.DisplayName(),
                     server.onThisMachine ? QStringLiteral("here") : QStringLiteral("there")}
      .join(QLatin1Char('|'));
}

// Calls `command` with each line of the standard input; quits at its end.
class Commands : public QObject {
 public:
  explicit Commands(std::function<void(const QByteArray&)> command)
      : notifier_(STDIN_FILENO, QSocketNotifier::Read), command_(std::move(command)) {
    connect(&notifier_, &QSocketNotifier::activated, this, &Commands::Read);
  }

 private:
  void Read() {
    char chunk[256];
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got <= 0) {
      notifier_.setEnabled(false);
      QCoreApplication::quit();
      return;
    }
    pending_.append(chunk, got);
    for (int end; (end = pending_.indexOf('\n')) >= 0;) {
      const QByteArray line = pending_.left(end).trimmed();
      pending_.remove(0, end + 1);
      command_(line);
    }
  }

  QSocketNotifier notifier_;
  std::function<void(const QByteArray&)> command_;
  QByteArray pending_;
};

int Publish(const QString& name, quint16 port) {
  lan::ServerAnnouncer announcer;
  QObject::connect(&announcer, &lan::ServerAnnouncer::Published,
                   [](const QString& as) { Say(QStringLiteral("published ") + as); });
  Commands commands([&](const QByteArray& line) {
    if (line == "withdraw") {
      announcer.Withdraw();
      Say(QStringLiteral("withdrawn"));
    } else if (line == "publish") {
      announcer.Publish(name, port);
    }
  });
  announcer.Publish(name, port);
  return QCoreApplication::exec();
}

// Servers PREFIX-1 to PREFIX-N announced at once, as a LAN that floods
// announcements would; they go with the end of the input.
int Flood(const QString& prefix, int count) {
  std::vector<std::unique_ptr<lan::ServerAnnouncer>> announcers;
  for (int k = 1; k <= count; ++k) {
    announcers.push_back(std::make_unique<lan::ServerAnnouncer>());
    QObject::connect(announcers.back().get(), &lan::ServerAnnouncer::Published,
                     [](const QString& as) { Say(QStringLiteral("published ") + as); });
    announcers.back()->Publish(prefix + QStringLiteral("-%1").arg(k), 8000);
  }
  Commands commands([](const QByteArray&) {});
  return QCoreApplication::exec();
}

int Browse() {
  lan::ServerBrowser browser;
  QObject::connect(&browser, &lan::ServerBrowser::ServerAppeared,
                   [](const lan::FoundServer& s) { Say(QStringLiteral("+ ") + Described(s)); });
  QObject::connect(&browser, &lan::ServerBrowser::ServerChanged,
                   [](const lan::FoundServer& s) { Say(QStringLiteral("~ ") + Described(s)); });
  QObject::connect(&browser, &lan::ServerBrowser::ServerGone,
                   [](const QString& name) { Say(QStringLiteral("- ") + name); });
  Commands commands([&](const QByteArray& line) {
    if (line != "list") return;
    const QList<lan::FoundServer> servers = browser.Servers();
    Say(QStringLiteral("list %1").arg(servers.size()));
    for (const lan::FoundServer& server : servers) Say(QStringLiteral("= ") + Described(server));
  });
  QElapsedTimer took;
  took.start();
  const bool reached = browser.Start();
  Say(QStringLiteral("started %1 %2").arg(reached ? 1 : 0).arg(took.elapsed()));
  return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() >= 3 && args[1] == QLatin1String("publish"))
    return Publish(args[2], args.size() > 3 ? args[3].toUShort() : 8000);
  if (args.size() == 2 && args[1] == QLatin1String("browse")) return Browse();
  if (args.size() == 4 && args[1] == QLatin1String("flood")) return Flood(args[2], args[3].toInt());
  std::fputs("usage: lan_probe publish NAME [PORT] | lan_probe flood PREFIX N | lan_probe browse\n",
             stderr);
  return 2;
}
