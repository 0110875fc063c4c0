/*
 * Gives a test its own folder on disc, runs the game binary through the shell and prepares altered
 * copies of the game's assets. The folder comes first: the program's output and the copied assets
 * are both written below it. Assets are changed by editing the scene's JSON as text, so the edits
 * depend on how its fields are written.
 */
#include "support/ProgramRun.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace rftest {

// A file that cannot be opened reads as an empty string, with no error.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TestFolder::TestFolder(const std::string& prefix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "-" + info->name() : "test";
  // Names of parameterised tests contain '/', which would otherwise make nested folders:
  // "Cases/SwipeInput" becomes "Cases-SwipeInput".
  for (char& c : name)
    if (c == '/') c = '-';
  // The process id keeps test processes running at the same time apart; leftovers under the same
  // name are removed first.
  path_ = fs::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(path_);
  fs::create_directories(path_);
}

TestFolder::~TestFolder() {
  // The error_code overload reports a failed removal without throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string TestFolder::write(const std::string& name, const std::string& text) const {
  fs::path p = path_ / name;
  std::ofstream(p, std::ios::binary) << text;
  return p.string();
}

Outcome runProgram(const fs::path& scratch, const std::string& args, const std::string& env) {
  std::string cmd = env + (env.empty() ? "" : " ") + std::string(RUNFIRE_BINARY) + " " + args + " >'" +
                    (scratch / "out").string() + "' 2>'" + (scratch / "err").string() + "'";
  int status = std::system(cmd.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(scratch / "out"), readFile(scratch / "err")};
}

namespace {

// Sets one queue of the streamer in `scene`: its count and an empty opening.
void setQueue(std::string& scene, const std::string& count, const std::string& opening, size_t n) {
  // The quotes around the name keep "Cenario" from also matching "CenarioNave".
  const std::regex countField("\"" + count + "\"\\s*:\\s*\\d+");
  // The match ends at the first ']', so the opening must be a flat list.
  const std::regex openingField("\"" + opening + "\"\\s*:\\s*\\[[^\\]]*\\]");
  const auto matches = [&](const std::regex& r) {
    return std::distance(std::sregex_iterator(scene.begin(), scene.end(), r), std::sregex_iterator());
  };
  EXPECT_EQ(matches(countField), 1) << "SpawnCenario." << count << " in scenes/Jogo.json";
  // The opening may be absent; its replacement then changes nothing.
  EXPECT_LE(matches(openingField), 1) << "SpawnCenario." << opening << " in scenes/Jogo.json";
  scene = std::regex_replace(scene, countField, "\"" + count + "\": " + std::to_string(n));
  scene = std::regex_replace(scene, openingField, "\"" + opening + "\": []");
}

}  // namespace

fs::path gameAssetsWithSegments(const TestFolder& folder, const std::vector<std::string>& ground,
                                const std::vector<std::string>& flying) {
  const fs::path game = RUNFIRE_SOURCE_ASSETS;
  const fs::path assets = folder.path() / "assets";
  fs::copy(game, assets, fs::copy_options::recursive);
  std::string scene = readFile(game / "scenes" / "Jogo.json");
  const struct {
    const std::vector<std::string>& segments;
    const char *prefix, *count, *opening;
  } queues[] = {{ground, "Cenario ", "Cenario", "abertura"},
                {flying, "CenarioNave ", "CenarioNave", "aberturaNave"}};
  for (const auto& q : queues) {
    if (q.segments.empty()) continue;
    setQueue(scene, q.count, q.opening, q.segments.size());
    // Templates are numbered from 1: segment 0 overwrites "Cenario 1.json".
    for (size_t i = 0; i < q.segments.size(); ++i)
      std::ofstream(assets / "resources" / (q.prefix + std::to_string(i + 1) + ".json"), std::ios::binary)
          << q.segments[i];
  }
  // Written once, after both queues have made their edits to the same text.
  std::ofstream(assets / "scenes" / "Jogo.json", std::ios::binary) << scene;
  return assets;
}

}  // namespace rftest
