// ALSA: the functions the program calls, forwarded (Library.h).
#include <alsa/asoundlib.h>

#include "platform/libraries/Library.h"

// Serves the sequencer probe in MidiBackend.cpp, which silences ALSA's error handler, tries a
// handle and closes it; the first call loads libasound.
SONARIS_FORWARD(alsaLibrary, int, snd_lib_error_set_handler, (snd_lib_error_handler_t handler), (handler))
SONARIS_FORWARD(alsaLibrary, int, snd_seq_close, (snd_seq_t *handle), (handle))
SONARIS_FORWARD(alsaLibrary, int, snd_seq_open, (snd_seq_t **handle, const char *name, int streams, int mode), (handle, name, streams, mode))
