/*
 * Builds a file selection in memory and hands it to a context menu handler. DropBlock lays out the
 * bytes, Selection copies them into global memory and serves them through GetData, and GiveTo
 * passes the object to the handler's Initialize. Afterwards the reference count and lock count
 * show what the handler left open.
 */
#pragma once

#include "tests/support/library.h"
#include "tools/windows_text.h"

#include <cstring>
#include <string>
#include <vector>

using Paths = std::vector<std::wstring>;

// The bytes of a CF_HDROP block, to be used as they are or damaged first.
struct DropBlock {
    explicit DropBlock(const Paths& paths, bool wide = true) : bytes(sizeof(DROPFILES), '\0') {
        // The list starts right behind the header, and the last field tells the reader whether it
        // is UTF-16.
        Header() = {sizeof(DROPFILES), {}, FALSE, wide};
        std::wstring list;
        for (const std::wstring& path : paths) {
            list += path + L'\0';
        }
        // An empty string ends the list: "a" and "b" become a, 0, b, 0, 0, which is 10 bytes when
        // wide.
        list += L'\0';
        bytes += wide ? std::string(reinterpret_cast<const char*>(list.data()), 2 * list.size())
                      : Narrow(list, CP_ACP);
    }

    DROPFILES& Header() { return *reinterpret_cast<DROPFILES*>(bytes.data()); }

    std::string bytes;
};

// A data object that lends out one block. Each loan holds a reference, so it can tell whether the
// borrower cleaned up.
class Selection final : public IDataObject {
public:
    explicit Selection(const DropBlock& block)
        : m_block(GlobalAlloc(GMEM_MOVEABLE, block.bytes.size())) {
        std::memcpy(GlobalLock(m_block), block.bytes.data(), block.bytes.size());
        GlobalUnlock(m_block);
    }
    explicit Selection(const Paths& paths) : Selection(DropBlock(paths)) {}
    explicit Selection(std::initializer_list<std::wstring> paths) : Selection(Paths(paths)) {}
    ~Selection() { GlobalFree(m_block); }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

    HRESULT GiveTo(const ComPtr<IContextMenu>& handler) {
        ComPtr<IShellExtInit> init;
        handler.As(&init);
        return init->Initialize(nullptr, this, nullptr);
    }

    // The count starts at 1 for the creator, so 1 means that each loan and each AddRef has been
    // paired with a Release.
    bool IsUnlockedAndReleased() const {
        return m_references == 1 && (GlobalFlags(m_block) & GMEM_LOCKCOUNT) == 0;
    }

    HRESULT getDataResult = S_OK;

    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (format->cfFormat != CF_HDROP || format->ptd || format->dwAspect != DVASPECT_CONTENT ||
            format->lindex != -1 || format->tymed != TYMED_HGLOBAL) {
            return DV_E_FORMATETC;
        }
        // A failing getDataResult leaves the medium untouched and takes no reference.
        if (SUCCEEDED(getDataResult)) {
            medium->tymed = TYMED_HGLOBAL;
            medium->hGlobal = m_block;
            // With this set, ReleaseStgMedium calls Release instead of freeing the block, which
            // stays with Selection until its destructor.
            medium->pUnkForRelease = this;
            AddRef();
        }
        return getDataResult;
    }

    STDMETHODIMP_(ULONG) AddRef() override { return ++m_references; }
    // Reaching 0 deletes nothing: the object lives as long as its creator keeps it.
    STDMETHODIMP_(ULONG) Release() override { return --m_references; }
    STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP DUnadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

private:
    HGLOBAL m_block;
    ULONG m_references = 1;
};
