// SPDX-License-Identifier: GPL-3.0-or-later
#include "router/port_mapping.h"

#include <algorithm>
#include <utility>

#include "router/nat_pmp.h"
#include "router/upnp_igd.h"
#include "router/worker.h"

namespace router {

std::optional<QString> ReachableAddress(const QString& text) {
  const QHostAddress address(text.trimmed());
  if (address.protocol() != QAbstractSocket::IPv4Protocol) return std::nullopt;
  const quint32 v4 = address.toIPv4Address();
  const bool unusable = v4 == 0 || v4 == 0xFFFFFFFFu || (v4 >> 24) == 127 || (v4 >> 28) == 0xE;
  if (unusable) return std::nullopt;
  return address.toString();
}

// How long the program's end waits for the router to let go of what it holds.
constexpr milliseconds kRemovalBound{5000};

struct PortMapping::Router {
  std::shared_ptr<Protocol> protocol;
  std::unique_ptr<Worker> worker;
  QString external;
  bool asked = false;  // to forward, ever: only then may it hold something
};

namespace {

std::vector<std::unique_ptr<Protocol>> HomeRouters() {
  std::vector<std::unique_ptr<Protocol>> protocols;
  protocols.push_back(NewNatPmp());
  protocols.push_back(NewUpnpIgd());
  return protocols;
}

}  // namespace

PortMapping::PortMapping(QObject* parent) : PortMapping(Bounds(), parent) {}

PortMapping::PortMapping(Bounds bounds, QObject* parent)
    : PortMapping(HomeRouters(), NewUpnpFirewall(), EventLoopClock(), bounds, parent) {}

PortMapping::PortMapping(std::vector<std::unique_ptr<Protocol>> protocols,
                         std::unique_ptr<Firewall> firewall, std::unique_ptr<Clock> clock,
                         Bounds bounds, QObject* parent)
    : QObject(parent),
      firewall_(std::move(firewall)),
      firewallWorker_(std::make_unique<Worker>()),
      clock_(std::move(clock)),
      discoveryTimer_(clock_->NewTimer()),
      renewalTimer_(clock_->NewTimer()),
      pinholeTimer_(clock_->NewTimer()),
      gate_(std::make_shared<ReplyGate>(this)),
      bounds_(bounds) {
  for (auto& protocol : protocols) {
    routers_.push_back(Router{std::shared_ptr<Protocol>(std::move(protocol)),
                              std::make_unique<Worker>(), QString(), false});
  }
}

PortMapping::~PortMapping() {
  gate_->Close();
  // Whatever was asked for and not yet begun is moot now; a request that
  // is out lands first, and each removal removes only what its protocol
  // really opened. A worker that was only ever asked who is there holds
  // nothing and is not waited for: a search for a router that is not
  // there takes seconds.
  for (auto& router : routers_) {
    router.worker->DropPending();
    if (router.asked) router.worker->Post([protocol = router.protocol] { protocol->Unmap(); });
  }
  firewallWorker_->DropPending();
  if (pinholeAsked_) firewallWorker_->Post([firewall = firewall_] { firewall->Close(); });
  const auto end = std::chrono::steady_clock::now() + kRemovalBound;
  auto left = [&](bool asked) {
    if (!asked) return milliseconds(0);
    return std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(
                                         end - std::chrono::steady_clock::now()));
  };
  for (auto& router : routers_) router.worker->Finish(left(router.asked));
  firewallWorker_->Finish(left(pinholeAsked_));
}

void PortMapping::Start(quint16 port, const QHostAddress& localAddress) {
  if (state_ != State::kIdle) {
    // Only the forwarding goes; an IPv6 opening stays as it is.
    discoveryTimer_->Cancel();
    renewalTimer_->Cancel();
    if (mapper_ >= 0) PostUnmap(mapper_, state_ == State::kMapped);
  }
  const int generation = ++generation_;
  state_ = State::kDiscovering;
  port_ = port;
  local_ = localAddress;
  pending_ = static_cast<int>(routers_.size());
  answeredAny_ = false;
  answered_.clear();
  mapper_ = -1;
  external_.clear();
  for (int i = 0; i < static_cast<int>(routers_.size()); ++i) {
    routers_[i].worker->Post(
        [this, protocol = routers_[i].protocol, gate = gate_, generation, i, bound = bounds_.discovery] {
          auto external = protocol->Discover(bound);
          gate->Post([this, generation, i, external] { OnDiscovered(generation, i, external); });
        });
  }
  if (routers_.empty()) {
    GiveUp();
    return;
  }
  discoveryTimer_->Start(bounds_.discovery, [this, generation] { OnDiscoveryTimeout(generation); });
}

void PortMapping::OnDiscovered(int generation, int index, const std::optional<QString>& said) {
  if (generation != generation_ || state_ == State::kIdle) return;
  --pending_;
  // What a device on the LAN says is its external address is shown to the
  // player to pass on: only an address a friend could connect to counts as
  // an answer.
  const std::optional<QString> external = said ? ReachableAddress(*said) : std::nullopt;
  if (external) {
    routers_[index].external = *external;
    answered_.push_back(index);
    answeredAny_ = true;
    if (state_ == State::kDiscovering) MapNextAnswered();
  } else if (pending_ == 0 && state_ == State::kDiscovering) {
    MapNextAnswered();
  }
}

void PortMapping::OnDiscoveryTimeout(int generation) {
  if (generation != generation_ || state_ != State::kDiscovering) return;
  // Answers that come later are dropped; a discovery opens nothing.
  ++generation_;
  GiveUp();
}

// A router that answered and would not forward is a failure; no answer at
// all, no router.
void PortMapping::GiveUp() {
  const bool anyAnswered = answeredAny_;
  Finish(State::kIdle);
  if (anyAnswered) {
    emit Failed();
  } else {
    emit NoRouter();
  }
}

// Asks the first router that answered and was not asked yet; with none
// left, waits for the discoveries still out.
void PortMapping::MapNextAnswered() {
  if (answered_.empty()) {
    if (pending_ == 0) GiveUp();
    return;
  }
  const int index = answered_.front();
  answered_.erase(answered_.begin());
  mapper_ = index;
  routers_[index].asked = true;
  state_ = State::kMapping;
  const int generation = generation_;
  routers_[index].worker->Post([this, protocol = routers_[index].protocol, gate = gate_, generation,
                                index, port = port_, local = local_, lease = bounds_.lease] {
    auto granted = protocol->Map(port, local, lease);
    gate->Post([this, generation, index, granted] { OnMapped(generation, index, granted); });
  });
}

void PortMapping::OnMapped(int generation, int index, std::optional<seconds> lease) {
  if (generation != generation_ || state_ != State::kMapping) return;
  if (!lease) {
    mapper_ = -1;
    state_ = State::kDiscovering;
    MapNextAnswered();
    return;
  }
  discoveryTimer_->Cancel();
  state_ = State::kMapped;
  external_ = routers_[index].external;
  ScheduleRenewal(*renewalTimer_, *lease, [this] { Renew(); });
  emit Mapped(external_);
}

void PortMapping::ScheduleRenewal(Timer& timer, seconds lease, std::function<void()> renew) {
  // A lease of zero is kept until removed and needs no renewal.
  if (lease.count() > 0) timer.Start(std::chrono::duration_cast<milliseconds>(lease) / 2, std::move(renew));
}

void PortMapping::Renew() {
  if (state_ != State::kMapped) return;
  const int generation = generation_;
  routers_[mapper_].worker->Post([this, protocol = routers_[mapper_].protocol, gate = gate_,
                                  generation, port = port_, local = local_, lease = bounds_.lease] {
    auto granted = protocol->Map(port, local, lease);
    gate->Post([this, generation, granted] { OnRenewed(generation, granted); });
  });
}

void PortMapping::OnRenewed(int generation, std::optional<seconds> lease) {
  if (generation != generation_ || state_ != State::kMapped) return;
  if (lease) {
    ScheduleRenewal(*renewalTimer_, *lease, [this] { Renew(); });
    return;
  }
  // The router forgot the forwarding or refuses it now; whatever it still
  // holds of ours goes too.
  PostUnmap(mapper_, false);
  ++generation_;
  Finish(State::kIdle);
  emit Failed();
}

void PortMapping::PostUnmap(int index, bool tellRemoved) {
  routers_[index].worker->Post([this, protocol = routers_[index].protocol, gate = gate_, tellRemoved] {
    protocol->Unmap();
    if (tellRemoved) gate->Post([this] { emit Removed(); });
  });
}

void PortMapping::Stop() {
  if (state_ != State::kIdle) {
    // A forwarding asked for and not yet granted is removed once it lands:
    // the removal runs after the request on the same thread.
    if (mapper_ >= 0) PostUnmap(mapper_, true);
    ++generation_;
    Finish(State::kIdle);
  }
  if (pinhole_ != PinholeState::kIdle) ClosePinhole(true);
}

void PortMapping::Finish(State state) {
  state_ = state;
  discoveryTimer_->Cancel();
  renewalTimer_->Cancel();
  if (state == State::kIdle) {
    mapper_ = -1;
    answered_.clear();
    pending_ = 0;
  }
}

void PortMapping::OpenPinhole(const QHostAddress& globalAddress, quint16 port) {
  if (!firewall_) {
    emit PinholeFailed();
    return;
  }
  if (pinhole_ != PinholeState::kIdle) ClosePinhole(pinhole_ == PinholeState::kOpen);
  const int generation = ++pinholeGeneration_;
  pinhole_ = PinholeState::kOpening;
  pinholeAsked_ = true;
  pinholeAddress_ = globalAddress;
  pinholePort_ = port;
  firewallWorker_->Post([this, firewall = firewall_, gate = gate_, generation, globalAddress, port,
                         bound = bounds_.discovery, lease = bounds_.lease] {
    std::optional<seconds> granted;
    if (firewall->Discover(bound)) granted = firewall->Open(globalAddress, port, lease);
    gate->Post([this, generation, granted] { OnPinhole(generation, granted); });
  });
  // The discovery is bounded, the request after it by the library alone.
  pinholeTimer_->Start(bounds_.discovery * 2, [this, generation] { OnPinholeTimeout(generation); });
}

void PortMapping::OnPinhole(int generation, std::optional<seconds> lease) {
  if (generation != pinholeGeneration_ || pinhole_ != PinholeState::kOpening) return;
  pinholeTimer_->Cancel();
  if (!lease) {
    pinhole_ = PinholeState::kIdle;
    emit PinholeFailed();
    return;
  }
  pinhole_ = PinholeState::kOpen;
  ScheduleRenewal(*pinholeTimer_, *lease, [this] { RenewPinhole(); });
  emit PinholeOpened(pinholeAddress_.toString());
}

void PortMapping::OnPinholeTimeout(int generation) {
  if (generation != pinholeGeneration_ || pinhole_ != PinholeState::kOpening) return;
  ClosePinhole(false);
  emit PinholeFailed();
}

void PortMapping::RenewPinhole() {
  if (pinhole_ != PinholeState::kOpen) return;
  const int generation = pinholeGeneration_;
  firewallWorker_->Post([this, firewall = firewall_, gate = gate_, generation, lease = bounds_.lease] {
    const bool renewed = firewall->Renew(lease);
    gate->Post([this, generation, renewed, lease] {
      if (generation != pinholeGeneration_ || pinhole_ != PinholeState::kOpen) return;
      if (renewed) {
        ScheduleRenewal(*pinholeTimer_, lease, [this] { RenewPinhole(); });
      } else {
        ClosePinhole(false);
        emit PinholeFailed();
      }
    });
  });
}

void PortMapping::ClosePinhole(bool tellClosed) {
  ++pinholeGeneration_;
  pinhole_ = PinholeState::kIdle;
  pinholeTimer_->Cancel();
  firewallWorker_->Post([this, firewall = firewall_, gate = gate_, tellClosed] {
    firewall->Close();
    if (tellClosed) gate->Post([this] { emit PinholeClosed(); });
  });
}

}  // namespace router
