#pragma once
// The names of one kind of asset file (pictures in art/*.txt, clips in
// sound/*.json), interned to small ids that never change for the life of the
// process. A name is known when a file of that name is in the current world's
// asset folder, or when code added it (tests, built-in assets). Logic thread only.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rf {

class AssetNames {
 public:
  AssetNames(std::string folder, std::string extension);

  // 0 for the empty name or a name never seen.
  uint32_t find(std::string_view name) const;
  // The id of a name, made on first sight; 0 for the empty name.
  uint32_t intern(std::string_view name);
  // Known: in the asset folder of the current world (scanned again when the
  // world's asset folder changes) or added in code.
  bool has(std::string_view name);
  uint32_t add(std::string_view name);
  // Reads the folder's file names again.
  void rescan(const std::string& assetRoot);
  std::string_view name(uint32_t id) const;

 private:
  std::string folder_, extension_;
  std::deque<std::string> names_;  // by id - 1; a deque keeps the strings in place
  std::unordered_map<std::string_view, uint32_t> ids_;
  std::vector<char> addedInCode_{0};  // by id
  std::vector<char> inFolder_{0};     // by id
  std::string scannedRoot_;
  bool scanned_ = false;
};

}  // namespace rf
