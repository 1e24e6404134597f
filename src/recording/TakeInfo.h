// What a recordings-list row says about a take besides its file name: when it was
// taken (from the Unix milliseconds in "recording-<ms>.wav", in local time) and how
// long it is (from its WAV header: only the first bytes are read, so a list of
// thousands of takes stays quick). Also the "m:ss" form of a time.
#pragma once

#include <string>

namespace OV {

// "25 Dec 2026, 23:40:01 · 0:12"; the date is left out for a name of another form, and
// the length reads "length unknown" for a file whose header says none.
std::string TakeDetails(const std::string& directory, const std::string& fileName);
// The take's length in seconds from its header; negative when it cannot be read.
double TakeSeconds(const std::string& path);
// 75.4 -> "1:15"; an hour or more -> "1:02:03".
std::string MinutesSeconds(double seconds);

}  // namespace OV
