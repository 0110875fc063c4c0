#pragma once
// The loaded assets of one kind, by name: what the picture and clip stores
// share (PictureStore in Art.h holds pixels, ClipStore in Synth.h holds PCM).
// The names the logic may use are another matter, kept by the catalogues
// (PictureCatalogue, ClipCatalogue).
//
// An asset comes from a file <asset root>/<folder>/NAME<extension>, or from
// code (add). Loading runs once, before the first frame; a loaded store is
// read-only and may then be read from any thread.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/JsonReader.h"

namespace rf {

template <class T>
class AssetStore {
 public:
  bool isLoaded() const { return loaded_; }
  // The asset root of the last load().
  const std::string& root() const { return root_; }

  // Null for an unknown name. The pointer stays valid until the next load
  // for another root, or add() of the same name.
  const T* get(std::string_view name) const {
    auto it = assets_.find(name);
    return it == assets_.end() ? nullptr : &it->second.asset;
  }
  bool has(std::string_view name) const { return get(name) != nullptr; }
  // All names, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    out.reserve(assets_.size());
    for (const auto& entry : assets_) out.push_back(entry.first);
    return out;
  }
  size_t size() const { return assets_.size(); }

  // An asset made in code (a generated panel, a test fixture); replaces one
  // of the same name, and stays when another root is loaded.
  void add(std::string name, T asset) { assets_[std::move(name)] = Entry{std::move(asset), false}; }

 protected:
  // What became of one file.
  struct Built {
    T asset;
    std::string error;  // one line naming the file, when !ok
    bool ok = false;
  };
  // Builds the files given (sorted by name) into one Built each, in order;
  // problems of the folder as a whole go to errors.
  using BuildFiles = std::function<std::vector<Built>(const std::filesystem::path& dir,
                                                      const std::vector<std::filesystem::path>& files,
                                                      std::vector<std::string>& errors)>;

  // Loads every <assetRoot>/<folder>/*<extension>, the asset's name being the
  // file's stem. A second call for the root already loaded does nothing and
  // returns the first answer; a call for another root replaces the assets
  // loaded from files. Returns false when a file is broken or the folder
  // cannot be read; error then has one line per problem, and the files that
  // did build are still loaded.
  bool loadFolder(const std::string& assetRoot, const char* folder, const char* extension, std::string& error,
                  const BuildFiles& build) {
    if (loaded_ && assetRoot == root_) {
      error = firstError_;
      return firstResult_;
    }
    for (auto it = assets_.begin(); it != assets_.end();)
      it = it->second.fromFile ? assets_.erase(it) : std::next(it);

    std::filesystem::path dir = std::filesystem::path(assetRoot) / folder;
    std::vector<std::string> errors;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec), end;
    if (ec) errors.push_back(dir.string() + ": cannot list the folder: " + ec.message());
    for (; !ec && it != end; it.increment(ec))
      if (it->is_regular_file(ec) && it->path().extension() == extension) files.push_back(it->path());
    std::sort(files.begin(), files.end());

    std::vector<Built> built = build(dir, files, errors);
    for (size_t i = 0; i < files.size() && i < built.size(); ++i) {
      if (built[i].ok)
        assets_[files[i].stem().string()] = Entry{std::move(built[i].asset), true};
      else
        errors.push_back(std::move(built[i].error));
    }
    root_ = assetRoot;
    loaded_ = true;
    firstResult_ = errors.empty();
    firstError_ = joinLines(errors);
    error = firstError_;
    return firstResult_;
  }

 private:
  struct Entry {
    T asset;
    bool fromFile = false;
  };
  std::map<std::string, Entry, std::less<>> assets_;
  std::string root_;
  std::string firstError_;
  bool loaded_ = false;
  bool firstResult_ = false;
};

}  // namespace rf
