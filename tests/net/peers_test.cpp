// The independent peer's own codec against the wire format's examples (its self-test), so that
// a fault in the tool cannot pass for one in the game.
#include <gtest/gtest.h>

#include "support/process.h"

namespace {

TEST(Peers, TheIndependentCodecPassesItsSelfTest) {
  testsupport::TempFolder folder;
  testsupport::Child peer(TEEMARK_PYTHON, {std::string(TEEMARK_PEERS_DIR) + "/zamppeer.py", "--selftest"},
                          folder.path(), {});
  ASSERT_TRUE(peer.started());
  EXPECT_EQ(peer.Wait(std::chrono::seconds(20)), 0) << peer.Output();
  EXPECT_NE(peer.Output().find("selftest ok"), std::string::npos) << peer.Output();
}

}  // namespace
