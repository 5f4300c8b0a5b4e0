// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/socket_errors.h"

#include <cerrno>
#include <netdb.h>

namespace platform {
namespace {

// Turns socket and host lookup failures into numbers, and those numbers into Japanese messages.
// SocketErrorCode maps a Qt error, refined by the system error behind it, through kCodes;
// HostLookupErrorCode does the same for resolver errors with a switch. ErrorCodeText then finds
// the message in kTexts, and SocketErrorText joins the two steps for a socket failure. Both tables
// are constant and searched from the top.
struct CodeText {
  int code;
  const char* text;
};

// Each number that kCodes or HostLookupErrorCode can give has a row here; a new number needs one
// too, or the user sees only the bare number. The order of rows does not matter to the search.
constexpr CodeText kTexts[] = {
    {10004, "呼び出しが取り消された。"},
    {10013, "指定されたアドレスは、ブロードキャストパケットの送信をサポートしていない。"},
    {10014, "32ビットインターネットアドレス指定に誤りがあります。"},
    {10022, "関数の呼び出し順番に誤りがある。"},
    {10024, "利用可能なファイル番号が存在しない。"},
    {10035, "このソケットはノンブロッキング型である。"},
    {10036, "ブロッキング呼び出し進行中。"},
    {10037, "ノンブロッキング型の処理を処理中。"},
    {10038, "ソケット以外を指定した。"},
    {10039, "リモートアドレスが指定されていない。"},
    {10040, "データがバッファより大きいので切りつめられた。"},
    {10041, "ソケットは指定されたプロトコルをサポートしていない。"},
    {10042, "プロトコルのオプションに誤りがある。"},
    {10043, "指定されたプロトコルはサポートされていない。"},
    {10044, "指定されたソケットタイプはサポートされていない。"},
    {10045, "指定されたソケットがサポートしていない操作である。"},
    {10046, "指定されたアドレスファミリがサポートされていない。"},
    {10047, "指定されたプロトコルでは、指定されたアドレスファミリがサポートされていない。"},
    {10048, "指定されたアドレスは使用中。"},
    {10049, "指定されたアドレスは使用できない。"},
    {10050, "ネットワークがダウンしている。"},
    {10051, "リモートホストのネットワークに接続できない。"},
    {10052, "ネットワークから切断された。"},
    {10053, "ネットワーク不良で接続が中止された。"},
    {10054, "リモートホストから切断された。"},
    {10055, "バッファ領域不足。"},
    {10056, "ソケットはすでに接続されている。"},
    {10057, "ソケットが接続されていない。"},
    {10058, "ソケットがシャットダウンされている。"},
    {10060, "接続処理タイムアウト。"},
    {10061, "接続が拒否された。"},
    {10064, "リモートホストがダウンしている。"},
    {10065, "ホストへのルートが存在しない。"},
    {10067, "プロセスが多すぎます。"},
    {10091, "ネットワークサブシステムに通信するための準備ができていない。"},
    {10092, "指定されたバージョンがサポートされていない。"},
    {10093, "WSAStartup関数を呼び出していないか、失敗しています。"},
    {11001, "ホストが見つからない。"},
    {11002, "権限があるホストが見つからない。"},
    {11003, "修復不可能なエラーが発生した。"},
    {11004, "データレコードの型が要求されていない。"},
};

struct Cause {
  int osError;
  int code;
};

// What one Qt error shows: its usual cause's number, or that of the
// system error behind it when that is one of its other causes.
struct ErrorCodes {
  QAbstractSocket::SocketError error;
  // Shown when the system error is 0 or is not among the causes.
  int code;
  // An initializer_list does not own its elements. The rows work because kCodes has static
  // storage, which keeps the lists behind them alive as well.
  std::initializer_list<Cause> causes;
};

using E = QAbstractSocket::SocketError;

// One row per Qt error: the search ends at the first match, so a second row for the same error
// would never be reached. Further system errors belong in the causes of the existing row.
const ErrorCodes kCodes[] = {
    {E::ConnectionRefusedError, 10061, {}},
    // Qt reads a reset as the end of the stream.
    {E::RemoteHostClosedError, 10054, {{ECONNABORTED, 10053}}},
    {E::HostNotFoundError, 11001, {}},
    {E::SocketAccessError, 10013, {}},
    {E::SocketResourceError, 10024, {{ENFILE, 10024}, {ENOBUFS, 10055}, {ENOMEM, 10055}}},
    {E::SocketTimeoutError, 10060, {}},
    {E::DatagramTooLargeError, 10040, {}},
    {E::NetworkError,
     10051,
     {{EHOSTUNREACH, 10065}, {ETIMEDOUT, 10060}, {ENETDOWN, 10050}, {EHOSTDOWN, 10064},
      {ENETRESET, 10052}, {ECONNRESET, 10054}, {EPIPE, 10054}, {ECONNABORTED, 10053}}},
    {E::AddressInUseError, 10048, {}},
    {E::SocketAddressNotAvailableError, 10049, {}},
    {E::UnsupportedSocketOperationError,
     10022,
     {{EOPNOTSUPP, 10045}, {EAFNOSUPPORT, 10047}, {EPROTONOSUPPORT, 10043}}},
    {E::UnfinishedSocketOperationError, 10036, {{EALREADY, 10037}, {EAGAIN, 10035}}},
    {E::TemporaryError, 10035, {}},
    {E::OperationError, 10022, {}},
};

}  // namespace

int SocketErrorCode(const SocketFailure& failure) {
  for (const ErrorCodes& row : kCodes) {
    if (row.error != failure.error) continue;
    for (const Cause& cause : row.causes) {
      // A NetworkError with EHOSTUNREACH gives 10065, while the same error with osError 0 falls
      // through to the row's own 10051.
      if (failure.osError != 0 && cause.osError == failure.osError) return cause.code;
    }
    return row.code;
  }
  // An error the connection never meets; a call it could not carry out.
  return 10022;
}

QString SocketErrorText(const SocketFailure& failure) {
  return ErrorCodeText(SocketErrorCode(failure));
}

QString ErrorCodeText(int code) {
  for (const CodeText& e : kTexts) {
    if (e.code == code) return QString::fromUtf8(e.text);
  }
  // A number without a row is shown in brackets, so 10070 becomes "(10070)".
  return QStringLiteral("(%1)").arg(code);
}

int HostLookupErrorCode(int hostError) {
  switch (hostError) {
    case HOST_NOT_FOUND: return 11001;
    case TRY_AGAIN: return 11002;
    case NO_DATA: return 11004;
    // Takes NO_RECOVERY, which LookupHostFirst also passes when gethostname fails, and any other
    // value, so each input yields a number that has a text.
    default: return 11003;
  }
}

}  // namespace platform
