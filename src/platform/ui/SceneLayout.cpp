/*
 * Flattens a scene's tree into draw items in paint order, with a list of the indexes of those that
 * catch a pointer, and answers hit tests from these lists. Build walks the roots through Visit,
 * which carries origin, scale, alpha and clip down the tree and lets AddOwn record an object's own
 * widgets before its children. TargetAt reads the targets from the back, so what is painted last
 * is hit first. The lists hold raw pointers into the scene, so Build has to run again once objects
 * have gone.
 */
#include "platform/ui/SceneLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/Camera.h"

namespace engine {

// Rects that do not meet give a size of 0, never a negative one: spans 0..10 and 20..30 give x 20,
// width 0.
Rect Intersect(Rect a, Rect b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

namespace {
bool Visible(const Rect& r, const Rect& clip) {
  return r.w > 0 && r.h > 0 && clip.w > 0 && clip.h > 0 && r.Overlaps(clip);
}

// Bars too short to hold their handle still show a grip of this length (design units).
constexpr float kMinHandle = 36;

// An object's widgets by what they show: the first of each kind, as GetComponent finds it.
struct OwnWidgets {
  // Sized from the last kind: one added to the enum after Animation would index past both arrays
  // unless this changes too.
  static constexpr size_t kKinds = static_cast<size_t>(engine::WidgetLook::Kind::Animation) + 1;
  engine::Widget* widget[kKinds] = {};
  engine::WidgetLook look[kKinds];

  explicit OwnWidgets(engine::GameObject& object) {
    for (auto& c : object.components()) {
      auto* w = dynamic_cast<engine::Widget*>(c.get());
      if (!w) continue;
      engine::WidgetLook l = w->Describe();
      size_t k = static_cast<size_t>(l.kind);
      // The first widget of a kind keeps the slot even when it is disabled, so a second, enabled
      // one is not used in its place.
      if (widget[k]) continue;
      widget[k] = w;
      look[k] = l;
    }
  }
  // The enabled widget of that kind, else null.
  const engine::WidgetLook* Get(engine::WidgetLook::Kind kind) const {
    size_t k = static_cast<size_t>(kind);
    return widget[k] && widget[k]->enabled ? &look[k] : nullptr;
  }
  // Counts a disabled widget too, unlike Get.
  bool Has(engine::WidgetLook::Kind kind) const { return widget[static_cast<size_t>(kind)] != nullptr; }
  template <class T>
  T* As(engine::WidgetLook::Kind kind) const {
    // The cast is unchecked: T must be the class whose Describe reports this kind.
    return Get(kind) ? static_cast<T*>(widget[static_cast<size_t>(kind)]) : nullptr;
  }
};

// Searches the descendants at any depth, but not the object's own label. An inactive child is
// skipped with everything below it.
bool HasCaption(const engine::GameObject& object) {
  using Kind = engine::WidgetLook::Kind;
  for (auto& child : object.children()) {
    if (!child->activeSelf()) continue;
    const OwnWidgets own(*child);
    for (Kind kind : {Kind::Label, Kind::WorldLabel})
      if (const auto* label = own.Get(kind); label && !label->text.empty()) return true;
    if (HasCaption(*child)) return true;
  }
  return false;
}
}  // namespace

// Value 0 puts a vertical handle at the track's largest y, and a higher value moves it towards
// smaller y. With a track 20 wide and 200 high, handleSize 0.1 and value 0.5, the inset is 2.4,
// the size grows from 20 to the minimum 36, and the handle starts 200 - 82 - 36 = 82 below
// track.y.
Rect SceneLayout::HandleRect(const engine::Scrollbar& bar, Rect track) {
  const bool vertical = bar.direction == engine::ScrollbarDirection::BottomToTop;
  float length = vertical ? track.h : track.w;
  float across = vertical ? track.w : track.h;
  float inset = std::min(6.0f, across * 0.12f);
  float size = std::clamp(bar.handleSize, 0.0f, 1.0f) * length;
  size = std::min(length, std::max(size, std::min(kMinHandle, length)));
  float start = bar.value() * (length - size);
  if (vertical) return {track.x + inset, track.y + track.h - start - size, track.w - 2 * inset, size};
  return {track.x + start, track.y + inset, size, track.h - 2 * inset};
}

// The inverse of HandleRect, using its size so that the enlarged minimum handle is accounted for.
// On a track 200 high with a handle of 36, a start 41 below track.y gives (164 - 41) / 164 = 0.75.
float SceneLayout::ValueForHandleStart(const engine::Scrollbar& bar, Rect track, float handleStart) {
  const bool vertical = bar.direction == engine::ScrollbarDirection::BottomToTop;
  Rect handle = HandleRect(bar, track);
  float length = vertical ? track.h : track.w;
  float size = vertical ? handle.h : handle.w;
  float room = length - size;
  // The handle fills the track, so there is no travel to divide by.
  if (room <= 0) return 0;
  float offset = vertical ? (track.y + track.h - size) - handleStart : handleStart - track.x;
  return engine::Clamp01(offset / room);
}

Rect SceneLayout::Screen() {
  const Vec2 view = engine::Camera::ViewSize();
  return {0, 0, view.x, view.y};
}

void SceneLayout::Build(engine::Scene* scene) {
  items_.clear();
  targets_.clear();
  bars_.clear();
  views_.clear();
  viewports_.clear();
  if (!scene) return;
  // Finding the scroll views takes a walk over the whole scene, so the list is kept until another
  // scene or a changed tree makes its pointers stale. Their viewports are read anew in each build.
  if (scene->serial() != viewsSerial_ || scene->treeVersion() != viewsVersion_) {
    scrollViews_.clear();
    scene->ForEach([&](engine::GameObject& o) {
      if (auto* view = o.GetComponent<engine::ScrollRect>()) scrollViews_.push_back(view);
    });
    viewsSerial_ = scene->serial();
    viewsVersion_ = scene->treeVersion();
  }
  for (engine::ScrollRect* view : scrollViews_)
    if (view->viewport) viewports_.push_back(view->viewport);
  Frame root;
  root.clip = Screen();
  // Top layer roots go last, whatever their place among the roots, so they are painted over the
  // others and hit before them. The component counts on a root only.
  for (auto& object : scene->roots())
    if (!object->GetComponent<TopLayer>()) Visit(*object, root);
  for (auto& object : scene->roots())
    if (object->GetComponent<TopLayer>()) Visit(*object, root);
}


void SceneLayout::AddOwn(engine::GameObject& object, const Frame& self, Rect rect) {
  using Kind = engine::WidgetLook::Kind;
  const OwnWidgets own(object);
  engine::Button* button = own.As<engine::Button>(Kind::Button);
  bool face = false;
  auto push = [&](DrawItem item, bool target) {
    item.object = &object;
    item.clip = self.clip;
    // What is dropped here is neither painted nor a target, so a faded-out or fully clipped
    // control cannot be pressed.
    if (!Visible(item.rect, item.clip) || item.alpha <= 0.004f) return;
    items_.push_back(std::move(item));
    if (target) targets_.push_back(items_.size() - 1);
  };
  auto picture = [&](const engine::WidgetLook& look) {
    DrawItem item;
    item.kind = ItemKind::Picture;
    item.rect = rect;
    item.alpha = self.alpha * look.color.a;
    item.color = look.color;
    item.picture = look.picture;
    item.texture = look.texture;
    return item;
  };
  auto text = [&](const engine::WidgetLook& look) {
    DrawItem item;
    item.kind = ItemKind::Text;
    item.rect = rect;
    item.alpha = self.alpha * look.color.a;
    item.color = look.color;
    item.text = look.text;
    // Text follows the vertical scale alone; the absolute value keeps the size positive on a
    // mirrored object.
    item.fontSize = look.fontSize * std::fabs(self.scale.y);
    item.align = look.align;
    return item;
  };

  if (const auto* image = own.Get(Kind::Picture)) {
    DrawItem item = picture(*image);
    item.button = button;
    if (image->picture.empty() && button) {
      item.kind = ItemKind::Plate;
      item.picture = object.name;
      item.hasCaption = HasCaption(object);
    }
    // Set even if push drops the item, so a button whose image is transparent does not come back
    // as a plate below.
    face = true;
    push(std::move(item), true);
  }
  // World pictures and world labels are painted but are no targets, so a pointer passes through
  // them to what lies beneath.
  if (const auto* sprite = own.Get(Kind::WorldPicture); sprite && !sprite->picture.empty()) push(picture(*sprite), false);
  if (button && !face) {
    // A button with no image still shows (and catches the pointer) as a plate.
    DrawItem item;
    item.kind = ItemKind::Plate;
    item.rect = rect;
    item.alpha = self.alpha;
    item.picture = object.name;
    item.button = button;
    item.hasCaption = HasCaption(object);
    push(std::move(item), true);
  }
  if (auto* bar = own.As<engine::Scrollbar>(Kind::Scrollbar)) {
    DrawItem item;
    item.kind = ItemKind::Handle;
    item.rect = HandleRect(*bar, rect);
    item.alpha = self.alpha;
    item.picture = own.Get(Kind::Scrollbar)->picture;
    item.vertical = bar->direction == engine::ScrollbarDirection::BottomToTop;
    // Recorded before push may drop the handle, so ScrollbarRects also knows a bar that is clipped
    // away.
    bars_.push_back({bar, rect, item.rect});
    push(std::move(item), true);
    // The track catches the pointer even when the scene gave it no picture.
    if (!own.Has(Kind::Picture)) {
      DrawItem track;
      track.kind = ItemKind::Picture;
      track.rect = rect;
      track.alpha = 0;  // invisible, yet a target
      track.object = &object;
      track.clip = self.clip;
      // Added directly, since push would drop an item with alpha 0. It lies above the handle in
      // the targets, which does no harm: TargetAt finds the same scroll bar from either.
      if (Visible(rect, self.clip)) {
        items_.push_back(std::move(track));
        targets_.push_back(items_.size() - 1);
      }
    }
  }
  if (const auto* label = own.Get(Kind::Label); label && !label->text.empty()) push(text(*label), true);
  if (const auto* mesh = own.Get(Kind::WorldLabel); mesh && !mesh->text.empty()) {
    DrawItem item = text(*mesh);
    item.align = engine::TextAlign::Center;
    push(std::move(item), false);
  }
}

void SceneLayout::Visit(engine::GameObject& object, const Frame& parent) {
  if (!object.activeSelf()) return;
  Frame self = parent;
  Vec2 offset;
  if (auto* animator = object.GetComponent<engine::Animator>(); animator && animator->enabled) {
    offset = animator->CurrentOffset();
    self.alpha *= std::clamp(animator->CurrentAlpha(), 0.0f, 1.0f);
  }
  // Alpha only shrinks on the way down, so nothing below this object could show either.
  if (self.alpha <= 0.004f) return;
  // Position and animation offset are in the parent's units: with a parent origin of 100 and scale
  // 2, position 10 and offset 5 give 130. The object's own scale affects its size and its
  // children, not its place.
  self.origin = {parent.origin.x + (object.localPosition.x + offset.x) * parent.scale.x,
                 parent.origin.y + (object.localPosition.y + offset.y) * parent.scale.y};
  self.scale = {parent.scale.x * object.localScale.x, parent.scale.y * object.localScale.y};
  Rect rect{self.origin.x, self.origin.y, object.size.x * self.scale.x, object.size.y * self.scale.y};
  // Negative scales mirror the rect; keep it well-formed.
  if (rect.w < 0) rect = {rect.x + rect.w, rect.y, -rect.w, rect.h};
  // Only the rect is turned round, for example y 100 and height -40 into y 60 and height 40.
  // Children still start from the unmirrored origin and inherit the negative scale.
  if (rect.h < 0) rect = {rect.x, rect.y + rect.h, rect.w, -rect.h};

  AddOwn(object, self, rect);

  Frame children = self;
  if (std::find(viewports_.begin(), viewports_.end(), &object) != viewports_.end()) {
    // Narrows the clip for the children only; the viewport's own widgets keep the outer clip.
    // Intersecting lets nested viewports clip together.
    children.clip = Intersect(self.clip, rect);
    engine::ScrollRect* view = nullptr;
    engine::Scene* scene = object.scene();
    if (scene)
      scene->ForEach([&](engine::GameObject& o) {
        // ForEach runs on to the end, so this keeps the first match.
        if (view) return;
        if (auto* v = o.GetComponent<engine::ScrollRect>(); v && v->viewport == &object) view = v;
      });
    if (view) views_.push_back({view, rect});
  }

  // Children with an enabled sprite are held back and visited after all their siblings, by
  // sortingOrder. Children A (sprite, order 2), B (no sprite) and C (sprite, order 1) are painted
  // B, C, A. The order counts among siblings only, and the stable sort keeps child order for equal
  // values.
  std::vector<engine::GameObject*> sprites;
  for (auto& child : object.children()) {
    auto* sprite = child->GetComponent<engine::SpriteRenderer>();
    if (sprite && sprite->enabled) {
      sprites.push_back(child.get());
      continue;
    }
    Visit(*child, children);
  }
  std::stable_sort(sprites.begin(), sprites.end(), [](engine::GameObject* a, engine::GameObject* b) {
    return a->GetComponent<engine::SpriteRenderer>()->sortingOrder <
           b->GetComponent<engine::SpriteRenderer>()->sortingOrder;
  });
  for (engine::GameObject* child : sprites) Visit(*child, children);
}

// The topmost target at the point decides alone: if no control is found from it, those beneath are
// not tried. An empty result means that nothing catches a pointer there.
PointerTarget SceneLayout::TargetAt(Vec2 p) const {
  PointerTarget target;
  for (auto it = targets_.rbegin(); it != targets_.rend(); ++it) {
    const DrawItem& item = items_[*it];
    if (!item.rect.Contains(p) || !item.clip.Contains(p)) continue;
    target.object = item.object;
    // Climbs to the nearest enabled control, so a press on a label inside a button reaches the
    // button. Disabled controls are passed over and the climb goes on.
    for (engine::GameObject* o = item.object; o; o = o->parent()) {
      if (auto* b = o->GetComponent<engine::Button>(); b && b->enabled) {
        target.button = b;
        break;
      }
      if (auto* s = o->GetComponent<engine::Scrollbar>(); s && s->enabled) {
        target.scrollbar = s;
        break;
      }
    }
    return target;
  }
  return target;
}

// Gives the rects of the last Build, not of the bar's present value. Either output may be null;
// false leaves both untouched.
bool SceneLayout::ScrollbarRects(const engine::Scrollbar* bar, Rect* track, Rect* handle) const {
  for (const Bar& b : bars_) {
    if (b.bar != bar) continue;
    if (track) *track = b.track;
    if (handle) *handle = b.handle;
    return true;
  }
  return false;
}

engine::ScrollRect* SceneLayout::ScrollViewAt(Vec2 p) const {
  // A viewport is recorded before its children are visited, so going backwards finds a nested view
  // before the one around it. Where no viewport holds the point, the first recorded view with a
  // horizontal scroll bar is taken.
  for (auto it = views_.rbegin(); it != views_.rend(); ++it)
    if (it->viewport.Contains(p)) return it->view;
  for (const View& v : views_)
    if (v.view->horizontalScrollbar) return v.view;
  return nullptr;
}

}  // namespace engine
