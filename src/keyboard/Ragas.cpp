/*
 * Holds the table of scales and answers whether a key belongs to one. The list is built on the
 * first call and never changes afterwards, so the pointers FindRaga hands out stay valid and can
 * be turned back into positions in the list.
 */
#include "keyboard/Ragas.h"

#include <cctype>
#include <initializer_list>

#include "base/AppData.h"

namespace OV {
namespace {
Raga Make(const char* name, std::initializer_list<int> steps) {
  Raga r{name, {}};
  // Each step must be from 0 to 11, as the index is not checked.
  for (int s : steps) r.notes[static_cast<size_t>(s)] = true;
  return r;
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  // The casts matter because tolower is undefined for negative char values.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
}  // namespace

const std::vector<Raga>& AllRagas() {
  // Sa Re(k) Re Ga(k) Ga Ma Ma(t) Pa Dha(k) Dha Ni(k) Ni = 0 .. 11.
  static const std::vector<Raga> ragas = {
      Make("Bilawal", {0, 2, 4, 5, 7, 9, 11}),
      Make("Khamaj", {0, 2, 4, 5, 7, 9, 10}),
      Make("Kafi", {0, 2, 3, 5, 7, 9, 10}),
      Make("Asavari", {0, 2, 3, 5, 7, 8, 10}),
      Make("Bhairavi", {0, 1, 3, 5, 7, 8, 10}),
      Make("Bhairav", {0, 1, 4, 5, 7, 8, 11}),  // thaat and raga alike
      Make("Kalyan", {0, 2, 4, 6, 7, 9, 11}),
      Make("Marwa", {0, 1, 4, 6, 7, 9, 11}),
      Make("Purvi", {0, 1, 4, 6, 7, 8, 11}),
      Make("Todi", {0, 1, 3, 6, 7, 8, 11}),
      Make("Yaman", {0, 2, 4, 6, 7, 9, 11}),
      Make("Bhupali", {0, 2, 4, 7, 9}),
      Make("Durga", {0, 2, 5, 7, 9}),
      Make("Malkauns", {0, 3, 5, 8, 10}),
      Make("Des", {0, 2, 4, 5, 7, 9, 10, 11}),  // shuddha Ni rising, komal Ni falling
      Make("Hamsadhwani", {0, 2, 4, 7, 11}),
      Make("Bageshri", {0, 2, 3, 5, 7, 9, 10}),
  };
  return ragas;
}

const Raga* FindRaga(const std::string& name) {
  for (const Raga& r : AllRagas())
    if (SameName(r.name, name)) return &r;
  return nullptr;
}

bool KeyInRaga(const Raga* raga, const std::string& keyName) {
  if (!raga) return true;
  const int note = AppData::NoteNumber(keyName);
  // The remainder drops the octave: note number 63 gives 63 % 12 = 3, so notes[3] decides. A
  // negative number has no place in a scale and passes.
  return note < 0 || raga->notes[static_cast<size_t>(note % 12)];
}

}  // namespace OV
