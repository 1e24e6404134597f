/*
 * Logs each drag start with the object's name, blank without an object.
 */
#include "view/ScrollViewController.h"

#include "platform/core/GameObject.h"

namespace OV {

void ScrollViewController::OnBeginDrag() {
  logger.Log("They started dragging " + (gameObject() ? gameObject()->name : std::string()));
}

}  // namespace OV
