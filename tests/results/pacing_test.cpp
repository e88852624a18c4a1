// The pacing rule on intervals stated here by hand (a display's refresh with a little jitter, frames
// whose work grows, a few slow frames among fast ones), the probe's spin test, the traced run's
// frames read back from a frames file, and the one warning line.
#include <gtest/gtest.h>

#include <cmath>

#include "results/core/pacing.h"

namespace {

// `count` intervals of `ms`, jittered by +j, -j, 0 in turn.
std::vector<double> Steady(double ms, int count, double jitter = 0.05) {
    std::vector<double> intervals;
    for (int i = 0; i < count; ++i)
        intervals.push_back(ms + (i % 3 == 0 ? jitter : i % 3 == 1 ? -jitter : 0));
    return intervals;
}

std::vector<double> With(std::vector<double> intervals, int every, double ms) {
    for (std::size_t i = 0; i < intervals.size(); i += static_cast<std::size_t>(every)) intervals[i] = ms;
    return intervals;
}

// Every `every`-th stamp `ms` late: its interval longer by ms, the next one shorter by as much.
std::vector<double> Late(std::vector<double> intervals, int every, double ms) {
    for (std::size_t i = 0; i + 1 < intervals.size(); i += static_cast<std::size_t>(every)) {
        intervals[i] += ms;
        intervals[i + 1] -= ms;
    }
    return intervals;
}

TEST(Pacing, IntervalsHeldToARefreshRateAreCalledPacedAtIt) {
    struct Case {
        const char* what;
        std::vector<double> intervals;
        std::optional<int> hertz;
    };
    std::vector<double> ramp;  // an unpaced body: each frame a little slower, 1 ms to 40 ms
    for (int i = 0; i < 200; ++i) ramp.push_back(1 + 39.0 * i / 199);
    std::vector<double> spread;  // unpaced frames spread evenly over 10..20 ms
    for (int i = 0; i < 100; ++i) spread.push_back(10 + (i * 37 % 100) / 10.0);
    const Case cases[] = {
        {"60 Hz", Steady(1000.0 / 60, 60), 60},
        {"59.94 Hz", Steady(1000.0 / 59.94, 60), 60},
        {"120 Hz", Steady(1000.0 / 120, 120, 0.03), 120},
        {"144 Hz", Steady(1000.0 / 144, 144, 0.03), 144},
        {"360 Hz", Steady(1000.0 / 360, 360, 0.02), 360},
        {"24 Hz", Steady(1000.0 / 24, 40, 0.3), 24},
        // A frame whose work outlasts the refresh waits for the next one: two intervals.
        {"60 Hz with every fifth frame missing a retrace", With(Steady(1000.0 / 60, 100), 5, 2000.0 / 60),
         60},
        // On a busy machine: every fourth stamp 3 ms late, so 19.7 ms and then 13.7 ms.
        {"60 Hz with stamps taken late", Late(Steady(1000.0 / 60, 120), 4, 3.0), 60},
        {"unpaced, 5 and 15 ms in turn", Late(Steady(10.0, 120, 0), 2, 5.0), std::nullopt},
        {"unpaced, fast", Steady(1.2, 500, 0.2), std::nullopt},
        {"unpaced, faster than any display", Steady(2.0, 500, 0.01), std::nullopt},
        {"unpaced, slower than any display", Steady(50.0, 40, 0.01), std::nullopt},
        {"unpaced, each frame slower", ramp, std::nullopt},
        {"unpaced, spread over 10..20 ms", spread, std::nullopt},
        {"a few slow frames among fast ones", With(Steady(1.5, 200, 0.2), 40, 1000.0 / 60), std::nullopt},
        {"too few frames to tell", Steady(1000.0 / 60, PACING_FEWEST_INTERVALS - 1), std::nullopt},
        {"60 Hz, but a third of the frames anywhere", With(Steady(1000.0 / 60, 90), 3, 23.0), std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const PacingVerdict verdict = JudgeIntervals(c.intervals);
        EXPECT_EQ(verdict.hertz, c.hertz) << c.what << ": median " << verdict.medianMs;
        EXPECT_EQ(verdict.intervals, static_cast<int>(c.intervals.size())) << c.what;
    }
    EXPECT_NEAR(JudgeIntervals(Steady(1000.0 / 60, 60)).medianMs, 16.667, 0.001);
}

TEST(Pacing, TheProbeTellsAPacedPresentFromFramesOfSteadyWork) {
    // Frames that take a steady 10 ms of their own look like 100 Hz; 3.3 ms of waiting after each
    // present makes them 13.3 ms, where a paced present would have absorbed it.
    EXPECT_EQ(JudgeIntervals(Steady(10, 100)).hertz, 100);
    EXPECT_EQ(JudgePresentProbe({Steady(10, 100), Steady(13.33, 75), 3.33}).hertz, std::nullopt);
    EXPECT_EQ(JudgePresentProbe({Steady(1000.0 / 60, 30), Steady(1000.0 / 60, 30), 5.56}).hertz, 60);
    EXPECT_EQ(JudgePresentProbe({Steady(1000.0 / 144, 72), Steady(1000.0 / 144, 72, 0.02), 2.3}).hertz, 144);
    // The spun half must have enough frames of its own.
    EXPECT_EQ(JudgePresentProbe({Steady(1000.0 / 60, 30), Steady(1000.0 / 60, 5), 5.56}).hertz, std::nullopt);
    EXPECT_EQ(JudgePresentProbe({Steady(1.0, 500), Steady(1.33, 400), 0.33}).hertz, std::nullopt);
}

// A traced run's frames, each presenting at `returned(frame)` ms, written and read back as a frames file.
template <typename Returned>
std::vector<TracedFrame> TracedRun(int perSequence, Returned returned) {
    std::vector<TracedFrame> frames;
    for (int s = 1; s <= 2; ++s)
        for (int i = 0; i < perSequence; ++i) {
            const int n = (s - 1) * perSequence + i;
            const auto ns = static_cast<std::int64_t>(std::llround((returned(n) + 1) * 1e6));
            frames.push_back({s, i * 48 / perSequence, 10 * i, 60, ns - 1000, ns - 800, ns - 500, ns, {}});
        }
    return ParseFramesFile(FramesFileText(frames), "run-1.frames.csv");
}

TEST(Pacing, ATracedRunIsJudgedPerSequenceOnItsOwnPresents) {
    struct Case {
        const char* what;
        std::vector<TracedFrame> frames;
        std::optional<int> hertz;
    };
    const Case cases[] = {
        {"60 Hz", TracedRun(120, [](int n) { return n * 1000.0 / 60 + (n % 2) * 0.05; }), 60},
        {"120 Hz", TracedRun(240, [](int n) { return n * 1000.0 / 120 + (n % 3) * 0.02; }), 120},
        {"144 Hz", TracedRun(288, [](int n) { return n * 1000.0 / 144; }), 144},
        // Each frame 0.1 ms slower than the one before: a ramp of sprites on an unpaced renderer.
        {"unpaced", TracedRun(200, [](int n) { return 1.0 * n + 0.05 * n * n; }), std::nullopt},
        // 2 ms frames, every twentieth a slow one of 17 ms.
        {"a few slow frames", TracedRun(200, [](int n) { return 2.0 * n + 15.0 * (n / 20); }), std::nullopt},
    };
    for (const Case& c : cases)
        for (int s = 1; s <= 2; ++s) {
            const std::vector<double> intervals = PresentIntervalsMs(c.frames, s);
            EXPECT_EQ(intervals.size(), c.frames.size() / 2 - 1) << c.what;
            EXPECT_EQ(JudgeIntervals(intervals).hertz, c.hertz) << c.what << ", sequence " << s;
        }
}

TEST(Pacing, OneWarningLineSaysWhereAndAtWhatRate) {
    const PacingVerdict paced60{60, 16.67, 60}, paced144{144, 6.94, 144}, unpaced{500, 1.2, std::nullopt};
    const char* const tail =
        ": vertical sync appears to be on: the counts measure the display's refresh, not the renderer.";
    struct Case {
        RunPacing pacing;
        std::string line;
    };
    const Case cases[] = {
        {{}, ""},
        {{unpaced, "", {unpaced, unpaced}}, ""},
        {{paced60, "", {}}, std::string("warning: frames were paced at 60 Hz (before the run)") + tail},
        {{paced60, "", {paced60, paced60}},
         std::string(
             "warning: frames were paced at 60 Hz (before the run, in sequence 1 and in sequence 2)") +
             tail},
        {{unpaced, "", {std::nullopt, paced60}},
         std::string("warning: frames were paced at 60 Hz (in sequence 2)") + tail},
        {{paced60, "", {paced144, unpaced}},
         std::string("warning: frames were paced (at 60 Hz before the run and at 144 Hz in sequence 1)") +
             tail},
    };
    for (const Case& c : cases) EXPECT_EQ(PacingWarning(c.pacing), c.line);
}

// A frames file written by hand: frames of two cells of sequence 1 and one of sequence 2 whose presents
// showed nothing (stages 0 and 1 are cell 0's ramp and its pause, stage 2 cell 1's).
TEST(Pacing, CellsWithPresentsThatShowedNothingAreNamedInOneLine) {
    const std::string header = std::string(FRAMES_FILE_HEADER) + "\n";
    const std::string text = header +
                             "1,0,0,1000,0,1,2,3,,1\n"
                             "1,0,100,1000,10,11,12,13,,0\n"
                             "1,1,100,1000,20,21,22,23,,0\n"
                             "1,2,0,1000,30,31,32,33,,0\n"
                             "1,2,100,1000,40,41,42,43,,1\n"
                             "2,46,0,1000,50,51,52,53,,0\n";
    EXPECT_EQ(NotShownWarning(ParseFramesFile(text, "f.csv")),
              "warning: presents showed nothing (an occluded or minimised window, a lost device) in sequence "
              "1's 16->32 Masked (2 frames), 16->32 Masked* (1 frame); in sequence 2's collision 16->256 (1 "
              "frame): those cells timed frames that were never on screen.");
    EXPECT_EQ(NotShownWarning(ParseFramesFile(header + "1,0,0,1000,0,1,2,3,,1\n", "f.csv")), "");
    // A file written before the column: every frame shown.
    EXPECT_EQ(NotShownWarning(ParseFramesFile(
                  std::string(FRAMES_FILE_HEADER_WITHOUT_SHOWN) + "\n1,0,0,1000,0,1,2,3,\n", "f.csv")),
              "");
}

}  // namespace
