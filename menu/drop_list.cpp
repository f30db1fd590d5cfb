#include "menu/drop_list.h"

#include <shlobj.h>

#include <shellapi.h>

#include <algorithm>
#include <span>

namespace {

// Copies the texts of a list, without the empty one that closes it. A list that runs off the end
// of its block has been cut short, so it is refused as a whole.
template <class Char>
std::optional<std::vector<Char>> CopyList(std::span<const BYTE> bytes) {
    // Byte by byte, because the list may start at an odd address.
    std::vector<Char> text(bytes.size() / sizeof(Char));
    std::copy_n(bytes.data(), text.size() * sizeof(Char), reinterpret_cast<BYTE*>(text.data()));

    for (auto item = text.begin(); item != text.end(); ++item) {
        if (*item == Char{}) {
            text.erase(item, text.end());
            return text;
        }
        item = std::find(item, text.end(), Char{});
        if (item == text.end()) {
            break;
        }
    }
    return std::nullopt;
}

std::optional<PathText> ReadThroughShell(HDROP drop, size_t count) {
    PathText text;
    for (UINT index = 0; index < count; ++index) {
        const size_t start = text.size();
        const UINT capacity = DragQueryFileW(drop, index, nullptr, 0) + 1;
        text.resize(start + capacity);
        const UINT length = DragQueryFileW(drop, index, &text[start], capacity);
        if (length == 0) {
            return std::nullopt;
        }
        text.resize(start + length + 1);
    }
    return text;
}

} // namespace

std::optional<PathText> ReadDropList(void* block, size_t size) {
    const auto* header = static_cast<const DROPFILES*>(block);
    if (size < sizeof *header || header->pFiles < sizeof *header || header->pFiles >= size) {
        return std::nullopt;
    }
    const auto list = std::span(static_cast<const BYTE*>(block), size).subspan(header->pFiles);

    // DragQueryFileW starts over for every item, which freezes the host on a large selection.
    if (header->fWide) {
        return CopyList<wchar_t>(list);
    }
    // The shell converts 8-bit lists, but trusts them to end, so they are checked and counted here.
    const std::optional<std::vector<char>> text = CopyList<char>(list);
    if (!text) {
        return std::nullopt;
    }
    return ReadThroughShell(static_cast<HDROP>(block), std::ranges::count(*text, '\0'));
}
