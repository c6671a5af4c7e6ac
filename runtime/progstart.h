// Program start: the run-time state (settings table, screen, type-ahead) and one shared state
// block travel to the started program in a versioned image on an inherited descriptor.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace orv {

// Ends this program and starts the sibling program for a DOS program name ("VXOVL2.EXE" ->
// vxovl2) with block as its shared state block. Returns only when the program cannot be
// started, with the reason; the caller reports it.
std::string STARTPROG(std::string_view dosName, std::string_view block);

// The shared state block handed over by the program that started this one, if any. The
// run-time part of the image (settings, screen) is taken over by RTINIT. kind names the block
// ("VXEDIT", "MATXFER"); an image of another kind, a damaged or a foreign image is refused
// with a message on standard error and treated as none.
std::optional<std::string> inheritedBlock(std::string_view kind);

}  // namespace orv
