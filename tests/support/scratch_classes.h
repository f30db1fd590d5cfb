/*
 * Gives tests an empty class registry of their own. The constructor makes a key under
 * HKEY_CURRENT_USER and maps HKEY_CLASSES_ROOT to it; the setters then write default values
 * through that same key, where lookups in this process find them.
 */
#pragma once

#include "tools/windows_text.h"

#include <stdexcept>
#include <string>

// Points HKEY_CLASSES_ROOT, for this process, at an empty key that is deleted afterwards.
class ScratchClasses {
public:
    ScratchClasses() {
        // Removes what an earlier run left behind if it ended before its destructor.
        RegDeleteTreeW(HKEY_CURRENT_USER, kScratchKey);
        if (RegCreateKeyW(HKEY_CURRENT_USER, kScratchKey, &m_key) != ERROR_SUCCESS ||
            RegOverridePredefKey(HKEY_CLASSES_ROOT, m_key) != ERROR_SUCCESS) {
            throw std::runtime_error("cannot redirect HKEY_CLASSES_ROOT");
        }
    }
    ~ScratchClasses() {
        RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
        RegCloseKey(m_key);
        RegDeleteTreeW(HKEY_CURRENT_USER, kScratchKey);
    }
    ScratchClasses(const ScratchClasses&) = delete;
    ScratchClasses& operator=(const ScratchClasses&) = delete;

    // Without a subkey name, the contents go but the key itself stays, so the redirection holds.
    void Clear() const { RegDeleteTreeW(m_key, nullptr); }

    void SetDefault(const std::wstring& key, const std::wstring& text) const {
        // The size is in bytes and counts the terminator: "ab" gives 2 * (2 + 1) = 6.
        SetDefaultBytes(key, text.c_str(), 2 * (text.size() + 1), REG_SZ);
    }

    // To REG_BINARY the registry adds no terminator of its own.
    void SetDefaultBytes(const std::wstring& key, const void* bytes, size_t size,
                         DWORD type = REG_BINARY) const {
        if (RegSetKeyValueW(m_key, key.c_str(), nullptr, type, bytes, static_cast<DWORD>(size)) !=
            ERROR_SUCCESS) {
            throw std::runtime_error("cannot write " + Narrow(key));
        }
    }

private:
    static constexpr wchar_t kScratchKey[] = L"Software\\VorpexMenuHandlerTests";
    HKEY m_key = nullptr;
};
