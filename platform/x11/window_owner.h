#pragma once
// The owner of a window (WM_TRANSIENT_FOR): the window it belongs to. Qt writes it
// only when it shows a window; a window shown already is told here.
#include <cstdint>

namespace platform {

// Sets `window`'s owner to `owner`. False without an X display or when either
// window does not exist.
bool set_window_owner(std::uint64_t window_id, std::uint64_t owner_id);

}  // namespace platform
