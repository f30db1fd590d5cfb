#pragma once

// Registry access below HKEY_CLASSES_ROOT, in the view of the library's own bitness.
// A null value name means the key's default value.

#include <windows.h>

// Creates the key, with any missing parents, and stores `data` in it unless that is null.
HRESULT WriteClassesRootValue(PCWSTR subKey, PCWSTR valueName, PCWSTR data) noexcept;

// On success the buffer holds a terminated text, however the value was stored.
HRESULT ReadClassesRootValue(PCWSTR subKey, PCWSTR valueName, PWSTR buffer,
                             DWORD byteCount) noexcept;

// Deletes the key with everything below it. A key that does not exist counts as deleted.
HRESULT DeleteClassesRootKey(PCWSTR subKey) noexcept;

// The name of a key directly below the root; S_FALSE once the index is past the last of them.
HRESULT EnumClassesRootKey(DWORD index, wchar_t (&name)[MAX_PATH]) noexcept;
