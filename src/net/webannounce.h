// The web announce: a machine hosting a game on the direct TCP/IP link tells a meeting page on
// a web server that it hosts (action 0, with its name, port and version), that play has begun
// (2) and that it has gone (1). Each report is one HTTP/1.0 HEAD request, sent off the screens'
// thread so that they never wait for the web server; the answer is not used. One worker sends
// the requests in the order they were made, so that a withdrawal never overtakes its
// announcement; at most kWebAnnounceQueueSize wait behind the one being sent, and a request
// made when they are all taken is dropped.
//
// Nothing is sent unless GOLFLNK.INI's [GLOBAL] HostingGame and AnnounceOnWeb are both exactly
// "YES". The server is the direct link's WebAnnounceAddr (written as "localhost" when missing
// or empty); the port is 80. The name is URL-encoded: a blank becomes "+", and every byte other
// than letters, digits and "-_.~" becomes "%XX", so that "&" or "=" in a name cannot change the
// query.
#pragma once

#include <string>

#include "core/types.h"

inline constexpr u16 kWebAnnounce = 0;
inline constexpr u16 kWebRemove = 1;
inline constexpr u16 kWebPlay = 2;

inline constexpr u32 kWebAnnounceQueueSize = 16;

// Checks the two keys, builds the request and queues it for the worker; returns at once.
void NETWebAnnounce(u16 action, u16 port);

// Results of HTTP_Get.
inline constexpr u32 kHttpOk = 0;
inline constexpr u32 kHttpNoHost = 1;       // the host is neither dotted nor resolved
inline constexpr u32 kHttpNoSocket = 2;
inline constexpr u32 kHttpConnectFailed = 3;
inline constexpr u32 kHttpSendFailed = 4;
inline constexpr u32 kHttpBadStatus = 5;    // no "HTTP/1.x 200" status line
inline constexpr u32 kHttpTimedOut = 6;     // the answer did not come within the time-out
inline constexpr u32 kHttpBadHeader = 7;    // a header line too long, or a bad Content-Length

// One HTTP/1.0 exchange with `host`:`port` for `path` (path and query). A null `body` makes it a
// HEAD request that reads the status and headers only; otherwise a GET whose body (up to its
// Content-Length, or to the end of the connection, at most 1 MB) is returned in `body` and
// `bodyLength`. `timeoutSeconds` bounds the whole exchange. The result is also stored in
// *result when given.
u32 HTTP_Get(const char* host, u16 port, const char* path, u32 timeoutSeconds, std::string* body,
             u32* bodyLength, u32* result);

// The name as it goes into the query (see above).
std::string WebUrlEncode(const char* text);
