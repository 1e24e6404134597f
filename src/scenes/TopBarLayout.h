// The top bar's placing rule: its controls are one list, left to right, each with its
// width and the gap before it. Where the view is wide enough they stand in one row with
// those gaps (on the 1280 x 720 design screen the row fills the width exactly), and the
// room left over goes before the first control of the row that hugs the right end, so
// it and the controls after it sit at the right edge. A little too narrow, the row
// closes its gaps up to half; narrower still, the list takes the fewest rows that hold
// it, cut where the widest row comes out narrowest and never inside a group (pitch
// down, its label and pitch up stay together). Each row starts kRowLead from the left
// and is kTopBarH tall.
//
// A control joins the bar by one entry in TopBarSlots() and by placing its object at
// SlotInBar (a child of the bar) or SlotOnCanvas (a child of the canvas that stays when
// the bar slides away, like the record button) from a ScreenFit placing.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace scenes::layout {

inline constexpr float kBarButton = 80;   // square buttons; every control is this tall
inline constexpr float kBarButtonY = 8;   // (kTopBarH - kBarButton) / 2, within its row
inline constexpr float kRowLead = 24;     // before the first control of a row
inline constexpr float kRowEnd = 4;       // the least room after the last one

struct BarSlot {
  std::string name;  // the control's object
  float width = kBarButton;
  float gapBefore = 24;      // to the control before it in the same row
  bool keepWithPrevious = false;  // a row never breaks before it
  bool hugsRight = false;    // the row's spare room goes before it
};

// The controls of the top bar, left to right. The open button is not among them: it
// takes the close button's place while the bar is away.
const std::vector<BarSlot>& TopBarSlots();

struct PlacedSlot {
  std::string name;
  engine::Rect rect;  // in the bar's space: x from its left edge, y from its top
};

struct BarPlan {
  std::vector<PlacedSlot> slots;
  int rows = 1;
  float height = 0;
  // The slot's place, or an empty rect when the list has no such control.
  engine::Rect Slot(const std::string& name) const;
};

// Places `slots` on a bar `width` design pixels wide.
BarPlan PlaceBar(const std::vector<BarSlot>& slots, float width);

}  // namespace scenes::layout
