// The posting program's shared state block: filled by the menu program, handed to MATXFER at its
// start and back to the program it starts. Members in the block's order; 0-based tables as the
// block numbers them (slot 0 is the work drive, STATMSG(0) the program's own message).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orv {

constexpr int kSlots = 41, kStatMsgs = 101, kPrinters = 51, kPrtCodes = 255;

struct PostBlock {
  float CFGSEG = 0;
  int16_t NORMBG = 0;
  std::string PAGEPRE;
  int16_t DRVBASE = 0;
  std::string ENTERKEY;
  std::string ESCKEY;
  int16_t NORMFG = 7;
  float HDRADDR = 0;
  float NPRINTERS = 0;
  float DRVOFS = 0;
  std::string MODLIST;
  int16_t LOCKDELAY = 0;
  int16_t LOCKTRIES = 0;
  std::array<std::string, kStatMsgs> STATMSG{};
  std::string ROOTDIR;
  std::array<std::string, 3> SUBDIR{};
  std::array<std::string, kSlots> SLOTPATH{};
  std::array<int16_t, kSlots> SLOTMODE{};
  std::array<std::string, kSlots> SLOTNAME{};
  std::array<std::string, kSlots> SLOTREC{};
  std::array<float, kSlots> SLOTBUF{};
  float PGLENSCR = 0;
  float PGLENDSK = 0;
  std::array<std::array<std::string, kPrinters>, 3> PRTDEF{};
  std::array<std::array<std::string, kPrtCodes>, 3> PRTCODE{};
  std::array<float, kPrinters> PRTLEN{};
  std::array<float, kSlots> SLOTLEN{};
  std::string PROGDIR;
  std::string CTLTEXT;
  std::string COLINE1, COLINE2, COLINE3;
  std::string IVHIST;
  std::string IVUSAGE;
  std::string COSTMETH;

  bool operator==(const PostBlock&) const = default;
};

// The block as bytes for a program start, and back; nullopt for a damaged or foreign image.
std::string serialise(const PostBlock& b);
std::optional<PostBlock> deserialisePostBlock(std::string_view image);

// A byte of the configuration area that holds the module drive table.
using CfgPeek = std::function<int(long offset)>;

// The directory of file name by the module drive table: drive + ":" + ROOTDIR + SUBDIR(S).
std::string slotDir(const PostBlock& blk, std::string_view name, const CfgPeek& peek);

}  // namespace orv
