// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wsa_errors.h"

#include <cerrno>
#include <netdb.h>

namespace platform {
namespace {

// Turns the numbers of failed socket and host lookup calls into Windows Sockets error codes, and
// those codes into Japanese text for the user. Two switches translate from errno and from the
// resolver's own numbers. The text lookup then searches a constant table by Windows Sockets code,
// so a raw errno has to be translated before its text is asked for. Nothing here keeps state, and
// each input gets an answer, through a fallback where no entry fits.
struct ErrorText {
  int code;
  const char* text;
};

// Searched from the top by code, so the order of entries carries no meaning, but of two entries
// with one code only the first would be found. The texts are narrow literals that WsaErrorText
// decodes as UTF-8.
constexpr ErrorText kErrorTexts[] = {
    {WSAEINTR, "呼び出しが取り消された。"},
    {WSAEACCES, "指定されたアドレスは、ブロードキャストパケットの送信をサポートしていない。"},
    {WSAEFAULT, "32ビットインターネットアドレス指定に誤りがあります。"},
    {WSAEINVAL, "関数の呼び出し順番に誤りがある。"},
    {WSAEMFILE, "利用可能なファイル番号が存在しない。"},
    {WSAEWOULDBLOCK, "このソケットはノンブロッキング型である。"},
    {WSAEINPROGRESS, "ブロッキング呼び出し進行中。"},
    {WSAEALREADY, "ノンブロッキング型の処理を処理中。"},
    {WSAENOTSOCK, "ソケット以外を指定した。"},
    {WSAEDESTADDRREQ, "リモートアドレスが指定されていない。"},
    {WSAEMSGSIZE, "データがバッファより大きいので切りつめられた。"},
    {WSAEPROTOTYPE, "ソケットは指定されたプロトコルをサポートしていない。"},
    {WSAENOPROTOOPT, "プロトコルのオプションに誤りがある。"},
    {WSAEPROTONOSUPPORT, "指定されたプロトコルはサポートされていない。"},
    {WSAESOCKTNOSUPPORT, "指定されたソケットタイプはサポートされていない。"},
    {WSAEOPNOTSUPP, "指定されたソケットがサポートしていない操作である。"},
    {WSAEPFNOSUPPORT, "指定されたアドレスファミリがサポートされていない。"},
    {WSAEAFNOSUPPORT, "指定されたプロトコルでは、指定されたアドレスファミリがサポートされていない。"},
    {WSAEADDRINUSE, "指定されたアドレスは使用中。"},
    {WSAEADDRNOTAVAIL, "指定されたアドレスは使用できない。"},
    {WSAENETDOWN, "ネットワークがダウンしている。"},
    {WSAENETUNREACH, "リモートホストのネットワークに接続できない。"},
    {WSAENETRESET, "ネットワークから切断された。"},
    {WSAECONNABORTED, "ネットワーク不良で接続が中止された。"},
    {WSAECONNRESET, "リモートホストから切断された。"},
    {WSAENOBUFS, "バッファ領域不足。"},
    {WSAEISCONN, "ソケットはすでに接続されている。"},
    {WSAENOTCONN, "ソケットが接続されていない。"},
    {WSAESHUTDOWN, "ソケットがシャットダウンされている。"},
    {WSAETIMEDOUT, "接続処理タイムアウト。"},
    {WSAECONNREFUSED, "接続が拒否された。"},
    {WSAEHOSTDOWN, "リモートホストがダウンしている。"},
    {WSAEHOSTUNREACH, "ホストへのルートが存在しない。"},
    {WSAEPROCLIM, "プロセスが多すぎます。"},
    {WSASYSNOTREADY, "ネットワークサブシステムに通信するための準備ができていない。"},
    {WSAVERNOTSUPPORTED, "指定されたバージョンがサポートされていない。"},
    {WSANOTINITIALISED, "WSAStartup関数を呼び出していないか、失敗しています。"},
    {WSAHOST_NOT_FOUND, "ホストが見つからない。"},
    {WSATRY_AGAIN, "権限があるホストが見つからない。"},
    {WSANO_RECOVERY, "修復不可能なエラーが発生した。"},
    {WSANO_DATA, "データレコードの型が要求されていない。"},
};

}  // namespace

// A code without an entry still gives something to show, its number in parentheses: 12345 becomes
// "(12345)".
QString WsaErrorText(int code) {
  for (const ErrorText& e : kErrorTexts) {
    if (e.code == code) return QString::fromUtf8(e.text);
  }
  return QStringLiteral("(%1)").arg(code);
}

// Several errno values share one result, so the translation cannot be reversed. 0 stays 0, and
// every other value gives an error code, so a failure does not turn into success here.
int WsaErrorFromErrno(int err) {
  switch (err) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EACCES: case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE: case ENFILE: return WSAEMFILE;
    // On Linux EWOULDBLOCK has the same value as EAGAIN, so this label covers both, and adding the
    // other would be a duplicate case.
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEINPROGRESS;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: case EBADF: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EPFNOSUPPORT: return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    // A send into a connection the peer has reset; the kernel says EPIPE.
    case ECONNRESET: case EPIPE: return WSAECONNRESET;
    case ENOBUFS: case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    // An errno not listed above becomes indistinguishable from a real EINVAL.
    default: return WSAEINVAL;
  }
}

// Takes h_errno values, which are numbered apart from errno: in glibc HOST_NOT_FOUND is 1, which
// as an errno is EPERM, so the two translations must not be swapped.
int WsaErrorFromHostError(int hostError) {
  switch (hostError) {
    case HOST_NOT_FOUND: return WSAHOST_NOT_FOUND;
    case TRY_AGAIN: return WSATRY_AGAIN;
    case NO_DATA: return WSANO_DATA;
    // Also catches 0, so call this only after a lookup has failed.
    default: return WSANO_RECOVERY;
  }
}

}  // namespace platform
