/*
 * Runs the library's registration and unregistration and compares the whole of HKEY_CLASSES_ROOT
 * with an expected set of text lines. The fixture loads an installed copy of the library and holds
 * scratch classes, which start out empty. Many expected states are cut out of the complete set,
 * and failures are made by redirecting the library's own system calls. The last two tests call the
 * registry routines directly.
 */
#include "tests/support/host.h"

#include "registration/classes_root.h"
#include "registration/handler_keys.h"

#include <set>

namespace fs = std::filesystem;

namespace {

// One line for each value, "key [name] = text", and "key" for a key with nothing in or below it.
using Entries = std::set<std::wstring>;

const HRESULT kDenied = HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
const HRESULT kTooLong = HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);

// Spelled out, because installed copies depend on these values staying as they are.
const std::wstring kEncrypt = L"{59E14D85-73C9-4EE6-860B-D125BD919905}";
const std::wstring kShare = L"{862143D2-06A6-4AD0-A8F3-035E53B952C1}";
const std::wstring kDecrypt = L"{BFD99042-B560-4361-A396-47812CCD3F64}";

std::wstring HandlerKey(const std::wstring& type, const std::wstring& clsid) {
    return type + L"\\shellex\\ContextMenuHandlers\\" + clsid;
}

// Walks the tree depth first and names keys by their path from the root, which is the empty path.
// A key without values or subkeys yields its own path, so leftover empty keys show up in a
// comparison; an empty root yields an empty set.
Entries ReadEntries(const std::wstring& path = L"") {
    HKEY key = nullptr;
    REQUIRE(RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS);
    Entries entries;
    wchar_t name[MAX_PATH];
    for (DWORD i = 0;; ++i) {
        wchar_t data[1024] = {};
        DWORD length = MAX_PATH, size = sizeof data, type = 0;
        if (RegEnumValueW(key, i, name, &length, nullptr, &type, reinterpret_cast<BYTE*>(data),
                          &size)) {
            break;
        }
        // The stored size must count the terminator: "ab" passes with 6 bytes, 2 * (2 + 1). With 4
        // bytes it fails, although the zeroed buffer makes it look terminated.
        const bool isText = type == REG_SZ && size == 2 * (std::wcslen(data) + 1);
        entries.insert(path + L" [" + name + L"] = " +
                       (isText ? data : L"(not a terminated text)"));
    }
    for (DWORD i = 0; RegEnumKeyW(key, i, name, MAX_PATH) == ERROR_SUCCESS; ++i) {
        entries.merge(ReadEntries(path.empty() ? name : path + L"\\" + name));
    }
    // Opening an empty path under a predefined key gives back that same handle, so the root has
    // nothing of its own to close.
    if (!path.empty()) {
        RegCloseKey(key);
    }
    return entries.empty() && !path.empty() ? Entries{path} : entries;
}

// Matches the part anywhere in a line, whether key, name or text, so a class identifier removes
// the class and its handlers together. The set is passed by value, and the caller's stays whole.
Entries Without(Entries entries, const std::wstring& part) {
    std::erase_if(entries,
                  [&](const std::wstring& entry) { return entry.find(part) != entry.npos; });
    return entries;
}

bool RegistryMentions(const std::wstring& part) {
    return Without(ReadEntries(), part) != ReadEntries();
}

// A copy of the library in a folder of its own.
struct Installation {
    Installation() {
        create_directories(folder);
        REQUIRE(CopyFileW(Library::BuiltPath().c_str(), library.c_str(), FALSE));
    }
    ~Installation() { remove_all(folder); }

    const fs::path folder = ProgramFolder() / L"Vorpex 文件 保护";
    const fs::path library = folder / LIBRARY_FILE_NAME;
};

// The order of the bases matters: the copy must exist before it is loaded, and it is unloaded
// before its folder is removed, since Windows does not delete a loaded library.
struct Registrar : Installation, Library {
    Registrar() : Library(library) {}

    HRESULT Register() const { return Call("DllRegisterServer"); }
    HRESULT Unregister() const { return Call("DllUnregisterServer"); }

    // Refuses to create one key.
    Redirection Deny(std::wstring denied) const {
        // Only a call that names exactly this path is refused. Keys below it can still be created,
        // and RegCreateKeyExW then makes the missing parents itself.
        return REDIRECT(*this, RegCreateKeyExW, [=](HKEY root, PCWSTR key, auto... rest) {
            return key == denied ? ERROR_ACCESS_DENIED : RegCreateKeyExW(root, key, rest...);
        });
    }

    Entries Complete() const {
        const std::wstring exe = folder / L"Vorpex.exe";
        Entries entries{
            L".vpx [] = Vorpex.vpx",
            L"Vorpex.vpx\\DefaultIcon [] = " + exe,
            L"Vorpex.vpx\\Shell\\open\\Command [] = \"" + exe + LR"(" -f"%1" -o" ")",
            L"CLSID\\" + kEncrypt + L" [] = VorpexFileEncryptMenuHandler",
            L"CLSID\\" + kShare + L" [] = VorpexFileSharetMenuHandler",
            L"CLSID\\" + kDecrypt + L" [] = VorpexFileDecryptMenuHandler",
            HandlerKey(L"*", kEncrypt) + L" [] = VorpexFileEncryptMenuHandler",
            HandlerKey(L"Directory", kEncrypt) + L" [] = VorpexFileEncryptMenuHandler",
            HandlerKey(L"*", kShare) + L" [] = VorpexFileShareMenuHandler",
            HandlerKey(L"Vorpex.vpx", kDecrypt) + L" [] = VorpexFileDecryptMenuHandler",
        };
        for (const std::wstring& clsid : {kEncrypt, kShare, kDecrypt}) {
            entries.insert(L"CLSID\\" + clsid + L"\\InprocServer32 [] = " + library.native());
            entries.insert(L"CLSID\\" + clsid + L"\\InprocServer32 [ThreadingModel] = Apartment");
        }
        return entries;
    }

    ScratchClasses classes;
};

} // namespace

template <>
struct doctest::StringMaker<Entries> {
    static String convert(const Entries& entries) {
        String lines = "\n";
        for (const std::wstring& entry : entries) {
            lines += toString(entry + L"\n");
        }
        return lines;
    }
};

TEST_CASE_FIXTURE(Registrar, "registration writes exactly its entries, and takes .vpx over") {
    CHECK(Register() == S_OK);
    CHECK(ReadEntries() == Complete());

    classes.SetDefault(L".vpx", L"Other.Type");
    classes.SetDefault(L"Vorpex.vpx", L"Protected file");
    CHECK(Register() == S_OK);
    Entries expected = Complete();
    expected.insert(L"Vorpex.vpx [] = Protected file");
    CHECK(ReadEntries() == expected);
}

TEST_CASE_FIXTURE(Registrar, "a denied write is reported, and costs only what depends on it") {
    const std::wstring server = L"CLSID\\" + kShare + L"\\InprocServer32";
    // The first case costs nothing, because the entries below Vorpex.vpx bring that key into
    // being. Without its class or InprocServer32 key a handler is not registered either, but a
    // refused handler key leaves the class and the handler for Directory in place.
    const struct {
        std::wstring denied;
        Entries expected;
    } cases[] = {
        {L"Vorpex.vpx", Complete()},
        {L"Vorpex.vpx\\DefaultIcon", Without(Complete(), L"DefaultIcon")},
        {L"Vorpex.vpx\\Shell\\open\\Command", Without(Complete(), L"Command")},
        {L"CLSID\\" + kEncrypt, Without(Complete(), kEncrypt)},
        {server, Without(Without(Complete(), server), HandlerKey(L"*", kShare))},
        {HandlerKey(L"*", kEncrypt), Without(Complete(), HandlerKey(L"*", kEncrypt))},
        {L"CLSID\\" + kDecrypt, Without(Complete(), kDecrypt)},
    };
    for (const auto& item : cases) {
        CAPTURE(item.denied);
        classes.Clear();
        const auto denial = Deny(item.denied);
        CHECK(Register() == kDenied);
        CHECK(ReadEntries() == item.expected);
    }
}

TEST_CASE_FIXTURE(Registrar, "of several failures, registration reports the first") {
    int calls = 0;
    const auto failing = REDIRECT(*this, RegSetValueExW, [&](auto...) {
        return calls++ == 0 ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED;
    });
    CHECK(Register() == HRESULT_FROM_WIN32(ERROR_DISK_FULL));
}

TEST_CASE_FIXTURE(Registrar, "without memory for the file type, the classes are still registered") {
    const ExhaustedHeap heap(*this);
    CHECK(Register() == E_OUTOFMEMORY);
    // The filter also takes out everything under Vorpex.vpx, because that name contains .vpx. With
    // no type on .vpx to follow, the Decrypt handler goes under .vpx itself.
    Entries expected = Without(Complete(), L".vpx");
    expected.insert(HandlerKey(L".vpx", kDecrypt) + L" [] = VorpexFileDecryptMenuHandler");
    CHECK(ReadEntries() == expected);
}

TEST_CASE_FIXTURE(Registrar, "Decrypt follows a .vpx that stays another's, and is removed again") {
    // The rest of a handler key takes 29 + 38 = 67 characters, the identifier being 38 of them. A
    // type of 192 gives 259, or 260 with the terminator, which is MAX_PATH; with one character
    // more no handler is written. A type of 260 characters falls back to .vpx, as an empty one
    // does.
    const std::wstring longest(192, L'p');
    const struct {
        std::wstring progId;
        std::optional<std::wstring> type;
    } cases[] = {
        {L"Other.Type", L"Other.Type"},
        {L"Applications\\other.exe", L"Applications\\other.exe"},
        {L"", L".vpx"},
        {longest, longest},
        {longest + L"p", std::nullopt},
        {std::wstring(260, L'p'), L".vpx"},
    };
    const auto denial = Deny(L".vpx");
    for (const auto& item : cases) {
        CAPTURE(item.progId);
        classes.SetDefault(L".vpx", item.progId);
        CHECK(Register() == kDenied);
        // Without an expected type the key begins with \shellex, which matches a Decrypt handler
        // under whichever type, so the check then demands that there is none.
        CHECK(RegistryMentions(HandlerKey(item.type.value_or(L""), kDecrypt)) ==
              item.type.has_value());
        CHECK(Unregister() == S_OK);
        CHECK_FALSE(RegistryMentions(kDecrypt));
    }
}

TEST_CASE_FIXTURE(Registrar, "neither entry point touches anything without the library's path") {
    // A length of MAX_PATH stands for a path that was cut off. A length of 0 is a failure,
    // reported with the last error or, if that is unset, as E_FAIL.
    const struct {
        DWORD length, error;
        HRESULT result;
    } cases[] = {
        {MAX_PATH, ERROR_SUCCESS, kTooLong},
        {0, ERROR_ACCESS_DENIED, kDenied},
        {0, ERROR_SUCCESS, E_FAIL},
    };
    // Starts from a full registration, so that a stray deletion shows as well as a stray write.
    REQUIRE(Register() == S_OK);
    for (const auto& item : cases) {
        const auto failing = REDIRECT(*this, GetModuleFileNameW, [&](HMODULE, PWSTR path, DWORD) {
            std::fill_n(path, MAX_PATH - 1, L'p')[0] = L'\0';
            SetLastError(item.error);
            return item.length;
        });
        CHECK(Register() == item.result);
        CHECK(Unregister() == item.result);
        CHECK(ReadEntries() == Complete());
    }
}

TEST_CASE_FIXTURE(Registrar, "unregistering removes our handlers and classes, and nothing else") {
    classes.SetDefault(HandlerKey(L"*", L"Other"), L"kept");
    classes.SetDefault(L"CLSID\\{00000000-1111-2222-3333-444444444444}", L"kept");
    // Left by a registration that could not take .vpx from a program which has since lost it.
    classes.SetDefault(HandlerKey(L"Former.Type", kDecrypt), L"VorpexFileDecryptMenuHandler");
    classes.SetDefault(HandlerKey(L".vpx", kDecrypt), L"VorpexFileDecryptMenuHandler");
    REQUIRE(Register() == S_OK);
    classes.SetDefault(L".vpx", L"Other.Type");

    Entries expected = Without(Without(Without(ReadEntries(), kEncrypt), kShare), kDecrypt);
    // Only the handler's own key is deleted, so these types keep an empty ContextMenuHandlers key,
    // which ReadEntries lists by its path. The * type is absent because the kept handler still
    // fills its key.
    for (const std::wstring& type : Paths{L"Directory", L"Vorpex.vpx", L"Former.Type", L".vpx"}) {
        expected.insert(type + L"\\shellex\\ContextMenuHandlers");
    }
    for (int time = 0; time < 2; ++time) {
        CHECK(Unregister() == S_OK);
        CHECK(ReadEntries() == expected);
    }
}

TEST_CASE_FIXTURE(Registrar,
                  "unregistering goes on after a denied deletion, and reports the first") {
    const std::wstring shareClass = L"CLSID\\" + kShare;
    for (const std::wstring& handler :
         {HandlerKey(L"*", kEncrypt), HandlerKey(L"Vorpex.vpx", kDecrypt)}) {
        REQUIRE(Register() == S_OK);
        classes.SetDefault(L".vpx", L"Other.Type");
        // Two deletions fail with different errors. The handler's is the one reported, so handlers
        // have to go before the classes.
        const auto failing = REDIRECT(*this, RegDeleteTreeW, [&](HKEY root, PCWSTR key) -> LSTATUS {
            if (key == handler) {
                return ERROR_ACCESS_DENIED;
            }
            return key == shareClass ? ERROR_CANTWRITE : RegDeleteTreeW(root, key);
        });
        CHECK(Unregister() == kDenied);
        CHECK(RegistryMentions(handler));
        CHECK(RegistryMentions(shareClass));
        const Entries rest = Without(Without(ReadEntries(), handler), shareClass);
        // The lines of our handlers and classes hold a braced identifier, so an unchanged set
        // means that the others were deleted.
        CHECK(Without(rest, L"{") == rest);
    }
}

TEST_CASE_FIXTURE(Registrar, "unregistering reports types that it could not look through") {
    const auto failing =
        REDIRECT(*this, RegEnumKeyExW, [](auto...) { return ERROR_ACCESS_DENIED; });
    CHECK(Unregister() == kDenied);
}

// The exports cannot reach what follows, so these routines are compiled into the test program too.

TEST_CASE_FIXTURE(ScratchClasses, "a value is read as a terminated text, or not at all") {
    // Sizes are in bytes, with room for 8, that is four characters. Three bytes read as "ab", the
    // missing half character being taken as zero. Seven or eight bytes holding "abcd" fail, since
    // the terminator would need a fifth character.
    const struct {
        std::string stored;
        std::optional<std::wstring> text;
    } cases[] = {
        {{}, L""},
        {{"a\0b\0", 4}, L"ab"},
        {{"a\0b", 3}, L"ab"},
        {{"a\0b\0c\0\0\0", 8}, L"abc"},
        {{"a\0b\0c\0d", 7}, std::nullopt},
        {{"a\0b\0c\0d\0", 8}, std::nullopt},
        {{"a\0b\0c\0d\0\0\0", 10}, std::nullopt},
    };
    for (const auto& item : cases) {
        CAPTURE(item.stored.size());
        SetDefaultBytes(L"key", item.stored.data(), item.stored.size());
        // Filled with other characters, so that a missing terminator shows; the ! lies just past
        // the 8 bytes on offer.
        wchar_t buffer[] = L"密密密密!";
        const HRESULT hr = ReadClassesRootValue(L"key", nullptr, buffer, 8);
        CHECK(hr == (item.text ? S_OK : HRESULT_FROM_WIN32(ERROR_MORE_DATA)));
        CHECK((!item.text || buffer == *item.text));
        CHECK(buffer[4] == L'!');
    }
}

TEST_CASE_FIXTURE(ScratchClasses, "a missing argument or an overlong key name writes nothing") {
    const CLSID& clsid = CLSID_VorpexShare;
    CHECK(RegisterHandlerClass(nullptr, clsid, L"name", L"Apartment") == E_INVALIDARG);
    CHECK(RegisterHandlerClass(L"C:\\a.dll", clsid, L"name", nullptr) == E_INVALIDARG);
    CHECK(RegisterMenuHandlerKey(nullptr, clsid, L"name") == E_INVALIDARG);
    CHECK(RegisterMenuHandlerKey(std::wstring(193, L'p').c_str(), clsid, L"name") == kTooLong);
    CHECK(ReadEntries() == Entries{});
}
