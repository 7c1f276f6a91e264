/*
 * Builds the link book and the link settings INI in memory and writes each to a folder in one go.
 * The demo entries pass through the encoder, which lays out a fixed header and equal-sized
 * records, while the settings are joined as text around section names taken from the English
 * language lines. Both end in the same binary writer, whose result is returned to the caller.
 */
#include "linkbook.h"

#include <cstring>
#include <fstream>

#include "core/textids.h"
#include "langtext.h"
#include "lebytes.h"

namespace {

constexpr size_t kEntrySize = 160;

// Copies at most `room` bytes and drops the rest. It writes no terminator, so `out` must already
// be sized and zeroed there.
void PutText(std::vector<uint8_t>& out, size_t at, const std::string& text, size_t room) {
  for (size_t i = 0; i < text.size() && i < room; ++i) out[at + i] = static_cast<uint8_t>(text[i]);
}

bool WriteBytes(const std::string& path, const void* data, size_t size) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Closing flushes the buffer, so a late write error still shows in the state tested next.
  file.close();
  return static_cast<bool>(file);
}

}  // namespace

std::vector<uint8_t> MkEncodeLinkBook(const std::vector<MkLinkBookEntry>& entries) {
  std::vector<uint8_t> out;
  MkAppendU32(out, 0x00010001);
  out.insert(out.end(), {'k', 'B', 'k', 'L'});
  MkAppendU32(out, 64);
  MkAppendU16(out, static_cast<uint32_t>(entries.size()));
  uint16_t counts[5] = {};
  for (const MkLinkBookEntry& e : entries) {
    // A kind of 5 or more still counts in the total but in none of the five.
    if (e.kind < 5) counts[e.kind]++;
  }
  for (uint16_t c : counts) MkAppendU16(out, c);
  // 24 bytes are filled so far; zeros pad the header to the offset stored above.
  out.resize(64, 0);
  for (const MkLinkBookEntry& e : entries) {
    const size_t at = out.size();
    out.resize(at + kEntrySize, 0);
    out[at] = static_cast<uint8_t>(e.kind);
    out[at + 4] = static_cast<uint8_t>(e.flags);
    // 31 of the 32 bytes up to offset 40, so a zero always ends the name.
    PutText(out, at + 8, e.name, 31);
    if (e.kind == 1) {
      PutText(out, at + 40, e.host, 63);
      std::memcpy(&out[at + 104], &e.address, 4);
      // Low byte first: 2914 is 0x0B62, stored as 62 0B.
      out[at + 110] = static_cast<uint8_t>(e.port & 0xFF);
      out[at + 111] = static_cast<uint8_t>(e.port >> 8);
    } else {
      PutText(out, at + 40, e.user, 8);
      PutText(out, at + 48, e.password, 63);
    }
  }
  return out;
}

std::vector<MkLinkBookEntry> MkDemoLinkBook() {
  MkLinkBookEntry guest;
  guest.kind = 0;
  guest.flags = 6;
  guest.name = "Guest";
  guest.user = "GUEST";
  guest.password = "plovrest";
  MkLinkBookEntry partner;
  partner.kind = 1;
  partner.name = "This machine";
  partner.host = "127.0.0.1";
  const uint8_t loopback[4] = {127, 0, 0, 1};
  // Copying bytes keeps network order whatever the machine's own.
  std::memcpy(&partner.address, loopback, 4);
  partner.port = 2914;
  MkLinkBookEntry session;
  session.kind = 2;
  session.flags = 7;
  session.name = std::string(MkGetEnglishText(kTxtDefaultDirectPlayEntry));
  // The encoder does not sort, so this order supplies the grouping by kind.
  return {guest, partner, session};
}

bool MkWriteLinkBook(const std::string& folder) {
  const std::vector<uint8_t> bytes = MkEncodeLinkBook(MkDemoLinkBook());
  return WriteBytes(folder + "/TKLINKS.LBK", bytes.data(), bytes.size());
}

bool MkWriteLinkSettings(const std::string& folder) {
  const std::string direct(MkGetEnglishText(kTxtDirectLinkName));
  const std::string lobby(MkGetEnglishText(kTxtLobbyServerLinkName));
  // The explicit \r\n survives because the writer opens the file in binary mode.
  const std::string text =
      "[GLOBAL]\r\nConnectWindows=31\r\nConnectTimeOut=60\r\nHostingGame=NO\r\nAnnounceOnWeb=NO\r\n"
      "[" + direct + "]\r\nENABLED=YES\r\nConnectToMode=2\r\nSpecificAddress=127.0.0.1\r\n"
      "ConnectWindows=31\r\nWebAnnounceAddr=localhost\r\nDESCRIPTION=" + std::string(MkGetEnglishText(kTxtTcpLinkDescription)) +
      "\r\nLINKNAME=" + std::string(MkGetEnglishText(kTxtChoiceAddress)) + "\r\n"
      "[" + lobby + "]\r\nENABLED=NO\r\nSERVERNAME=localhost\r\nSERVERADDR=127.0.0.1\r\nLISTENPORT=2914\r\n"
      "DEFAULTSERVERUSER=0\r\n";
  return WriteBytes(folder + "/GOLFLNK.INI", text.data(), text.size());
}
