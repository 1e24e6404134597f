// voicegen OUTDIR: writes the harmonium's reed voices into OUTDIR (see VoiceWriter.cpp
// for which and how they sound).
#include <cstdio>
#include <string>

#include "VoiceWriter.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: voicegen OUTDIR\n");
    return 2;
  }
  std::string error;
  if (!WriteVoices(argv[1], error)) {
    std::fprintf(stderr, "voicegen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
