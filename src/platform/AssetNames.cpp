/*
 * Gives each asset name a small id and tells whether the name may be used now. Ids count up from 1
 * and index two flag tables, one set by add() and one by the folder scan, which has() repeats when
 * the current world's root changes.
 */
#include "platform/AssetNames.h"

#include <algorithm>
#include <filesystem>

#include "platform/World.h"

namespace rf {

AssetNames::AssetNames(std::string folder, std::string extension)
    : folder_(std::move(folder)), extension_(std::move(extension)) {}

uint32_t AssetNames::find(std::string_view name) const {
  auto it = ids_.find(name);
  return it == ids_.end() ? 0 : it->second;
}

uint32_t AssetNames::intern(std::string_view name) {
  if (name.empty()) return 0;
  if (uint32_t id = find(name)) return id;
  names_.emplace_back(name);
  uint32_t id = static_cast<uint32_t>(names_.size());
  // The map's key is a view, so it must point at the string held in names_; the caller's text may
  // not outlive this call.
  ids_.emplace(names_.back(), id);
  // Both flag tables start with a slot for id 0, so the first name, id 1, lands in slot 1.
  addedInCode_.push_back(0);
  inFolder_.push_back(0);
  return id;
}

bool AssetNames::has(std::string_view name) {
  if (World::hasCurrent()) {
    const std::string& root = World::current().assetRoot();
    if (!scanned_ || root != scannedRoot_) rescan(root);
  }
  uint32_t id = find(name);
  return id && (addedInCode_[id] || inFolder_[id]);
}

uint32_t AssetNames::add(std::string_view name) {
  uint32_t id = intern(name);
  if (id) addedInCode_[id] = 1;
  return id;
}

void AssetNames::rescan(const std::string& root) {
  std::fill(inFolder_.begin(), inFolder_.end(), 0);
  // Noted before listing, so has() does not retry an unreadable folder on every call.
  scannedRoot_ = root;
  scanned_ = true;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(root + "/" + folder_, ec)) {
    if (!e.is_regular_file(ec) || e.path().extension() != extension_) continue;
    inFolder_[intern(e.path().stem().string())] = 1;
  }
}

std::string_view AssetNames::name(uint32_t id) const {
  if (id == 0 || id > names_.size()) return {};
  return names_[id - 1];
}

}  // namespace rf
