// The "bench" command: six positions searched to fixed depths from empty
// tables, so that two runs of one build count the same nodes.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "run_program.h"

namespace {

struct BenchFigures {
  long long nodes = -1;
  long long nodes_per_second = -1;
  double seconds = -1;
};

BenchFigures RunBench(const std::string& command) {
  ProgramOptions options;
  options.timeout_seconds = 1800;
  const ProgramRun run = RunZabrel(command + "\nquit\n", options);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0);
  static const std::regex totals(
      R"(\.\.\.\.\.\.\nTotal nodes: (\d+)\nRaw nodes per second: (\d+)\nTotal elapsed time: ([0-9.]+)\n)");
  std::smatch match;
  BenchFigures figures;
  if (!std::regex_search(run.output, match, totals)) {
    ADD_FAILURE() << run.output;
    return figures;
  }
  figures.nodes = std::stoll(match[1]);
  figures.nodes_per_second = std::stoll(match[2]);
  figures.seconds = std::stod(match[3]);
  return figures;
}

// The node count the repository records for the one-thread bench: the
// search's signature. A change to the search changes it in the same commit.
long long RecordedBenchNodes() {
  std::ifstream in(ZABREL_BENCH_NODES);
  long long nodes = -1;
  in >> nodes;
  return nodes;
}

// The bench of the default suite: one thread, default tables, the three
// summary lines, and exactly the recorded node count.
TEST(Bench, CountsTheRecordedNodes) {
  const long long recorded = RecordedBenchNodes();
  ASSERT_GT(recorded, 0) << "no node count in " << ZABREL_BENCH_NODES;
  const BenchFigures figures = RunBench("mt 1\nbench");
  EXPECT_EQ(figures.nodes, recorded);
  EXPECT_GT(figures.nodes_per_second, 0);
  EXPECT_GE(figures.seconds, 0);
}

// Two full benchmark runs count the same nodes; the speed is the node count
// over the time.
TEST(LongBench, SameNodeCountOnEveryRun) {
  const BenchFigures first = RunBench("bench");
  const BenchFigures second = RunBench("bench");
  EXPECT_GT(first.nodes, 1000000);
  EXPECT_EQ(first.nodes, second.nodes);
  if (first.seconds > 0) {
    EXPECT_NEAR(first.nodes_per_second, first.nodes / first.seconds, first.nodes_per_second * 0.01);
  }
}

// The shallowest variant (depths 16, 16, 19, 16, 17, 16) repeats as well.
TEST(LongBench, ShallowestVariantRepeats) {
  const BenchFigures shallow = RunBench("bench-3");
  const BenchFigures again = RunBench("bench-3");
  EXPECT_EQ(shallow.nodes, again.nodes);
  EXPECT_GT(shallow.nodes, 0);
}

}  // namespace
