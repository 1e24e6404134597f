/*
 * Runs a web request as a routine that waits until the answer is in, then logs it; GetJSON's
 * caller never receives the text.
 */
#include "shell/OVNetwork.h"

#include <memory>

#include "platform/net/WebRequest.h"

namespace OV {

std::string OVNetwork::GetJSON(const std::string& url) {
  StartRoutine(GetText(url));
  return "";
}

// The address is taken by value because the routine outlives GetJSON, whose url is only a
// reference.
engine::Routine OVNetwork::GetText(std::string url) {
  std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(url);
  request->Send();
  engine::WaitUntil done{[request] { return request->isDone(); }};
  co_await done;
  if (request->result() != engine::WebRequest::Result::Success)
    logger.Log(request->error());
  else
    logger.Log(request->text());
}

}  // namespace OV
