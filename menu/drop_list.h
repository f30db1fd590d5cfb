#pragma once

#include <optional>
#include <vector>

// Paths one after another, each followed by a null character.
using PathText = std::vector<wchar_t>;

// Every path of the CF_HDROP list in a locked block of `size` bytes, whole and in order; nothing
// if the list is malformed or one of its items cannot be read.
std::optional<PathText> ReadDropList(void* block, size_t size);
