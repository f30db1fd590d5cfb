// Prints how the library's speed compares with the platform's, and how it grows with the selection.

#include "resources/resource_ids.h"
#include "tests/support/selection.h"

#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace {

using Seconds = std::chrono::duration<double>;

// Nothing here catches the exception, so the first failed call ends the run instead of yielding a
// time for work that was not done.
void Expect(bool condition) {
    if (!condition) {
        throw std::runtime_error("a measured call failed");
    }
}

// Plain and .vpx names alternate, so each of the three kinds finds paths of its own. Counting from
// 100,000 keeps the number at six digits for up to 900,000 paths, and so the lengths even.
Paths SamplePaths(int count) {
    Paths paths;
    for (int i = 0; i < count; ++i) {
        paths.push_back(L"C:\\Users\\someone\\Documents\\report " + std::to_wstring(100'000 + i) +
                        (i % 2 ? L".vpx" : L".docx"));
    }
    return paths;
}

template <class Work>
Seconds Time(Work work) {
    LARGE_INTEGER start, end, frequency;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    work();
    QueryPerformanceCounter(&end);
    // Ticks over ticks per second: 50,000 ticks at 10,000,000 a second are 0.005 s.
    return Seconds(static_cast<double>(end.QuadPart - start.QuadPart) /
                   static_cast<double>(frequency.QuadPart));
}

// Prints the median times and their ratio. The two take turns, so that both meet the same noise.
template <class First, class Second>
void Compare(const char* what, const char* goal, int rounds, First first, Second second) {
    std::vector<Seconds> firsts, seconds;
    for (int i = 0; i < rounds; ++i) {
        firsts.push_back(Time(first));
        seconds.push_back(Time(second));
    }
    std::ranges::sort(firsts);
    std::ranges::sort(seconds);
    // The middle of the sorted times: index 1000 of 2001 rounds, index 1 of 3.
    const double a = firsts[rounds / 2].count();
    const double b = seconds[rounds / 2].count();
    std::printf("  %-50s %7.2f  (goal %s; %.3f ms / %.3f ms)\n", what, a / b, goal, a * 1e3,
                b * 1e3);
}

// Lends the work a locked view of the selection's drop list. The HDROP must not be kept, because
// the memory is unlocked and released as soon as the work returns.
template <class Work>
void WithDropList(Selection& selection, Work work) {
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    Expect(selection.GetData(&format, &medium) == S_OK);
    work(static_cast<HDROP>(GlobalLock(medium.hGlobal)));
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
}

void ReadItemByItem(HDROP drop) {
    wchar_t path[MAX_PATH];
    // Index 0xFFFFFFFF asks for the number of paths instead of a path.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        Expect(DragQueryFileW(drop, i, path, MAX_PATH) > 0);
    }
}

void RightClick(const Library& library, Selection& selection) {
    const HMENU menu = CreatePopupMenu();
    for (const CLSID& clsid : {CLSID_VorpexEncrypt, CLSID_VorpexShare, CLSID_VorpexDecrypt}) {
        const auto handler = library.Handler(clsid);
        Expect(selection.GiveTo(handler) == S_OK);
        // The result counts the identifiers used, so an entry that was added gives 1, not S_OK.
        Expect(handler->QueryContextMenu(menu, 0, 1, 100, CMF_NORMAL) == 1);
    }
    DestroyMenu(menu);
}

// What any three handlers must ask of the platform: language, bitmap, paths and three menu items.
void BareRightClick(const Library& library, Selection& selection) {
    const HMENU menu = CreatePopupMenu();
    for (int handler = 0; handler < 3; ++handler) {
        GetUserDefaultLCID();
        const HANDLE bitmap = LoadImageW(library.Module(), MAKEINTRESOURCEW(IDB_MENU), IMAGE_BITMAP,
                                         0, 0, LR_DEFAULTSIZE | LR_LOADTRANSPARENT);
        WithDropList(selection, [](HDROP) {});

        wchar_t caption[] = L"Vorpex Encrypt";
        MENUITEMINFOW separator{};
        separator.cbSize = sizeof separator;
        // Copied while only the size is set, so that the entry takes over nothing of the
        // separator's mask or type.
        MENUITEMINFOW entry = separator;
        separator.fMask = MIIM_TYPE;
        separator.fType = MFT_SEPARATOR;
        entry.fMask = MIIM_FTYPE | MIIM_BITMAP | MIIM_STRING | MIIM_ID | MIIM_STATE;
        entry.dwTypeData = caption;
        entry.hbmpItem = static_cast<HBITMAP>(bitmap);
        // The && keeps the order, with the bitmap deleted last. DeleteObject fails on a null
        // handle, so a bitmap that did not load is caught here too.
        Expect(InsertMenuItemW(menu, 0, TRUE, &separator) &&
               InsertMenuItemW(menu, 1, TRUE, &entry) &&
               InsertMenuItemW(menu, 2, TRUE, &separator) && DeleteObject(bitmap));
    }
    DestroyMenu(menu);
}

} // namespace

int main() {
    const Library library;
    Selection few(SamplePaths(16));
    Selection many(SamplePaths(10'000));
    Selection most(SamplePaths(100'000));
    // Each reading gets a new handler, whose creation is part of the measured time.
    const auto read = [&](Selection& selection) {
        Expect(selection.GiveTo(library.Handler(CLSID_VorpexShare)) == S_OK);
    };

    Compare(
        "right-click on 16 files / bare platform calls", "<= 1.3", 2001,
        [&] { RightClick(library, few); }, [&] { BareRightClick(library, few); });
    // The platform's loop comes first here, so a higher ratio is better; in the other two
    // comparisons a lower one is.
    Compare(
        "DragQueryFileW loop / reading, 10,000 paths", ">= 100", 3,
        [&] { WithDropList(many, ReadItemByItem); }, [&] { read(many); });
    // For ten times the paths, linear growth gives about 10 and quadratic growth about 100, so 15
    // leaves room only for nearly linear reading.
    Compare(
        "reading 100,000 paths / 10,000 paths", "<= 15", 11, [&] { read(most); },
        [&] { read(many); });
}
