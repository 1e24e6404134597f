// libcurl: the functions the program calls, forwarded (Library.h).
// The type checks of curl.h make curl_easy_setopt a macro, which the definition below
// must not meet.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <cstdarg>

#include "platform/libraries/Library.h"

// curl.h declares the option and the information as enums before the "...", so the
// definitions must too; clang warns that va_start after an enum is undefined, yet an enum
// of int's size is passed as an int on every ABI the app builds for (libcurl does the same).
#pragma GCC diagnostic ignored "-Wvarargs"

SONARIS_FORWARD(curlLibrary, void, curl_easy_cleanup, (CURL *curl), (curl))
SONARIS_FORWARD(curlLibrary, CURL *, curl_easy_init, (), ())
SONARIS_FORWARD(curlLibrary, const char *, curl_easy_strerror, (CURLcode a0), (a0))
SONARIS_FORWARD(curlLibrary, CURLcode, curl_global_init, (long flags), (flags))
SONARIS_FORWARD(curlLibrary, CURLMcode, curl_multi_add_handle, (CURLM *multi_handle, CURL *curl_handle), (multi_handle, curl_handle))
SONARIS_FORWARD(curlLibrary, CURLMcode, curl_multi_cleanup, (CURLM *multi_handle), (multi_handle))
SONARIS_FORWARD(curlLibrary, CURLMsg *, curl_multi_info_read, (CURLM *multi_handle, int *msgs_in_queue), (multi_handle, msgs_in_queue))
SONARIS_FORWARD(curlLibrary, CURLM *, curl_multi_init, (), ())
SONARIS_FORWARD(curlLibrary, CURLMcode, curl_multi_perform, (CURLM *multi_handle, int *running_handles), (multi_handle, running_handles))
SONARIS_FORWARD(curlLibrary, CURLMcode, curl_multi_poll, (CURLM *multi_handle, struct curl_waitfd extra_fds[], unsigned int extra_nfds, int timeout_ms, int *ret), (multi_handle, extra_fds, extra_nfds, timeout_ms, ret))
SONARIS_FORWARD(curlLibrary, CURLMcode, curl_multi_remove_handle, (CURLM *multi_handle, CURL *curl_handle), (multi_handle, curl_handle))

// The option's number says the type of its one argument.
extern "C" CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  static const auto real = reinterpret_cast<decltype(&::curl_easy_setopt)>(engine::curlLibrary.Function("curl_easy_setopt"));
  va_list ap;
  va_start(ap, option);
  CURLcode code;
  if (option < CURLOPTTYPE_OBJECTPOINT)
    code = real(curl, option, va_arg(ap, long));
  else if (option < CURLOPTTYPE_FUNCTIONPOINT)
    code = real(curl, option, va_arg(ap, void*));
  else if (option < CURLOPTTYPE_OFF_T)
    code = real(curl, option, va_arg(ap, void (*)()));
  else if (option < CURLOPTTYPE_BLOB)
    code = real(curl, option, va_arg(ap, curl_off_t));
  else
    code = real(curl, option, va_arg(ap, void*));
  va_end(ap);
  return code;
}

// Every piece of information is written through one pointer.
extern "C" CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
  static const auto real = reinterpret_cast<decltype(&::curl_easy_getinfo)>(engine::curlLibrary.Function("curl_easy_getinfo"));
  va_list ap;
  va_start(ap, info);
  const CURLcode code = real(curl, info, va_arg(ap, void*));
  va_end(ap);
  return code;
}
