// SPDX-License-Identifier: GPL-3.0-or-later
#include "lan/server_browser.h"

#include <avahi-common/address.h>
#include <net/if.h>

#include <algorithm>

namespace lan {
namespace {

// An IPv6 link-local address is reached only through the interface it was
// seen on, so it is written with it, as a connect needs it.
QString AddressText(const AvahiAddress* address, AvahiIfIndex interface) {
  char text[AVAHI_ADDRESS_STR_MAX];
  avahi_address_snprint(text, sizeof text, address);
  QString written = QString::fromLatin1(text);
  // Link-local is fe80::/10, so only the top two bits of the second byte count: fe80 and febf
  // match (0x80 and 0xbf both give 0x80), fec0 does not (0xc0).
  const bool linkLocal = address->proto == AVAHI_PROTO_INET6 &&
                         address->data.ipv6.address[0] == 0xfe &&
                         (address->data.ipv6.address[1] & 0xc0) == 0x80;
  char name[IF_NAMESIZE];
  if (linkLocal && interface >= 0 && if_indextoname(static_cast<unsigned>(interface), name))
    written += QLatin1Char('%') + QString::fromLocal8Bit(name);
  return written;
}

}  // namespace

ServerBrowser::ServerBrowser(QObject* parent) : QObject(parent) {
  connect(&session_, &AvahiSession::Running, this, &ServerBrowser::Browse);
  connect(&session_, &AvahiSession::Lost, this, [this] { Forget(true); });
}

ServerBrowser::~ServerBrowser() { Stop(); }

bool ServerBrowser::Start() {
  // Set before Open, because Browse does nothing while it is false.
  started_ = true;
  const bool reached = session_.Open();
  // Covers a client that is running already; the check of `browser_` keeps a second Start from
  // making another browser.
  if (session_.Client() && !browser_) Browse();
  return reached;
}

void ServerBrowser::Stop() {
  started_ = false;
  // The resolvers and the browser were made on the client, so they go before Close frees it.
  Forget(false);
  session_.Close();
}

QList<FoundServer> ServerBrowser::Servers() const {
  QList<FoundServer> servers;
  // Every name in `order_` has an entry in `announcements_`, since Show and Forget change the two
  // together.
  for (const QString& name : order_) servers.append(announcements_.value(name).server);
  return servers;
}

void ServerBrowser::Browse() {
  if (!started_ || browser_ || !session_.Client()) return;
  // If avahi returns null, `browser_` stays null and the next Running or Start tries again.
  browser_ = avahi_service_browser_new(session_.Client(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                       kServiceType, nullptr, static_cast<AvahiLookupFlags>(0),
                                       OnBrowse, this);
}

void ServerBrowser::OnBrowse(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                             AvahiBrowserEvent event, const char* name, const char* type,
                             const char* domain, AvahiLookupResultFlags, void* self) {
  auto* browser = static_cast<ServerBrowser*>(self);
  switch (event) {
    case AVAHI_BROWSER_NEW:
      browser->Found(interface, protocol, QString::fromUtf8(name), type, domain);
      break;
    case AVAHI_BROWSER_REMOVE:
      // A removal concerns one interface and protocol only; the server stays listed while another
      // instance of it is resolved.
      browser->Removed({interface, protocol}, QString::fromUtf8(name));
      break;
    // The cleanup is queued so that the browser is not freed from inside its own callback.
    case AVAHI_BROWSER_FAILURE:
      // Made again when the client next runs.
      QMetaObject::invokeMethod(browser, [browser] { browser->Forget(true); }, Qt::QueuedConnection);
      break;
    case AVAHI_BROWSER_CACHE_EXHAUSTED:
    case AVAHI_BROWSER_ALL_FOR_NOW:
      break;
  }
}

void ServerBrowser::Found(AvahiIfIndex interface, AvahiProtocol protocol, const QString& name,
                          const char* type, const char* domain) {
  if (!session_.Client()) return;
  // A LAN that announces servers without end must not make the list, nor
  // the lookups asked of the daemon, grow without end; one that goes makes
  // room for the next announced.
  if (!announcements_.contains(name) && announcements_.size() >= kMostServers) return;
  // This creates the entry when the name is new. A name already known gets here even with the list
  // full, so its further instances are still resolved.
  Announcement& announcement = announcements_[name];
  const Instance instance{interface, protocol};
  // One resolver at a time for each instance: inserting a second would overwrite the pointer to
  // the first, which could then no longer be freed.
  if (announcement.resolving.contains(instance)) return;
  // The instance's own protocol for the address, so that each instance
  // adds the address it was seen through.
  AvahiServiceResolver* resolver = avahi_service_resolver_new(
      session_.Client(), interface, protocol, name.toUtf8().constData(), type, domain, protocol,
      static_cast<AvahiLookupFlags>(0), OnResolve, this);
  // When no resolver could be made, an entry that holds nothing else is removed again, or it would
  // take up one of the kMostServers places.
  if (resolver)
    announcement.resolving.insert(instance, resolver);
  else if (announcement.resolved.isEmpty() && announcement.resolving.isEmpty())
    announcements_.remove(name);
}

void ServerBrowser::OnResolve(AvahiServiceResolver* resolver, AvahiIfIndex interface,
                              AvahiProtocol protocol, AvahiResolverEvent event, const char* name,
                              const char*, const char*, const char* hostName,
                              const AvahiAddress* address, uint16_t port, AvahiStringList*,
                              AvahiLookupResultFlags flags, void* self) {
  auto* browser = static_cast<ServerBrowser*>(self);
  const QString service = QString::fromUtf8(name);
  const Instance instance{interface, protocol};
  // An answer counts only if its resolver is the one recorded for this instance. Otherwise the
  // entry has been removed or replaced meanwhile, and the resolver is not this call's to free.
  auto found = browser->announcements_.find(service);
  if (found == browser->announcements_.end() ||
      found->resolving.value(instance) != resolver)
    return;
  // Each resolver is used for one answer, found or failed. It leaves the map before it is freed,
  // so that neither Removed nor Forget can free it a second time.
  found->resolving.remove(instance);
  if (event == AVAHI_RESOLVER_FOUND && address) {
    found->resolved.insert(instance, Resolved{QString::fromUtf8(hostName),
                                              AddressText(address, interface), port,
                                              address->proto == AVAHI_PROTO_INET,
                                              (flags & AVAHI_LOOKUP_RESULT_LOCAL) != 0});
  }
  avahi_service_resolver_free(resolver);
  // Called after a failure too: Show then drops the entry if no other instance is resolved or
  // still resolving.
  browser->Show(service);
}

// The instance may still be resolving or be resolved already; `take` gives null when no resolver
// is pending, and removing a missing result does nothing.
void ServerBrowser::Removed(const Instance& instance, const QString& name) {
  auto found = announcements_.find(name);
  if (found == announcements_.end()) return;
  if (AvahiServiceResolver* resolver = found->resolving.take(instance))
    avahi_service_resolver_free(resolver);
  found->resolved.remove(instance);
  Show(name);
}

// Brings the list in line with one announcement after its instances changed, and emits at most one
// signal. With nothing resolved the server goes; otherwise it appears, changes or stays as it was.
void ServerBrowser::Show(const QString& name) {
  auto found = announcements_.find(name);
  if (found == announcements_.end()) return;
  if (found->resolved.isEmpty()) {
    // Read before the erase, which makes `found` invalid.
    const bool wasShown = found->shown;
    if (found->resolving.isEmpty()) announcements_.erase(found);
    else found->shown = false;
    if (wasShown) {
      // The list is updated before the signal, so that a slot calling Servers() no longer sees the
      // server.
      order_.removeOne(name);
      emit ServerGone(name);
    }
    return;
  }
  QList<Resolved> instances = found->resolved.values();
  // IPv4 comes first, and within each family the map's order by interface, then protocol, is kept:
  // IPv4 on 2, IPv6 on 2, IPv4 on 3 becomes IPv4 on 2, IPv4 on 3, IPv6 on 2. The first instance
  // also supplies the host name, the port and the local flag.
  std::stable_sort(instances.begin(), instances.end(),
                   [](const Resolved& a, const Resolved& b) { return a.ipv4 && !b.ipv4; });
  FoundServer server;
  server.serviceName = name;
  server.hostName = instances.first().hostName;
  server.port = instances.first().port;
  server.onThisMachine = instances.first().local;
  for (const Resolved& each : instances)
    if (!server.addresses.contains(each.address)) server.addresses.append(each.address);
  // Both values compare with what was last shown, so they are taken before the entry is
  // overwritten.
  const bool wasShown = found->shown;
  const bool changed = found->server != server;
  found->server = server;
  found->shown = true;
  if (!wasShown) {
    order_.append(name);
    emit ServerAppeared(server);
  } else if (changed) {
    emit ServerChanged(server);
  }
}

// Afterwards `browser_` is null and both containers are empty, which lets Browse start afresh at
// the next Running.
void ServerBrowser::Forget(bool tell) {
  for (Announcement& announcement : announcements_)
    for (AvahiServiceResolver* resolver : std::as_const(announcement.resolving))
      avahi_service_resolver_free(resolver);
  if (browser_) avahi_service_browser_free(browser_);
  browser_ = nullptr;
  // The names are copied and the containers cleared before any signal goes out: a slot then finds
  // Servers() empty, and whatever it changes does not disturb the loop over `gone`.
  const QStringList gone = order_;
  announcements_.clear();
  order_.clear();
  if (tell)
    for (const QString& name : gone) emit ServerGone(name);
}

}  // namespace lan
