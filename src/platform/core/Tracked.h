// Transform fields that know when they change. Each reads as its plain value (a float,
// a Vec2, a Vec3); a write that changes it moves the one transform stamp on, so what
// caches places in scene space (an object's world transform, the physics layer's
// lookup of colliders) knows to work them out again without walking the tree, and
// knows at once when nothing moved. Main thread only, as the scene is. Depends on
// Math.h only.
#pragma once

#include <cstdint>

#include "platform/core/Math.h"

namespace engine {

class TransformStamp {
 public:
  static uint64_t Now() { return value_; }
  static void Move() { ++value_; }

 private:
  static inline uint64_t value_ = 1;
};

class TrackedFloat {
 public:
  TrackedFloat(float v = 0) : v_(v) {}  // NOLINT: reads and writes as a float
  TrackedFloat(const TrackedFloat&) = default;
  TrackedFloat& operator=(const TrackedFloat& o) { return *this = o.v_; }
  TrackedFloat& operator=(float v) {
    if (!(v == v_)) TransformStamp::Move();
    v_ = v;
    return *this;
  }
  operator float() const { return v_; }  // NOLINT
  TrackedFloat& operator+=(float d) { return *this = v_ + d; }
  TrackedFloat& operator-=(float d) { return *this = v_ - d; }
  TrackedFloat& operator*=(float d) { return *this = v_ * d; }
  TrackedFloat& operator/=(float d) { return *this = v_ / d; }

 private:
  float v_;
};

struct TrackedVec2 {
  TrackedFloat x, y;
  TrackedVec2() = default;
  TrackedVec2(Vec2 v) : x(v.x), y(v.y) {}  // NOLINT
  TrackedVec2& operator=(Vec2 v) {
    x = v.x;
    y = v.y;
    return *this;
  }
  operator Vec2() const { return {x, y}; }  // NOLINT
};

struct TrackedVec3 {
  TrackedFloat x, y, z;
  TrackedVec3() = default;
  TrackedVec3(Vec3 v) : x(v.x), y(v.y), z(v.z) {}  // NOLINT
  TrackedVec3& operator=(Vec3 v) {
    x = v.x;
    y = v.y;
    z = v.z;
    return *this;
  }
  operator Vec3() const { return {x, y, z}; }  // NOLINT
};

}  // namespace engine
