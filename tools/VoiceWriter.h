// The harmonium's reed voices (three banks, every note a transposed key can sound), made by our own deterministic generator
// (VoiceWriter.cpp): the build writes them with voicegen, the browser in the page.
#pragma once

#include <string>

// Writes the voices into outDir (made if missing), the middle reeds there and the bass
// and upper reeds in bass/ and upper/; false with the reason.
bool WriteVoices(const std::string& outDir, std::string& error);
// Writes the one voice `path` names (OUTDIR/[bass/|upper/]NOTE.wav); false with the
// reason, a name that is no voice's included.
bool WriteVoiceFile(const std::string& path, std::string& error);
