// dpeer: a bare peer of the DirectPlay-like session service, written against platform/dplay
// alone (no network module of the game), for the DirectPlay link driver's tests.
//
//   dpeer host --h HEX [--name NAME] [--lifetime SECONDS]
//       hosts a session of the game's application named NAME, its host's NetAddress (D 0, H HEX)
//       in the user words, with the server player; prints "hosting".
//   dpeer join --h HEX [--lifetime SECONDS]
//       enumerates until it finds a session, joins the first, prints "joined id=N", and sends
//       the host one hail: command 40 to the host's address, route class 6, payload "hello".
//
// In both modes every packet received is printed ("recv from=ID cmd=C class=R len=N") and
// echoed to its sender: the same elements, with the destination made the packet's source and
// the source this peer's own address (element 199, an acknowledgement request, is left out).
// The packets are decoded and encoded by the peer's own small codec. The peer ends by itself
// after its lifetime (60 s by default). The sockets follow TEEMARK_NET_BIND,
// TEEMARK_NET_BROADCAST and TEEMARK_DPLAY_PORT, as the game's do.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/dplay.h"
#include "platform/system.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Element {
  uint8_t id = 0;
  Bytes data;
};

Bytes Prefix(uint32_t value) {
  if (value < 0x40) return {static_cast<uint8_t>(value)};
  if (value < 0x4000) return {static_cast<uint8_t>(0x40 | (value >> 8)), static_cast<uint8_t>(value)};
  if (value < 0x400000) {
    return {static_cast<uint8_t>(0x80 | (value >> 16)), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  }
  return {static_cast<uint8_t>(0xC0 | (value >> 24)), static_cast<uint8_t>(value >> 16),
          static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

bool ReadPrefix(const Bytes& b, size_t* at, size_t end, uint32_t* value) {
  if (*at >= end) return false;
  const size_t extra = b[*at] >> 6;
  if (*at + 1 + extra > end) return false;
  uint32_t v = b[*at] & 0x3F;
  for (size_t i = 1; i <= extra; ++i) v = (v << 8) | b[*at + i];
  *at += 1 + extra;
  *value = v;
  return true;
}

Bytes Encode(uint8_t sequence, const std::vector<Element>& elements) {
  Bytes body{sequence};
  for (const Element& e : elements) {
    const Bytes p = Prefix(static_cast<uint32_t>(e.data.size() + 1));
    body.insert(body.end(), p.begin(), p.end());
    body.push_back(e.id);
    body.insert(body.end(), e.data.begin(), e.data.end());
  }
  Bytes packet = Prefix(static_cast<uint32_t>(body.size()));
  packet.insert(packet.end(), body.begin(), body.end());
  return packet;
}

bool Decode(const Bytes& b, uint8_t* sequence, std::vector<Element>* out) {
  size_t at = 0;
  uint32_t size = 0;
  if (!ReadPrefix(b, &at, b.size(), &size) || size == 0 || at + size != b.size()) return false;
  *sequence = b[at++];
  while (at < b.size()) {
    uint32_t length = 0;
    if (!ReadPrefix(b, &at, b.size(), &length) || length == 0 || at + length > b.size()) return false;
    Element e;
    e.id = b[at];
    e.data.assign(b.begin() + static_cast<long>(at) + 1, b.begin() + static_cast<long>(at + length));
    out->push_back(e);
    at += length;
  }
  return true;
}

const Element* Find(const std::vector<Element>& elements, uint8_t id) {
  for (const Element& e : elements) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

Bytes Address(uint32_t h) {
  return {0, static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h >> 16),
          static_cast<uint8_t>(h >> 24), 0, 0, 0, 0, 0};
}

bool CollectFirst(const dp::SessionDesc* session, uint32_t*, uint32_t flags, void* context) {
  if ((flags & dp::DPESC_TIMEDOUT) != 0 || session == nullptr) return false;
  auto* found = static_cast<std::vector<dp::SessionDesc>*>(context);
  found->push_back(*session);
  return false;
}

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: dpeer host|join --h HEX [--name NAME] [--lifetime SECONDS]\n");
    return 2;
  }
  const std::string mode = argv[1];
  uint32_t h = 0x7E57;
  std::string name = "Peer Links";
  int lifetime = 60;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    if (key == "--h") h = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 16));
    if (key == "--name") name = argv[i + 1];
    if (key == "--lifetime") lifetime = std::atoi(argv[i + 1]);
  }
  const Bytes own = Address(h);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(lifetime);
  std::unique_ptr<dp::DirectPlay> play;
  if (dp::DirectPlay::Create(&play) != dp::DP_OK ||
      play->InitializeConnection(dp::kGuidProviderTcpip.b, 16, 0) != dp::DP_OK) {
    Say("no service");
    return 1;
  }
  os::Event* event = os::OpenEvent(nullptr, false);
  dp::DPID id = 0;
  if (mode == "host") {
    dp::SessionDesc desc;
    desc.application = dp::kGuidTeemark;
    desc.maxPlayers = 4;
    std::snprintf(desc.name, sizeof desc.name, "%s", name.c_str());
    std::memcpy(&desc.user1, own.data(), 4);
    std::memcpy(&desc.user2, own.data() + 4, 4);
    desc.user3 = static_cast<uint32_t>(own[8] | own[9] << 8);
    if (play->Open(desc, dp::DPOPEN_CREATE) != dp::DP_OK ||
        play->CreatePlayer(&id, "dpeer", event, dp::DPPLAYER_SERVERPLAYER) != dp::DP_OK) {
      Say("cannot host");
      return 1;
    }
    Say("hosting id=" + std::to_string(id));
  } else {
    dp::SessionDesc ask;
    ask.application = dp::kGuidTeemark;
    std::vector<dp::SessionDesc> found;
    while (found.empty() && std::chrono::steady_clock::now() < end) {
      play->EnumSessions(ask, 0, &CollectFirst, &found, dp::DPENUMSESSIONS_ASYNC);
      if (found.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (found.empty() || play->Open(found[0], dp::DPOPEN_JOIN) != dp::DP_OK ||
        play->CreatePlayer(&id, "dpeer", event, 0) != dp::DP_OK) {
      Say("cannot join");
      return 1;
    }
    Say("joined id=" + std::to_string(id) + " session=" + found[0].name);
    Bytes host(10, 0);
    std::memcpy(host.data(), &found[0].user1, 4);
    std::memcpy(host.data() + 4, &found[0].user2, 4);
    host[8] = static_cast<uint8_t>(found[0].user3);
    host[9] = static_cast<uint8_t>(found[0].user3 >> 8);
    const Bytes hail = Encode(0x33, {{1, {40}}, {134, host}, {135, own}, {136, {6}}, {11, {'h', 'e', 'l', 'l', 'o'}}});
    play->Send(id, dp::DPID_SERVERPLAYER, 0, hail.data(), static_cast<uint32_t>(hail.size()));
  }
  Bytes buffer(dp::kMaxMessage);
  while (std::chrono::steady_clock::now() < end) {
    os::WaitEvent(event, 100);
    for (;;) {
      dp::DPID from = 0, to = 0;
      uint32_t size = static_cast<uint32_t>(buffer.size());
      if (play->Receive(&from, &to, dp::DPRECEIVE_ALL, buffer.data(), &size) != dp::DP_OK) break;
      const Bytes packet(buffer.begin(), buffer.begin() + size);
      uint8_t sequence = 0;
      std::vector<Element> elements;
      if (!Decode(packet, &sequence, &elements)) {
        Say("undecodable len=" + std::to_string(size));
        continue;
      }
      const Element* command = Find(elements, 1);
      const Element* source = Find(elements, 135);
      const Element* routeClass = Find(elements, 136);
      Say("recv from=" + std::to_string(from) + " cmd=" +
          std::to_string(command && !command->data.empty() ? command->data[0] : -1) + " class=" +
          std::to_string(routeClass && !routeClass->data.empty() ? routeClass->data[0] : -1) +
          " len=" + std::to_string(size));
      if (source == nullptr) continue;
      std::vector<Element> echo;
      for (const Element& e : elements) {
        if (e.id == 134) {
          echo.push_back({134, source->data});
        } else if (e.id == 135) {
          echo.push_back({135, own});
        } else if (e.id != 199) {
          echo.push_back(e);
        }
      }
      const Bytes reply = Encode(sequence, echo);
      const bool sent = play->Send(id, from, 0, reply.data(), static_cast<uint32_t>(reply.size())) == dp::DP_OK;
      Say(std::string(sent ? "echo" : "echo failed") + " to=" + std::to_string(from));
    }
  }
  play->Close();
  play.reset();
  os::CloseEvent(event);
  Say("done");
  return 0;
}
