// JACK: the functions the program calls, forwarded (Library.h).
#include <jack/jack.h>

#include <cstdarg>

#include "platform/libraries/Library.h"

SONARIS_FORWARD(jackLibrary, void, jack_set_error_function, (void (*func)(const char *)), (func))
SONARIS_FORWARD(jackLibrary, void, jack_set_info_function, (void (*func)(const char *)), (func))

// The one further argument is the server's name, there when the options ask for one.
extern "C" jack_client_t* jack_client_open(const char* client_name, jack_options_t options, jack_status_t* status, ...) {
  static const auto real = reinterpret_cast<decltype(&::jack_client_open)>(engine::jackLibrary.Function("jack_client_open"));
  if (!(options & JackServerName)) return real(client_name, options, status);
  va_list ap;
  va_start(ap, status);
  const char* server = va_arg(ap, const char*);
  va_end(ap);
  return real(client_name, options, status, server);
}
