// The harmonium's 39 key voices, made by our own deterministic generator
// (VoiceWriter.cpp): the build writes them with voicegen, the browser in the page.
#pragma once

#include <string>

// Writes C3.wav ... D6.wav into outDir (made if missing); false with the reason.
bool WriteVoices(const std::string& outDir, std::string& error);
