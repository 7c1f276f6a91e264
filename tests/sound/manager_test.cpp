// The sound manager's voice rule and levels, and the driver's channels, on the demo banks with
// the output in manual mode.
#include <gtest/gtest.h>

#include <cmath>

#include "soundfixture.h"

namespace {

using soundtest::SoundTest;

class SoundManager : public SoundTest {};

TEST_F(SoundManager, StartsWithTheThreeBanksOfItsRate) {
  EXPECT_EQ(SndIsAvailable(), 1);
  for (u32 bank = 0; bank < 3; ++bank) EXPECT_TRUE(SndIsBankSlotLoaded(bank));
  EXPECT_EQ(SndLoaderReadCount(), 3u);
  // Every effect slot and both ambient halves came from the 22050 Hz banks.
  for (u32 slot = 0; slot < 38; ++slot) {
    EXPECT_EQ(SndDrvGetSlot(slot).rate, 22050u) << "slot " << slot;
    EXPECT_GT(SndDrvGetSlot(slot).length, 0u) << "slot " << slot;
  }
  EXPECT_EQ(SndDrvGetSlot(36).bankSlot, 1u);
  EXPECT_EQ(SndDrvGetSlot(5).bankSlot, 0u);
}

// An effect at volume 127 with options 13 and 14 at 127: level 127; pan 0 gives 90 on both
// sides, so the driver's volume is -299 (10^(-299/2000) = 0.7086 of the samples) and the mix
// holds slot 5's decoded samples at that gain, left and right alike.
TEST_F(SoundManager, AnEffectPlaysItsDecodedSamplesAtItsLevel) {
  EXPECT_EQ(SndPlayEffect(5, 0, 127, kSndAny), 1);
  const std::vector<i16> expected = soundtest::DecodeSlot(5);
  const std::vector<int16_t> out = Render(static_cast<uint32_t>(expected.size()) + 100);
  const float gain = static_cast<float>(aud::GainOfVolume(-299));
  int worst = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    const int want = static_cast<int>(std::lround(static_cast<float>(expected[i]) * gain));
    worst = std::max({worst, std::abs(out[2 * i] - want), std::abs(out[2 * i + 1] - want)});
  }
  EXPECT_LE(worst, 1);
  EXPECT_EQ(out[2 * (expected.size() + 50)], 0);
}

struct VoiceCase {
  const char* name;
  std::function<void()> setUp;
  i32 id;
  i32 pan;
  i32 tag;
  i32 result;
  i32 voice;  // the voice taken (-1: none)
};

// The voice rule's cases.
TEST_F(SoundManager, TheVoiceRule) {
  auto fillEight = [] {
    for (int v = 0; v < 8; ++v) ASSERT_EQ(SndPlayEffect(v + 1, 0, 100, kSndAny), 1);
  };
  const std::vector<VoiceCase> cases = {
      // All 8 voices busy with effects of priority 100: a ninth effect is refused.
      {"eight busy voices", fillEight, 20, 0, kSndAny, 0, -1},
      // The ambient sample (priority 200) displaces the first lowest: voice 0.
      {"priority 200 takes voice 0", fillEight, 36, 0, kSndAny, 1, 0},
      // The same effect while it sounds takes a second voice (flag 0x01).
      {"same id twice", [] { SndPlayEffect(9, 0, 100, kSndAny); }, 9, 0, kSndAny, 1, 1},
      // Tag 2 effects follow one another on one voice.
      {"tag 2 reuses its voice",
       [] {
         SndPlayEffect(3, 0, 100, kSndAny);
         SndPlayEffect(4, 0, 100, 2);
       },
       5, 0, 2, 1, 1},
      // A tag held by a voice of higher priority refuses a lower one.
      {"tag held by the ambient", [] { SndPlayEffect(36, 0, 100, 7); }, 5, 0, 7, 0, -1},
      // Pan -256 plays centred.
      {"pan -256", [] {}, 5, -256, kSndAny, 1, 0},
      // Outside the ids.
      {"id 38", [] {}, 38, 0, kSndAny, 0, -1},
      {"id -1", [] {}, -1, 0, kSndAny, 0, -1},
  };
  for (const VoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    SndStopMatching(kSndAny, kSndAny);
    SndDrvService();
    ASSERT_EQ(SndBusyVoiceCount(), 0u);
    c.setUp();
    std::array<SndVoiceView, 8> before{};
    for (u32 v = 0; v < 8; ++v) before[v] = SndViewVoice(v);
    EXPECT_EQ(SndPlayEffect(c.id, c.pan, 100, c.tag), c.result);
    if (c.voice >= 0) {
      EXPECT_EQ(SndGetLastVoice(), static_cast<u32>(c.voice));
      EXPECT_EQ(SndViewVoice(static_cast<u32>(c.voice)).sampleId, c.id);
      EXPECT_EQ(SndViewVoice(static_cast<u32>(c.voice)).pan, c.pan == -256 ? 0 : c.pan);
      EXPECT_EQ(SndDrvViewChannel(static_cast<u32>(c.voice)).appliedPan, c.pan == -256 ? 0 : c.pan);
    } else {
      // Nothing stopped, nothing changed.
      for (u32 v = 0; v < 8; ++v) {
        EXPECT_EQ(SndViewVoice(v).sampleId, before[v].sampleId) << "voice " << v;
        EXPECT_EQ(SndViewVoice(v).active, before[v].active) << "voice " << v;
      }
    }
  }
}

// A phrase (id 37, priority 200) displaces voice 0 when all voices hold equal priorities; its
// word is minus the part's length and either sign is read as the length.
TEST_F(SoundManager, APhraseTakesTheFirstVoiceAndKeepsAtMostTwentyParts) {
  for (int v = 0; v < 8; ++v) ASSERT_EQ(SndPlayEffect(v, 0, 100, kSndAny), 1);
  // One part of coded speech: the predictor (0, 0) and 64 code bytes of +1 steps.
  std::vector<u8> part(4 + 64, 0x11);
  part[0] = part[1] = part[2] = part[3] = 0;
  std::vector<SndSpeechPhrase> phrase(25, SndSpeechPhrase{-static_cast<i32>(part.size()), part.data()});
  phrase.back().negativeBytes = 0;
  EXPECT_EQ(SndPlaySpeech(phrase.data(), 0), 1);
  EXPECT_EQ(SndGetLastVoice(), 0u);
  u32 first = 0;
  u32 count = 0;
  SndDrvGetIdList(37, &first, &count);
  EXPECT_EQ(first, kSndPhraseFirstSlot);
  EXPECT_EQ(count, 20u);  // 24 parts offered, 20 registered
  EXPECT_EQ(SndDrvGetSlot(38).length, (2u * 68 - 8) / 8);
  EXPECT_EQ(SndDrvGetSlot(38).data, part.data() + 4);
  // The phrases are the tag-0 voices: stopping all effects stops them only.
  SndStopAllEffects();
  SndDrvService();
  EXPECT_EQ(SndIsPlaying(37, kSndAny), 0);
  EXPECT_EQ(SndIsPlaying(3, kSndAny), 1);
  // An empty phrase.
  const SndSpeechPhrase empty[1] = {};
  EXPECT_EQ(SndPlaySpeech(empty, 0), -1);
  OptSetOption(22, 0);
  EXPECT_EQ(SndPlaySpeech(phrase.data(), 0), 0);
}

// Effects with option 13 or 14 at 0 play at level 0, silent, but still take a voice; option
// 19 off plays nothing.
TEST_F(SoundManager, LevelsThroughOptionsGroupsAndMaster) {
  OptSetOption(14, 0);
  EXPECT_EQ(SndPlayEffect(5, 0, 127, kSndAny), 1);
  EXPECT_EQ(SndViewVoice(0).volume, 0);
  EXPECT_EQ(SndDrvViewChannel(0).appliedVolume, 0);
  OptSetOption(14, 100);
  OptSetOption(13, 100);
  // trunc(100 x (100 x 127 / 127) / 127) = trunc(78.7) = 78.
  EXPECT_EQ(SndPlayEffect(6, 0, 127, kSndAny), 1);
  EXPECT_EQ(SndViewVoice(1).volume, 78);
  // Through group 0 at 64 and the master at 127: 78 x 64 / 127 = 39.
  SndSetGroupVolume(0, 64);
  EXPECT_EQ(SndPlayEffect(7, 0, 127, kSndAny), 1);
  EXPECT_EQ(SndDrvViewChannel(2).appliedVolume, 39);
  OptSetOption(19, 0);
  EXPECT_EQ(SndPlayEffect(8, 0, 127, kSndAny), 0);
}

// Each stream takes its own volume option: music 16, ambience 15 (both used to end at 15).
TEST_F(SoundManager, StreamVolumesFollowTheStreamsOwnOption) {
  OptSetOption(13, 127);
  OptSetOption(15, 64);
  OptSetOption(16, 127);
  SndPlayStreamFile("sfx\\4b.am4", 1, 1, 1);
  SndSetStreamVolumes();
  EXPECT_EQ(SndViewStream().volume, 0);  // level 127: 0 hundredths of a decibel
  SndPlayStreamFile("sfx\\amb03.am2", 2, 1, 0);
  SndSetStreamVolumes();
  EXPECT_EQ(SndViewStream().volume, -595);  // level 64
  OptSetOption(15, 1);  // the option setter applies it at once
  EXPECT_EQ(SndViewStream().volume, -4207);
}

// A sample of exactly 22050 bytes fills the default buffer from offset 0; one sample (two bytes)
// more needs a buffer of its own. Plain samples of a group whose coded flag is clear.
TEST_F(SoundManager, TheDefaultBufferHoldsUpTo22050Bytes) {
  std::vector<u8> bank(20, 0);
  auto put32 = [&](u32 v) {
    for (int i = 0; i < 4; ++i) bank.push_back(static_cast<u8>(v >> (8 * i)));
  };
  bank[12] = 3;
  for (u32 slot : {10u, 11u, 12u}) {
    const u32 bytes = slot == 10 ? 22050 : slot == 11 ? 22052 : 200;
    put32(slot);
    put32(bytes);
    put32(22050);
    put32(1);
    put32(0);
    for (u32 i = 0; i < bytes; ++i) bank.push_back(static_cast<u8>(i));
  }
  ASSERT_TRUE(SndDrvRegisterBank(0, bank.data(), bank.size(), 0));
  SndSetGroupCoded(0, 0);
  ASSERT_EQ(SndPlayEffect(10, 0, 127, kSndAny), 1);
  SndDrvViewChannel(0);
  EXPECT_EQ(SndDrvViewChannel(0).bufferBytes, 22050u);
  EXPECT_FALSE(SndDrvViewChannel(0).ownBuffer);
  EXPECT_EQ(SndDrvViewChannel(0).writeOffset, 22050u);  // written from 0 to the end
  ASSERT_EQ(SndPlayEffect(11, 0, 127, kSndAny), 1);
  EXPECT_EQ(SndDrvViewChannel(1).bufferBytes, 22052u);
  EXPECT_TRUE(SndDrvViewChannel(1).ownBuffer);
  // A short one sits at the default buffer's end: written from 22050 - 200.
  ASSERT_EQ(SndPlayEffect(12, 0, 127, kSndAny), 1);
  EXPECT_FALSE(SndDrvViewChannel(2).ownBuffer);
  uint32_t play = 0;
  aud::GetCurrentPosition(SndDrvViewChannel(2).buffer, &play, nullptr);
  EXPECT_EQ(play, 22050u - 200);
  SndSetGroupCoded(0, 1);
}

// Sample 36 is the list of slots 36 and 37: looping, the list restarts when it ends; a looping
// single slot plays on a buffer of its own with the looping flag.
TEST_F(SoundManager, LoopingListsAndSingleSlots) {
  SndDrvQueuePlay(0, 36, 1, 0, 127, 0, 0x10000, 0, 0);
  EXPECT_EQ(SndDrvViewChannel(0).listPosition, 1u);
  const u32 half = SndDrvGetSlot(36).length * 8;
  Render(half + 10);
  SndDrvService();
  EXPECT_EQ(SndDrvViewChannel(0).listPosition, 2u);  // slot 37 now
  Render(SndDrvGetSlot(37).length * 8 + 10);
  SndDrvService();
  EXPECT_EQ(SndDrvViewChannel(0).listPosition, 1u);  // back to slot 36
  EXPECT_EQ(SndDrvViewChannel(0).state, 2u);

  SndDrvQueuePlay(1, 15, 1, 0, 127, 0, 0x10000, 0, 0);
  const SndChannelView click = SndDrvViewChannel(1);
  EXPECT_TRUE(click.ownBuffer);
  EXPECT_EQ(click.bufferBytes, SndDrvGetSlot(15).length * 16);
  u32 status = 0;
  aud::GetStatus(click.buffer, &status);
  EXPECT_EQ(status, aud::kStatusPlaying | aud::kStatusLooping);
}

// Wanted pan, volume and rate reach the output at the next service; with the frequency flag
// cleared the wanted ratio is stored and never applied.
TEST_F(SoundManager, WantedValuesApplyAtTheNextService) {
  SndDrvQueuePlay(0, 36, 1, 0, 127, 0, 0x10000, 0, 0);
  EXPECT_EQ(SndDrvViewChannel(0).frequency, 22050u);
  SndDrvSetWantedPan(0, 127);
  SndDrvSetWantedRatio(0, 0x20000);
  SndDrvService();
  EXPECT_EQ(SndDrvViewChannel(0).appliedPan, 127);
  EXPECT_EQ(SndDrvViewChannel(0).frequency, 44100u);
  SndDrvClearFrequencyFlagForTest();
  SndDrvSetWantedRatio(0, 0x8000);
  SndDrvService();
  EXPECT_EQ(SndDrvViewChannel(0).frequency, 44100u);
}

// After the output moves to 44100 Hz the 22050 Hz banks still play at their own rate: slot 5
// lasts as long as before (twice as many output frames as samples).
TEST_F(SoundManager, SamplesPlayAtTheirRecordedRateAfterAFormatChange) {
  SndSetStreamFormat(44100, 6);
  EXPECT_EQ(SndDrvOutputRate(), 44100u);
  ASSERT_EQ(SndPlayEffect(5, 0, 127, kSndAny), 1);
  EXPECT_EQ(SndDrvViewChannel(0).frequency, 22050u);
  // The manual output still mixes at 22050 frames a second here, so the sample's own rate is
  // what moves its cursor: one sample a frame.
  const u32 samples = SndDrvGetSlot(5).length * 8;
  Render(samples - 10);
  SndDrvService();
  EXPECT_EQ(SndIsPlaying(5, kSndAny), 1);
  Render(20);
  SndDrvService();
  EXPECT_EQ(SndIsPlaying(5, kSndAny), 0);
}

// A second format call with the same pair only resets the group rates: the voices play on.
TEST_F(SoundManager, TheSameFormatAgainOnlySetsTheGroupRates) {
  ASSERT_EQ(SndPlayEffect(36, 0, 127, kSndAny), 1);
  SndSetGroupRate(1, 11025);
  SndSetStreamFormat(22050, 10);
  EXPECT_EQ(SndGetGroupRate(1), 22050u);
  EXPECT_EQ(SndIsPlaying(36, kSndAny), 1);
  SndSetStreamFormat(22050, 6);  // another pair: the channels are made anew, cutting the voice
  EXPECT_EQ(SndIsPlaying(36, kSndAny), 0);
}

// The library's other voice operations: matching by id and tag, the swap of speakers, the
// enable and mute switches, the voice count, and the looping voices kept aside and replayed.
TEST_F(SoundManager, TheLibrarysOtherVoiceOperations) {
  ASSERT_EQ(SndPlayEffect(5, 10, 100, 3), 1);
  ASSERT_EQ(SndPlayEffect(6, -20, 90, 4), 1);
  EXPECT_EQ(SndGetVoicePan(kSndAny, 4), -20);
  EXPECT_EQ(SndGetVoicePan(7, kSndAny), 0);
  EXPECT_EQ(SndGetVoiceVolume(5, kSndAny), 100);  // options 13 and 14 at 127 keep 100
  SndSetSpeakerSwap(1);
  SndSetVoicePan(5, kSndAny, 50);
  SndDrvService();
  EXPECT_EQ(SndGetVoicePan(5, kSndAny), 50);
  EXPECT_EQ(SndDrvViewChannel(0).appliedPan, -50);
  SndSetSpeakerSwap(0);
  SndSetVoiceRate(5, 3, 0x18000);
  SndDrvService();
  EXPECT_EQ(SndDrvViewChannel(0).frequency, 33075u);  // 22050 x 1.5

  SndMute();
  EXPECT_EQ(SndIsEffectsOn(), 0);
  SndDrvService();
  EXPECT_EQ(SndBusyVoiceCount(), 0u);
  EXPECT_EQ(SndPlayEffect(5, 0, 100, kSndAny), 0);
  SndUnmute();
  SndDisable();
  EXPECT_EQ(SndPlayEffect(5, 0, 100, kSndAny), 0);
  SndToggleEnabled();
  EXPECT_EQ(SndPlayEffect(5, 0, 100, kSndAny), 1);

  SndSetVoiceCount(20);
  EXPECT_EQ(SndGetVoiceCount(), 8u);
  SndSetVoiceCount(2);
  EXPECT_EQ(SndPlayEffect(1, 0, 100, kSndAny), 1);
  EXPECT_EQ(SndPlayEffect(2, 0, 100, kSndAny), 1);
  EXPECT_EQ(SndPlayEffect(3, 0, 100, kSndAny), 0);  // two voices only
  SndSetVoiceCount(8);

  EXPECT_EQ(SndGetDriverLevel(0), 127);
  SndSetDriverLevel(0, 300);
  EXPECT_EQ(SndGetDriverLevel(0), 127);
  SndSetDriverLevel(0, 40);
  EXPECT_EQ(SndGetDriverLevel(0), 40);
}

TEST_F(SoundManager, ShutdownSilencesEveryEntryPoint) {
  SndShutdown();
  EXPECT_EQ(SndIsAvailable(), 0);
  EXPECT_EQ(SndPlayEffect(5, 0, 127, kSndAny), 0);
  SndPlayStreamFile("sfx\\4b.am4", 1, 1, 1);
  EXPECT_FALSE(SndViewStream().open);
  SndService();
  SndFeedStream();
  ASSERT_EQ(SndInit(22050), 1);  // and it starts again
}

}  // namespace
