// The key decoder on any terminal input, fed in pieces of any size: every key it gives is one
// character or chr(0) and a scan code.
#include "runtime/keydecode.h"
#include "runtime/keys.h"
#include "tests/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  if (size == 0) return 0;
  KeyDecoder dec(data[0] & 1);
  std::string_view in = fuzz::bytes(data + 1, size - 1);
  auto drain = [&] {
    while (auto k = dec.next()) {
      fuzz::check(k->refused ? k->key.empty() : !k->key.empty(), "a key or a refusal");
      const Key key(k->key);
      fuzz::check(k->refused || key.isCharacter() || key.isExtended(),
                  "a key is one character (not chr(0)) or chr(0) + scan code");
    }
  };
  // The byte before each piece chooses its length and whether the rest comes too late.
  while (!in.empty()) {
    const auto c = static_cast<unsigned char>(in[0]);
    const size_t n = std::min(in.size() - 1, size_t(c % 16));
    dec.feed(in.substr(1, n));
    in.remove_prefix(1 + n);
    drain();
    if (c & 0x80) {
      dec.expire();
      drain();
    }
  }
  dec.expire();
  drain();
  fuzz::check(!dec.pending(), "nothing pending after expire");
  return 0;
}
