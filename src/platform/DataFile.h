#pragma once
// Scene and template files.
//
// Both are JSON with comments. A scene file:
//   { "objects": [ OBJECT, ... ], "SECTION": ... }
// where other top-level sections are handled by registered section readers
// (the physics layer table is one: "layerCollisions"). A template file is
// one OBJECT, the template's root (its name defaults to the file's name).
// OBJECT:
//   { "name": "Player", "tag": "Player", "layer": 8, "active": true,
//     "position": [x, y] or [x, y, z], "rotation": degrees, "scale": [sx, sy(, sz)],
//     "components": [ { "type": "Body", "mass": 1, ... }, ... ],
//     "children": [ OBJECT, ... ] }
// or an instance of a template, whose fields may be overridden:
//   { "instance": "Coin", "name": "Coin 3", "position": [4, 1],
//     "set": { "Coin": { "value": 2 }, "Glow:Sprite": { "visible": false } },
//     "children": [ OBJECT, ... ] }
// In "set", a key is a component type on the instance's root, or
// "Child/Path:Type" for a component deeper in the instance.
// Object references are paths of names from the file's top level ("Canvas/Life");
// in a template file the paths start below the root ("" is the root itself).
// {"template": "Name"} refers to a template of the resource store.
//
// Every error names the file, the object path and the field; a load that
// fails builds nothing that stays.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/JsonReader.h"
#include "platform/TypeInfo.h"

namespace rf {

class World;
class GameObject;

// Builds the objects of a scene file outside the scene (templates until the
// caller puts them in the scene). Creation does not run.
bool buildSceneFile(World& world, const std::string& path, std::vector<GameObject*>& roots,
                    std::string& error);
bool buildSceneText(World& world, std::string_view text, const std::string& fileName,
                    std::vector<GameObject*>& roots, std::string& error);
// Builds a template file; the root keeps the name given unless the file names it.
GameObject* buildTemplateFile(World& world, const std::string& path, const std::string& name,
                              std::string& error);
GameObject* buildTemplateText(World& world, std::string_view text, const std::string& fileName,
                              const std::string& name, std::string& error);

// A reader for a top-level section of scene files; it reports problems
// through ctx.error. Sections run after the objects are built.
using SceneSectionReader = std::function<void(World&, const nlohmann::json&, LoadContext& ctx)>;
bool registerSceneSection(std::string name, SceneSectionReader reader);

// Tells the loader which asset names exist. Without a checker for a kind,
// every name of that kind is accepted.
void setNameChecker(NameKind kind, std::function<bool(std::string_view)> checker);

}  // namespace rf
