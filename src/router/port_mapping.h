// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Asks the home router to let a friend outside reach this machine's game
// port: a forwarding of the port on the router's external IPv4 address
// (UPnP IGD and NAT-PMP are asked at once; the first router to answer is
// the one asked to forward), and an opening in its IPv6 firewall for one of
// this machine's global addresses (UPnP's WANIPv6FirewallControl). Both
// are renewed at half their lease for as long as they are held, and removed
// on Stop and when this object goes, at the end of the program.
//
// Nothing here blocks the caller's thread: the routers are asked on worker
// threads and the answers come back as signals on the caller's thread.

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "router/protocol.h"
#include "router/timers.h"

namespace router {

// The address a router said is its external one, in dotted form, when a
// friend could connect to it: IPv4, not unspecified, loopback, multicast
// or broadcast; nullopt for anything else, text or not.
std::optional<QString> ReachableAddress(const QString& text);

class Worker;
class ReplyGate;

// How long the routers are given to answer, what lease is asked for.
struct Bounds {
  milliseconds discovery{4000};
  seconds lease{3600};
};

class PortMapping : public QObject {
  Q_OBJECT

 public:
  // The routers of this machine's network, timers on the event loop.
  explicit PortMapping(QObject* parent = nullptr);
  explicit PortMapping(Bounds bounds, QObject* parent = nullptr);
  // The given protocols, asked in this order when several answer at once.
  PortMapping(std::vector<std::unique_ptr<Protocol>> protocols, std::unique_ptr<Firewall> firewall,
              std::unique_ptr<Clock> clock, Bounds bounds, QObject* parent = nullptr);
  // Removes what is held, waiting a few seconds at most for the router.
  ~PortMapping() override;

  // Forwards TCP `port` on the router to `localAddress` (null, or no IPv4
  // address: this machine's address toward the router; IPv4-mapped IPv6
  // is taken as the IPv4 address it holds). Ends in Mapped, NoRouter or
  // Failed. A mapping already held or asked for is removed first.
  void Start(quint16 port, const QHostAddress& localAddress = QHostAddress());
  // Removes the forwarding and the IPv6 opening: Removed once the router
  // let go of a forwarding that was granted or asked for, PinholeClosed
  // likewise for the opening. A request still out is undone when it lands.
  // Only asking which routers there are leaves nothing to remove.
  void Stop();
  // Opens TCP `port` in the router's IPv6 firewall for `globalAddress`.
  // Ends in PinholeOpened or PinholeFailed.
  void OpenPinhole(const QHostAddress& globalAddress, quint16 port);

  bool IsMapped() const { return state_ == State::kMapped; }
  // The router's external address while the port is forwarded; else empty.
  QString ExternalAddress() const { return IsMapped() ? external_ : QString(); }
  bool IsPinholeOpen() const { return pinhole_ == PinholeState::kOpen; }

 signals:
  void Mapped(const QString& externalAddress);
  // No router answered in time.
  void NoRouter();
  // A router answered but would not forward the port, or stopped renewing it.
  void Failed();
  void Removed();
  void PinholeOpened(const QString& address);
  void PinholeFailed();
  void PinholeClosed();

 private:
  enum class State { kIdle, kDiscovering, kMapping, kMapped };
  enum class PinholeState { kIdle, kOpening, kOpen };
  struct Router;

  void OnDiscovered(int generation, int index, const std::optional<QString>& external);
  void OnDiscoveryTimeout(int generation);
  void MapNextAnswered();
  void GiveUp();
  void OnMapped(int generation, int index, std::optional<seconds> lease);
  void Renew();
  void OnRenewed(int generation, std::optional<seconds> lease);
  void ScheduleRenewal(Timer& timer, seconds lease, std::function<void()> renew);
  void PostUnmap(int index, bool tellRemoved);
  void Finish(State state);

  void OnPinhole(int generation, std::optional<seconds> lease);
  void OnPinholeTimeout(int generation);
  void RenewPinhole();
  void ClosePinhole(bool tellClosed);

  std::vector<Router> routers_;
  std::shared_ptr<Firewall> firewall_;
  std::unique_ptr<Worker> firewallWorker_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<Timer> discoveryTimer_;
  std::unique_ptr<Timer> renewalTimer_;
  std::unique_ptr<Timer> pinholeTimer_;
  std::shared_ptr<ReplyGate> gate_;
  Bounds bounds_;

  State state_ = State::kIdle;
  int generation_ = 0;
  quint16 port_ = 0;
  QHostAddress local_;
  int pending_ = 0;               // discoveries still out
  std::vector<int> answered_;     // routers that answered and are not asked yet, first first
  bool answeredAny_ = false;
  int mapper_ = -1;               // the router asked to forward
  QString external_;

  PinholeState pinhole_ = PinholeState::kIdle;
  int pinholeGeneration_ = 0;
  QHostAddress pinholeAddress_;
  quint16 pinholePort_ = 0;
  bool pinholeAsked_ = false;
};

}  // namespace router
