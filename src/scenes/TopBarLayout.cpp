#include "scenes/TopBarLayout.h"

#include <algorithm>
#include <utility>

#include "scenes/Layout.h"

namespace scenes::layout {

const std::vector<BarSlot>& TopBarSlots() {
  static const std::vector<BarSlot> slots = {
      {"PitchDownButton", kBarButton, kRowLead},
      {"PitchText", 150, 8, true},
      {"PitchUpButton", kBarButton, 8, true},
      {"SoundButton", kBarButton, 12},  // opens the sound panel
      {"CouplerButton", 136, 14},       // the coupler's picture is wider
      {"MusicNoteButton", kBarButton, 16},
      {"ZoomOutButton", kBarButton, 56},
      {"ZoomInButton", kBarButton, 16, true},
      {"SettingsButton", kBarButton, 24, false, true},
      {"RecordButton", kBarButton, 24},
      {"RecordingsButton", kBarButton, 16, true},
      {"TopBarCloseButton", 44, 8, false, true},  // a narrow tab at the right end
  };
  return slots;
}

engine::Rect BarPlan::Slot(const std::string& name) const {
  for (const PlacedSlot& slot : slots)
    if (slot.name == name) return slot.rect;
  return {};
}

namespace {
// Rows are cut only between groups: a group is a slot and the ones kept with it.
struct Group {
  size_t first, last;  // slots [first, last)
};

std::vector<Group> Groups(const std::vector<BarSlot>& slots) {
  std::vector<Group> groups;
  for (size_t i = 0; i < slots.size(); ++i) {
    if (groups.empty() || !slots[i].keepWithPrevious) groups.push_back({i, i});
    groups.back().last = i + 1;
  }
  return groups;
}

// A row of slots [first, last): its controls' width and the gaps between them (the
// lead not counted).
struct RowSize {
  float controls = 0, gaps = 0;
  float Natural() const { return kRowLead + gaps + controls + kRowEnd; }
  // Tight rows close their gaps up to half before they break.
  float Tightest() const { return kRowLead + gaps / 2 + controls + kRowEnd; }
};

RowSize SizeOf(const std::vector<BarSlot>& slots, size_t first, size_t last) {
  RowSize size;
  for (size_t i = first; i < last; ++i) {
    size.controls += slots[i].width;
    if (i > first) size.gaps += slots[i].gapBefore;
  }
  return size;
}

// The fewest rows that hold the groups, and among those the cuts that make the widest
// row narrowest, so a second row is not one lonely tab. A group wider than the bar
// stands in a row of its own.
std::vector<Group> CutRows(const std::vector<BarSlot>& slots, const std::vector<Group>& groups, float width) {
  const size_t n = groups.size();
  auto rowOf = [&](size_t g0, size_t g1) { return SizeOf(slots, groups[g0].first, groups[g1 - 1].last); };
  auto fits = [&](size_t g0, size_t g1) { return g1 == g0 + 1 || rowOf(g0, g1).Tightest() <= width; };
  // best[i]: {rows, widest row} for groups [i, n), and where the first row ends.
  constexpr float kNone = 1e30f;
  std::vector<std::pair<size_t, float>> best(n + 1, {0, 0});
  std::vector<size_t> cut(n + 1, n);
  for (size_t i = n; i-- > 0;) {
    best[i] = {n + 1, kNone};
    for (size_t j = i + 1; j <= n && fits(i, j); ++j) {
      const std::pair<size_t, float> option{best[j].first + 1, std::max(rowOf(i, j).Natural(), best[j].second)};
      if (option < best[i]) {
        best[i] = option;
        cut[i] = j;
      }
    }
  }
  std::vector<Group> rows;
  for (size_t i = 0; i < n; i = cut[i]) rows.push_back({groups[i].first, groups[cut[i] - 1].last});
  return rows;
}
}  // namespace

BarPlan PlaceBar(const std::vector<BarSlot>& slots, float width) {
  const std::vector<Group> rows = CutRows(slots, Groups(slots), width);
  BarPlan plan;
  plan.rows = std::max<int>(1, static_cast<int>(rows.size()));
  plan.height = plan.rows * kTopBarH;
  for (size_t r = 0; r < rows.size(); ++r) {
    const auto [first, last] = rows[r];
    const RowSize size = SizeOf(slots, first, last);
    // Spare room goes before the first control that hugs the right end; a row too wide
    // for its gaps closes them up evenly instead.
    const float spare = width - size.Natural();
    const float gapScale = spare >= 0 || size.gaps <= 0 ? 1 : std::max(0.0f, 1 + spare / size.gaps);
    bool sprung = spare < 0;
    float x = 0;
    for (size_t i = first; i < last; ++i) {
      x += i == first ? kRowLead : slots[i].gapBefore * gapScale;
      if (slots[i].hugsRight && !sprung) {
        x += spare;
        sprung = true;
      }
      plan.slots.push_back({slots[i].name, {x, r * kTopBarH + kBarButtonY, slots[i].width, kBarButton}});
      x += slots[i].width;
    }
  }
  return plan;
}

}  // namespace scenes::layout
