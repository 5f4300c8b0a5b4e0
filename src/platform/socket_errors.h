// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts the players see when the connection fails, from Qt's socket
// errors. Each text has a number of its own (10061 for a refused connect,
// 11001 for a host that is not found, ...), shown in place of a text the
// table lacks. Qt gives one error for several causes the players are told
// apart (an unreachable network or host, no descriptor or no memory left),
// so the system error behind it, where one is known, picks among them.

#include <QAbstractSocket>
#include <QString>

namespace platform {

struct SocketFailure {
  QAbstractSocket::SocketError error = QAbstractSocket::UnknownSocketError;
  // The errno behind `error`, 0 when not known; one that does not fit
  // `error` is not taken.
  int osError = 0;
};

// The number of the text a failure shows.
int SocketErrorCode(const SocketFailure& failure);
// The Japanese text of a failure.
QString SocketErrorText(const SocketFailure& failure);
// The text of a number; one without a text gives "(" + the number + ")".
QString ErrorCodeText(int code);
// The number of a host-lookup failure (h_errno of the gethostbyname
// family): 11001 to 11004, anything unknown 11003.
int HostLookupErrorCode(int hostError);

}  // namespace platform
