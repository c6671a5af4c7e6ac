/*
 * Packs combined fields into byte strings and unpacks them, in two layers: a part record, and a
 * definition that puts length-prefixed part records after a fixed head. parsePart and cfParts cut
 * stated lengths to the bytes present, while partFault and cfFault walk the same layout strictly
 * and name the first thing wrong. A change of layout must reach the writer, the reader and the
 * fault check together.
 */
#include "forms/combined.h"

#include <algorithm>

#include "base/bytes.h"

namespace orv {

// Bytes 8-9 stay zero. A source of 4 characters and a format of 2 give 13 + 4 + 2 = 19 bytes.
std::string partRecord(const CfPart& p) {
  std::string rec(kPartHead, '\0');
  putI16(rec, 0, p.start);
  putI16(rec, 2, p.printLen);
  putI16(rec, 4, p.source.size());
  putI16(rec, 6, p.format.size());
  putI16(rec, 10, p.size);
  rec[12] = static_cast<char>(p.cut);
  return rec + p.source + p.format;
}

CfPart parsePart(std::string_view rec) {
  CfPart p;
  if (rec.empty()) return p;
  p.start = getI16(rec, 0);
  p.printLen = getI16(rec, 2);
  p.size = getI16(rec, 10);
  p.cut = rec.size() > 12 ? static_cast<unsigned char>(rec[12]) : 0;
  std::string_view rest = rec.size() > kPartHead ? rec.substr(kPartHead) : std::string_view{};
  // A negative length counts as 0. With 5 bytes after the head and a stated source length of 8,
  // the source gets 5 and the format none.
  const size_t n = std::min(rest.size(), static_cast<size_t>(std::max<int>(0, getI16(rec, 4))));
  p.source = rest.substr(0, n);
  rest.remove_prefix(n);
  const size_t m = std::min(rest.size(), static_cast<size_t>(std::max<int>(0, getI16(rec, 6))));
  p.format = rest.substr(0, m);
  return p;
}

std::string partFault(std::string_view rec) {
  if (rec.size() < kPartHead) return "a part record shorter than its head";
  const int n = getI16(rec, 4), m = getI16(rec, 6);
  // The sum must match exactly, so spare bytes are a fault too. The signs are tested before the
  // casts, which would turn a negative into a huge number.
  if (n < 0 || m < 0 || kPartHead + static_cast<size_t>(n) + static_cast<size_t>(m) != rec.size())
    return "a part record whose lengths do not match its size";
  return "";
}

std::string cfDefinition(int orientation, const CfParts& parts) {
  std::string def(kCfHead, '\0');
  def[0] = static_cast<char>(orientation);
  auto length = [&](int i) { return parts[i].empty() ? 0 : parsePart(parts[i]).printLen; };
  int width = 0;
  // Stacked parts take the first one's length as the width and store the others from byte 3 (part
  // 2) to byte 25 (part 13); parts side by side add up, 10 and 5 making 15.
  if (orientation == kVertical) {
    width = length(1);
    for (int i = 2; i <= kMaxParts; ++i)
      putI16(def, static_cast<size_t>(3 + 2 * (i - 2)), length(i));
  } else {
    for (int i = 1; i <= kMaxParts; ++i) width += length(i);
  }
  putI16(def, 1, width);
  // Empty slots are written as a zero length, because a slot's place is what gives its part
  // number.
  for (const std::string& rec : parts) def += mki(rec.size()) + rec;
  return def;
}

int cfOrientation(std::string_view definition) {
  return definition.empty() ? 0 : static_cast<unsigned char>(definition[0]);
}

CfParts cfParts(std::string_view definition) {
  CfParts parts;
  size_t pos = kCfHead;
  for (int i = 1; i <= kMaxParts && pos + 2 <= definition.size(); ++i) {
    const int len = getI16(definition, pos);
    pos += 2;
    if (len < 0) break;
    const size_t n = std::min(static_cast<size_t>(len), definition.size() - pos);
    parts[i] = std::string(definition.substr(pos, n));
    pos += n;
  }
  return parts;
}

std::string cfFault(std::string_view definition) {
  if (definition.size() < kCfHead) return "a combined-field definition shorter than its head";
  if (const int o = cfOrientation(definition); o != kHorizontal && o != kVertical)
    return "a combined field neither horizontal nor vertical";
  size_t pos = kCfHead;
  for (int i = 1; i <= kMaxParts && pos < definition.size(); ++i) {
    // A lone byte where a length should stand becomes -1 and counts as running past the end; a
    // definition that stops cleanly before slot 13 is accepted.
    const int len = pos + 2 <= definition.size() ? getI16(definition, pos) : -1;
    if (len < 0 || pos + 2 + static_cast<size_t>(len) > definition.size())
      return "part " + std::to_string(i) + " runs past the end of its definition";
    const std::string_view rec = definition.substr(pos + 2, static_cast<size_t>(len));
    if (!rec.empty())
      if (std::string why = partFault(rec); !why.empty())
        return "part " + std::to_string(i) + ": " + why;
    pos += 2 + static_cast<size_t>(len);
  }
  if (pos != definition.size()) return "bytes after the last part of a combined field";
  return "";
}

std::string cfDescriptor(std::string_view definition) {
  std::string desc(12, '\0');
  putI16(desc, 9, getI16(definition, 1));
  const bool vertical = cfOrientation(definition) == kVertical;
  desc += vertical ? "CV" : "CH";
  if (vertical) {
    // substr throws when it starts past the end, hence the min; resize then fills missing lengths
    // with zeros.
    std::string lengths(definition.substr(std::min<size_t>(3, definition.size()), 24));
    lengths.resize(24, '\0');
    desc += lengths;
  }
  return desc;
}

}  // namespace orv
