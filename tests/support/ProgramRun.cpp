/*
 * Gives each test a folder of its own and runs the program through the shell, with its output sent
 * to files that are read back once it ends.
 */
#include "support/ProgramRun.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace rftest {

// A file that can't be opened reads as an empty string, just like an empty one.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TestFolder::TestFolder(const std::string& prefix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "-" + info->name() : "test";
  // Parameterized test names contain slashes, which would otherwise make nested folders.
  for (char& c : name)
    if (c == '/') c = '-';
  // The process id keeps test processes running side by side out of each other's folders.
  path_ = fs::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(path_);
  fs::create_directories(path_);
}

TestFolder::~TestFolder() {
  std::error_code ec;
  // The error_code overload reports failure without throwing a filesystem_error out of the
  // destructor.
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

}  // namespace rftest
