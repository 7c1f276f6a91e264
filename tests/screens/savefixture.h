// A screen test with the SAVED folders made, the match settings at their defaults and an empty
// player table: the ground every save-screen and saved-game test stands on.
#pragma once

#include <gtest/gtest.h>

#include "sim/matchsettings.h"
#include "play/player.h"
#include "play/savefolders.h"
#include "screens/screenfixture.h"

namespace screentest {

class SaveFolderTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_EQ(SavCreateFolders(), kErrNone);
    MatchResetSettings();
    MatchSetExtOption(24, 0);
    PlrResetAll();
  }
  void TearDown() override {
    PlrClearAll(1);
    MatchResetSettings();
    ScreenTest::TearDown();
  }
};

}  // namespace screentest
