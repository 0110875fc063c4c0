#include "platform/Object.h"

#include <algorithm>

namespace rf {

namespace {
// Bumped by every placement change anywhere; a transform's stamp is the
// largest stamp along its parent chain, so a move of a parent shows up in
// the stamps of its children without visiting them.
uint64_t gStamp = 0;
}  // namespace

void Transform::touch() {
  // The counter is shared by all transforms, so a new stamp exceeds every earlier one, including
  // those along a new parent's chain.
  stamp_ = ++gStamp;
  forgetWorld();
}

void Transform::forgetWorld() {
  if (!worldKnown_) return;  // nothing below is known either
  worldKnown_ = false;
  for (GameObject* c : owner_->children_) c->transform_.forgetWorld();
}

// Rotation and scale are summed and multiplied up the chain in the same order
// as ever (float sums do not regroup); the position builds on the parent's.
void Transform::computeWorld() const {
  GameObject* p = owner_->parent();
  float r = localRotation_;
  Vec3 s = localScale_;
  for (GameObject* q = p; q; q = q->parent()) {
    r += q->transform().localRotation_;
    s = scaled(s, q->transform().localScale_);
  }
  worldRotation_ = r;
  worldScale_ = s;
  if (!p) {
    worldPosition_ = localPosition_;
    knownStamp_ = stamp_;
  } else {
    const Transform& pt = p->transform();
    Vec3 ps = pt.lossyScale();
    Vec2 off = rotated({localPosition_.x * ps.x, localPosition_.y * ps.y}, pt.rotation());
    Vec3 pp = pt.position();
    worldPosition_ = {pp.x + off.x, pp.y + off.y, pp.z + localPosition_.z * ps.z};
    knownStamp_ = std::max(stamp_, pt.knownStamp_);  // pt is known now
  }
  worldKnown_ = true;
}

uint64_t Transform::chainStamp() const {
  uint64_t s = stamp_;
  for (GameObject* p = owner_->parent(); p; p = p->parent()) s = std::max(s, p->transform().stamp_);
  return s;
}

GameObject* Transform::parent() const { return owner_->parent(); }

void Transform::setLocalPosition(Vec3 p) {
  localPosition_ = p;
  touch();
}
void Transform::setLocalRotation(float d) {
  localRotation_ = d;
  touch();
}
void Transform::setLocalScale(Vec3 s) {
  localScale_ = s;
  touch();
}

void Transform::setPosition(Vec3 w) {
  GameObject* p = owner_->parent();
  if (!p) return setLocalPosition(w);
  const Transform& pt = p->transform();
  Vec3 pp = pt.position();
  Vec3 ps = pt.lossyScale();
  // Undoes the parent's offset, rotation and scale in that order. With a parent at (10, 0), turned
  // 90 degrees and scaled by 2, world (10, 4) gives (0, 4), then (4, 0), then local (2, 0). An
  // axis with zero scale cannot be inverted and gets 0.
  Vec2 off = rotated({w.x - pp.x, w.y - pp.y}, -pt.rotation());
  setLocalPosition(
      {ps.x != 0 ? off.x / ps.x : 0, ps.y != 0 ? off.y / ps.y : 0, ps.z != 0 ? (w.z - pp.z) / ps.z : 0});
}

void Transform::setRotation(float d) {
  GameObject* p = owner_->parent();
  setLocalRotation(p ? d - p->transform().rotation() : d);
}

Vec2 Transform::transformPoint(Vec2 local) const {
  Vec3 s = lossyScale();
  Vec2 off = rotated({local.x * s.x, local.y * s.y}, rotation());
  Vec3 p = position();
  return {p.x + off.x, p.y + off.y};
}

Vec2 Transform::inverseTransformPoint(Vec2 w) const {
  Vec3 s = lossyScale();
  Vec3 p = position();
  Vec2 off = rotated({w.x - p.x, w.y - p.y}, -rotation());
  return {s.x != 0 ? off.x / s.x : 0, s.y != 0 ? off.y / s.y : 0};
}

void GameObject::setLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

GameObject* GameObject::findChild(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty parts and "." are skipped, so "Arm//Hand" finds the same as "Arm/Hand", and an empty
    // path returns this object.
    if (part.empty() || part == ".") continue;
    const GameObject* next = nullptr;
    for (auto* c : cur->children_)
      if (c->name_ == part) {
        // The first child of that name is final: a later one with the same name is not tried if
        // the rest of the path fails.
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<GameObject*>(cur);
}

std::string GameObject::path() const {
  std::string p = name_;
  for (GameObject* q = parent_; q; q = q->parent_) p = q->name_ + "/" + p;
  return p;
}

}  // namespace rf
