#pragma once
// Running the runfire program from a test: a temporary folder per test, its
// files, and one run of the binary with its exit code and output.

#include <filesystem>
#include <string>
#include <vector>

namespace rftest {

struct Outcome {
  int exitCode;  // -1 when the program did not exit normally (a crash)
  std::string out, err;
};

std::string readFile(const std::filesystem::path& p);

// A fresh folder under the system's temporary folder, named after the test
// that makes it; removed with everything in it at the end of the test.
class TestFolder {
 public:
  explicit TestFolder(const std::string& prefix);
  ~TestFolder();
  const std::filesystem::path& path() const { return path_; }
  // Writes a file in the folder and returns its path.
  std::string write(const std::string& name, const std::string& text) const;

 private:
  std::filesystem::path path_;
};

// Runs the program with `args` (already quoted for the shell), after the
// environment assignments in `env`; stdout and stderr go through files in
// `scratch`.
Outcome runProgram(const std::filesystem::path& scratch, const std::string& args,
                   const std::string& env = "");

// A copy of the game's assets in folder/"assets" whose scene "Jogo" streams
// the given segments (their JSON texts) only: the ground templates "Cenario
// 1" .. "Cenario n" become `ground`, in that order, and the flying ones
// "CenarioNave 1" .. `flying`, and each queue so set has no opening, so its
// random order starts at the first placement. An empty list leaves that
// queue as the game has it. Returns the copy's folder; a scene whose
// streamer's counts it cannot find is a test failure.
std::filesystem::path gameAssetsWithSegments(const TestFolder& folder, const std::vector<std::string>& ground,
                                             const std::vector<std::string>& flying);

}  // namespace rftest
