// The commentator through the whole program, headless: the commentary test screen says the
// pre-shot phrase on hole 1's tee, flies a fixed drive and says the result; every phrase it
// prints is found in TEEMARK_AUDIO_CAPTURE at its time, decoded from the sample file, in event
// order, and each phrase's message 528 reaches the play window after it. With option 22 off
// nothing is heard.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/options.h"
#include "screenshot.h"
#include "sound/driver.h"

#ifdef TEEMARK_TEST_BUILD

namespace {

struct Phrase {
  int event = -1;
  long ms = 0;
  size_t frame = 0;
  std::vector<int> samples;
};
struct Done {
  int event = -1;
  long ms = 0;
};

struct Log {
  std::vector<Phrase> phrases;
  std::vector<Done> done;
  bool started = false;
};

Log Parse(const std::string& output) {
  Log log;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string tag;
    words >> tag;
    if (tag == "CMNTSTART") {
      int enabled = 0;
      words >> enabled;
      log.started = enabled == 1;
    } else if (tag == "CMNTPHRASE") {
      Phrase p;
      words >> p.event >> p.ms >> p.frame;
      int s = 0;
      while (words >> s) p.samples.push_back(s);
      log.phrases.push_back(p);
    } else if (tag == "CMNT528") {
      Done d;
      words >> d.event >> d.ms;
      log.done.push_back(d);
    }
  }
  return log;
}

std::vector<int16_t> LeftChannel(const std::string& wav) {
  std::vector<int16_t> left;
  if (wav.size() < 44 || wav.compare(0, 4, "RIFF") != 0 || shots::U32At(wav, 24) != 44100) return left;
  for (size_t at = 44; at + 3 < wav.size(); at += 4) {
    left.push_back(static_cast<int16_t>(static_cast<uint8_t>(wav[at]) | static_cast<uint8_t>(wav[at + 1]) << 8));
  }
  return left;
}

// Sample s of the sample file decoded by the game's decoder, as the 44100 Hz mix plays it.
std::vector<double> DecodedSample(const std::string& index, const std::string& file, int s) {
  const u32 from = ReadLeU32(reinterpret_cast<const u8*>(index.data()) + 2 + 4 * s);
  const u32 to = ReadLeU32(reinterpret_cast<const u8*>(index.data()) + 2 + 4 * (s + 1));
  const u8* p = reinterpret_cast<const u8*>(file.data()) + from;
  const u32 words = (to - from - 4) / 4;
  std::vector<i16> pcm(size_t{words} * 8);
  SndDecodeWords(p + 4, words, SndCodecState(ReadLeI16(p), ReadLeI16(p + 2)), pcm.data());
  std::vector<double> out;
  for (size_t i = 0; i < pcm.size(); ++i) {
    out.push_back(pcm[i]);
    out.push_back(i + 1 < pcm.size() ? (pcm[i] + pcm[i + 1]) / 2.0 : pcm[i] / 2.0);
  }
  return out;
}

double Correlation(const std::vector<int16_t>& signal, size_t from, const std::vector<double>& reference) {
  double sxy = 0, sxx = 0, syy = 0;
  for (size_t i = 0; i < reference.size() && from + i < signal.size(); ++i) {
    sxy += signal[from + i] * reference[i];
    sxx += static_cast<double>(signal[from + i]) * signal[from + i];
    syy += reference[i] * reference[i];
  }
  return sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : 0.0;
}

// The best match of `reference` in `signal` between two frames.
std::pair<size_t, double> Find(const std::vector<int16_t>& signal, size_t from, size_t to, const std::vector<double>& reference) {
  std::pair<size_t, double> best{from, -2.0};
  for (size_t at = from; at <= to && at < signal.size(); ++at) {
    const double c = Correlation(signal, at, reference);
    if (c > best.second) best = {at, c};
  }
  return best;
}

struct CommentaryRun : shots::GameRun {
  Log log;
  std::vector<int16_t> left;
  void Play(bool commentaryOn) {
    shots::LinkCourseData(*this);
    // Only the commentator is heard: effects (19), ambience (20) and music (21) off.
    OptSetDefaults();
    std::array<u8, kOptFileSize> options = OptEncodeRecord();
    options[5] &= static_cast<u8>(~0xE0u);
    if (!commentaryOn) options[6] &= static_cast<u8>(~1u);  // option 22
    testsupport::WriteFile(start / "SYSOPTS.CFG", std::string(options.begin(), options.end()));
    auto env = shots::TestScreenEnv("commentary");
    env["TEEMARK_AUDIO_CAPTURE"] = start / "mix.wav";
    // Until the play window has heard 528 for the result, and the mix has its last words: the
    // drive down the demo hole's fairway is shown by time and flies and rolls some 12 s.
    Run("until said 60000\nwait 3000\nshot commentary.bmp\nquit\n", env, {"-wireplay"}, std::chrono::seconds(90),
        {{"CMNT528 4 ", 1, "said"}});
    log = Parse(output);
    left = LeftChannel(testsupport::ReadFile(start / "mix.wav"));
  }
};

TEST(CommentaryGame, EveryPhraseSaidIsHeardAtItsTimeInEventOrder) {
  CommentaryRun run;
  run.Play(true);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(run.log.started) << run.output;
  ASSERT_GE(run.log.phrases.size(), 2u) << run.output;
  ASSERT_FALSE(run.left.empty());
  EXPECT_EQ(run.log.phrases.front().event, 0);
  EXPECT_EQ(run.log.phrases.back().event, 4);
  for (size_t i = 1; i < run.log.phrases.size(); ++i) {
    EXPECT_GT(run.log.phrases[i].event, run.log.phrases[i - 1].event) << run.output;
  }
  // The play window hears 528 for the pre-shot phrase and for the result, each after its phrase.
  ASSERT_GE(run.log.done.size(), 2u) << run.output;
  EXPECT_EQ(run.log.done.front().event, 0);
  EXPECT_EQ(run.log.done.back().event, 4);
  EXPECT_GE(run.log.done.front().ms, run.log.phrases.front().ms);
  EXPECT_GE(run.log.done.back().ms, run.log.phrases.back().ms);

  const std::string index = testsupport::ReadFile(std::string(TEEMARK_DATA_DIR) + "/SFX/D2IDXENG.22A");
  const std::string file = testsupport::ReadFile(std::string(TEEMARK_DATA_DIR) + "/SFX/D2SFXENG.22A");
  size_t heardUpTo = 0;
  for (const Phrase& p : run.log.phrases) {
    SCOPED_TRACE("event " + std::to_string(p.event));
    ASSERT_FALSE(p.samples.empty());
    EXPECT_GE(p.frame, heardUpTo) << "a phrase started before the previous one ended";
    // Each part follows the one before; the first within a quarter of a second of its start.
    size_t at = p.frame;
    for (int s : p.samples) {
      const std::vector<double> reference = DecodedSample(index, file, s);
      // Found by its first 50 ms, then checked over its first half second.
      const std::vector<double> head(reference.begin(), reference.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(reference.size(), 2205)));
      const size_t found = Find(run.left, at, at + 11025, head).first;
      const std::vector<double> body(reference.begin(), reference.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(reference.size(), 22050)));
      EXPECT_GT(Correlation(run.left, found, body), 0.9) << "sample " << s;
      at = found + reference.size();
    }
    heardUpTo = at;
  }
  const shots::Screenshot shot = run.Shot("commentary.bmp");
  EXPECT_TRUE(shot.Valid());
}

TEST(CommentaryGame, WithOptionTwentyTwoOffNothingIsHeard) {
  CommentaryRun run;
  run.Play(false);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(run.log.started) << run.output;
  // The phrases are still chosen, but none is played.
  ASSERT_FALSE(run.log.phrases.empty()) << run.output;
  for (const Phrase& p : run.log.phrases) EXPECT_TRUE(p.samples.empty());
  ASSERT_FALSE(run.left.empty());
  const size_t from = run.log.phrases.front().frame;
  for (size_t i = from; i < run.left.size(); ++i) ASSERT_EQ(run.left[i], 0) << "frame " << i;
}

}  // namespace

#endif
