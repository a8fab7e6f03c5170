#pragma once

// A view that lays a large translucent picture over what it shows (the backdrop of an inner
// view, a darkening cover, the panel of the instructions) blends all those pixels each frame,
// though what lies under it rarely changes. A backend may keep the composed result of the
// operations up to that picture and draw it again in one copy for as long as they draw the same.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "render/draw_ops.hpp"

namespace lodge {

// The last operation that blends a translucent picture (or tint) over a quarter of the view or
// more, with something drawn before it; nothing when the frame has none.
std::optional<std::size_t> last_large_blend(const std::vector<DrawOp>& ops, const View& view,
                                            const std::function<bool(const Picture&)>& opaque);

// What decides the pixels of the first `count` operations of a frame, bit for bit: equal keys
// from two frames mean the same pixels, as long as the pictures' pixels stayed the same (the
// backend's part to tell).
std::string ops_key(const std::vector<DrawOp>& ops, std::size_t count, const View& view);

}  // namespace lodge
