// Takes the host's selection and sorts it into the handler's path lists.

#include "menu/file_context_menu_ext.h"

#include "server/results.h"

#include <boost/algorithm/string/case_conv.hpp>

#include <algorithm>

namespace {

// The dot may lie in a folder's name; the extension then holds a backslash and cannot match.
bool IsEncrypted(std::wstring_view filePath) {
    constexpr std::wstring_view kEncryptedExtension = L"VPX";
    const size_t dot = filePath.rfind(L'.');
    if (dot == std::wstring_view::npos || filePath.size() - dot - 1 != kEncryptedExtension.size()) {
        return false;
    }
    wchar_t extension[kEncryptedExtension.size()] = {};
    boost::algorithm::to_upper_copy(extension, filePath.substr(dot + 1));
    return std::ranges::equal(extension, kEncryptedExtension);
}

} // namespace

IFACEMETHODIMP FileContextMenuExt::Initialize(PCIDLIST_ABSOLUTE /*pidlFolder*/, IDataObject* pdtobj,
                                              HKEY /*hkeyProgID*/) noexcept {
    if (!pdtobj) {
        return E_INVALIDARG;
    }

    FORMATETC fe{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM stm{};
    if (FAILED(pdtobj->GetData(&fe, &stm))) {
        return E_FAIL;
    }
    const Unique<STGMEDIUM*, ReleaseStgMedium> medium(&stm);

    void* const block = GlobalLock(stm.hGlobal);
    if (!block) {
        return E_FAIL;
    }
    const Unique<HGLOBAL, GlobalUnlock> lock(stm.hGlobal);

    return CatchOutOfMemory([&] {
        std::optional<PathText> paths = ReadDropList(block, GlobalSize(stm.hGlobal));
        if (!paths) {
            return E_FAIL;
        }
        AppendPaths(std::move(*paths));
        return m_allPaths.empty() ? E_FAIL : S_OK;
    });
}

// All that can run out of memory comes before the first change, so that the application is never
// handed part of a selection.
void FileContextMenuExt::AppendPaths(PathText paths) {
    const size_t count = std::ranges::count(paths, L'\0');
    for (PathList* list : {&m_allPaths, &m_encryptedPaths, &m_plainPaths}) {
        list->reserve(list->size() + count);
    }
    const PathText& text = m_pathTexts.emplace_back(std::move(paths));

    for (size_t start = 0; start < text.size();) {
        const std::wstring_view filePath = &text[start];
        m_allPaths.push_back(filePath);
        (IsEncrypted(filePath) ? m_encryptedPaths : m_plainPaths).push_back(filePath);
        start += filePath.size() + 1;
    }
}
