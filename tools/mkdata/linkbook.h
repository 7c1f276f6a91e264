// The network link settings of the start folder: GOLFLNK.INI and the link book TKLINKS.LBK.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One entry of the link book as mkdata writes it.
struct MkLinkBookEntry {
  uint32_t kind = 0;
  uint32_t flags = 0;
  std::string name;      // at most 31 characters
  std::string user;      // kind 0: at most 8 characters, no terminator when 8
  std::string password;  // kind 0
  std::string host;      // kind 1: at most 63 characters
  uint32_t address = 0;  // kind 1: IPv4, network order
  uint16_t port = 0;     // kind 1
};

// The bytes of a link book: the 64-byte header (version 0x00010001, "kBkL", offset 64, the
// total and the five kind counts) and the 160-byte entries, which must come grouped by kind.
std::vector<uint8_t> MkEncodeLinkBook(const std::vector<MkLinkBookEntry>& entries);

// The demo book: the lobby servers' "Guest" (GUEST, "plovrest"), a direct-link partner
// "This machine" at 127.0.0.1 port 2914, and the DirectPlay default named by text 511, with the
// flags the game gives its defaults.
std::vector<MkLinkBookEntry> MkDemoLinkBook();

// Writes TKLINKS.LBK (the demo book) into `folder`; false when it cannot be written.
bool MkWriteLinkBook(const std::string& folder);

// Writes GOLFLNK.INI into `folder`: [GLOBAL] (ConnectWindows 31, HostingGame and AnnounceOnWeb
// NO), the direct link's section named by text 497 (enabled, ConnectToMode 2, the specific
// address 127.0.0.1, ConnectWindows 31, WebAnnounceAddr localhost, the DESCRIPTION and
// LINKNAME its set-up panel writes: texts 546 and 545) and the lobby-server link's
// named by text 485 (not enabled, SERVERNAME localhost, SERVERADDR 127.0.0.1, LISTENPORT 2914,
// DEFAULTSERVERUSER 0). False when it cannot be written.
bool MkWriteLinkSettings(const std::string& folder);
