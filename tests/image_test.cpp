/*
 * Checks the built library as an image: its exports, imports, header flags, size and resources.
 * Most tests read the module through the Library fixture; the size and the activation context are
 * taken from the file on disk. Resource checks go through one helper, which also insists on a
 * single language.
 */
#include "tests/support/redirect.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string_view>

namespace {

// The bitmaps and the icon are stored under 2052, the manifest under 1033.
constexpr WORD kChinese = 2052;
constexpr WORD kEnglish = 1033;

// The bytes of a resource, which must exist in this language alone.
std::string_view Resource(const Library& library, PCWSTR type, int id, WORD language) {
    struct Collector {
        // A plain callback cannot capture, so the vector travels through the LONG_PTR argument.
        // TRUE asks for the next language.
        static BOOL CALLBACK Add(HMODULE, PCWSTR, PCWSTR, WORD found, LONG_PTR list) {
            reinterpret_cast<std::vector<WORD>*>(list)->push_back(found);
            return TRUE;
        }
    };
    const HMODULE module = library.Module();
    std::vector<WORD> languages;
    EnumResourceLanguagesW(module, type, MAKEINTRESOURCEW(id), Collector::Add,
                           reinterpret_cast<LONG_PTR>(&languages));
    // A missing resource leaves the list empty and stops the test here, before its null handle is
    // used below.
    REQUIRE(languages == std::vector{language});
    const HRSRC resource = FindResourceExW(module, type, MAKEINTRESOURCEW(id), language);
    // The view points into the loaded module: nothing has to be freed, but it must not outlive the
    // library.
    return {static_cast<const char*>(LockResource(LoadResource(module, resource))),
            SizeofResource(module, resource)};
}

// CharLowerA changes the parameter in place and returns the same pointer, from which the result is
// copied before the parameter dies.
std::string Lower(std::string text) {
    return CharLowerA(text.data());
}

} // namespace

TEST_CASE_FIXTURE(Library, "the library exports the four COM entry points and nothing else") {
    const auto& exports = *Directory<IMAGE_EXPORT_DIRECTORY>(IMAGE_DIRECTORY_ENTRY_EXPORT);
    std::vector<std::string> names;
    for (DWORD i = 0; i < exports.NumberOfNames; ++i) {
        // The table holds relative addresses and is itself found by one, hence the two
        // conversions.
        names.emplace_back(At<char>(At<DWORD>(exports.AddressOfNames)[i]));
    }
    // An export table keeps its names sorted, so the expected list is in that order too.
    CHECK(names == std::vector<std::string>{"DllCanUnloadNow", "DllGetClassObject",
                                            "DllRegisterServer", "DllUnregisterServer"});
    // An export by ordinal alone has no name and would show only in this count.
    CHECK(exports.NumberOfFunctions == 4);
    CHECK(std::string(At<char>(exports.Name)) == "VpxShellExtContextMenuHandler.dll");
}

TEST_CASE_FIXTURE(Library, "the library imports only from Windows, and QISearch by ordinal") {
    const std::set<std::string> windows{"advapi32.dll", "gdi32.dll", "kernel32.dll",
                                        "msvcrt.dll",   "ole32.dll", "shell32.dll",
                                        "shlwapi.dll",  "user32.dll"};
    std::set<std::string> functions;
    for (const Import& entry : Imports(*this)) {
        CHECK_MESSAGE(windows.contains(Lower(entry.dll)), entry.dll);
        functions.insert(Lower(entry.dll) + "!" + entry.name);
    }
    // An import by ordinal is listed as "#" and its number. The second check makes sure that the
    // function is not imported by name as well.
    CHECK(functions.contains("shlwapi.dll!#219"));
    CHECK_FALSE(functions.contains("shlwapi.dll!QISearch"));
}

TEST_CASE_FIXTURE(Library, "the image has ASLR and DEP, is stripped and stays small") {
    const IMAGE_NT_HEADERS& headers = Headers();
    CHECK((headers.OptionalHeader.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE) != 0);
    // The flag alone is not enough: without relocations the image could not be moved to another
    // address.
    CHECK(headers.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC].Size > 0);
    CHECK((headers.OptionalHeader.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT) != 0);
    CHECK(headers.FileHeader.NumberOfSymbols == 0);
    CHECK(std::filesystem::file_size(BuiltPath()) <= 1'100'000);
}

TEST_CASE_FIXTURE(Library, "both bitmaps have their size, and 32 opaque bits a pixel") {
    const struct {
        int id;
        LONG width, height;
    } bitmaps[] = {{105, 16, 16}, {103, 32, 33}};
    for (const auto& expected : bitmaps) {
        CAPTURE(expected.id);
        const std::string_view bytes = Resource(*this, RT_BITMAP, expected.id, kChinese);
        const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(bytes.data());
        REQUIRE(header->biWidth == expected.width);
        REQUIRE(header->biHeight == expected.height);
        REQUIRE(header->biBitCount == 32);
        // Reads everything behind the header as pixels, 256 of them for 16 by 16. The fourth byte
        // of each is its opacity, and 255 is opaque.
        CHECK(std::all_of(reinterpret_cast<const RGBQUAD*>(header + 1),
                          reinterpret_cast<const RGBQUAD*>(bytes.data() + bytes.size()),
                          [](RGBQUAD pixel) { return pixel.rgbReserved == 255; }));
    }
}

TEST_CASE_FIXTURE(Library, "the icon has six loadable images, from 256 pixels down to 16") {
    // A group is a 6-byte header and 14 bytes for each image, so six images take 6 + 6 * 14 = 90
    // bytes.
    constexpr size_t kHeaderSize = 6;
    constexpr size_t kEntrySize = 14;
    const std::string_view group = Resource(*this, RT_GROUP_ICON, 101, kChinese);
    std::vector<int> sizes;
    for (size_t entry = kHeaderSize; entry < group.size(); entry += kEntrySize) {
        // The width is a single byte, which cannot hold 256; 0 stands for it.
        const int size = group[entry] == 0 ? 256 : group[entry];
        sizes.push_back(size);
        const HANDLE icon = LoadImageW(Module(), MAKEINTRESOURCEW(101), IMAGE_ICON, size, size, 0);
        // DestroyIcon fails on null, so an image that did not load is caught here.
        CHECK(DestroyIcon(static_cast<HICON>(icon)));
    }
    CHECK(sizes == std::vector{256, 64, 48, 32, 24, 16});
}

TEST_CASE_FIXTURE(Library, "the manifest is well formed and asks for no elevation") {
    CHECK(Resource(*this, RT_MANIFEST, 2, kEnglish).find(R"(level="asInvoker" uiAccess="false")") !=
          std::string_view::npos);

    const std::filesystem::path path = BuiltPath();
    ACTCTXW request{};
    request.cbSize = sizeof request;
    // Without this flag lpResourceName would be ignored.
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = path.c_str();
    request.lpResourceName = MAKEINTRESOURCEW(2);
    const HANDLE context = CreateActCtxW(&request);
    // Malformed XML makes the creation fail, and the failure value is not null.
    REQUIRE(context != INVALID_HANDLE_VALUE);
    ReleaseActCtx(context);
}
