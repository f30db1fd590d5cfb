/*
 * Tests what QueryContextMenu does to a host's menu: when an entry is added, at which position,
 * with what identifier and bitmap, and what is left after a failure. The menu starts as Open and
 * Properties, and Layout joins its captions with slashes, showing a separator as "-". An entry
 * brings a separator on either side, yet the result is 1, because only the entry uses an
 * identifier.
 */
#include "tests/support/host.h"

namespace {

const std::wstring kUnchanged = L"Open/Properties";
const std::wstring kWithShare = L"Open/-/Vorpex Share/-/Properties";

MENUITEMINFOW ItemAt(const Menu& menu, UINT position) {
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_ID | MIIM_STATE | MIIM_BITMAP;
    // Ends the test if there is no item at the position, so callers get only filled structures.
    REQUIRE(GetMenuItemInfoW(menu.handle, position, TRUE, &item));
    return item;
}

} // namespace

TEST_CASE_FIXTURE(Host, "each entry is offered only when the selection holds a path for it") {
    // Encrypt needs a path without the .vpx ending, for which a folder will do; Decrypt needs one
    // with it, and Share takes either.
    const struct {
        Paths selection;
        bool encrypt, share, decrypt;
    } cases[] = {
        {{L"a.txt", L"folder"}, true, true, false},
        {{L"b.vpx"}, false, true, true},
        {{L"a.txt", L"b.vpx"}, true, true, true},
        {{}, false, false, false},
    };
    for (const auto& item : cases) {
        const auto check = [&](REFCLSID clsid, const std::wstring& caption, bool offered) {
            const auto handler = Handler(clsid);
            Selection(item.selection).GiveTo(handler);
            Menu menu;
            CHECK(menu.Ask(handler) == (offered ? 1 : 0));
            CHECK(menu.Layout() ==
                  (offered ? L"Open/-/" + caption + L"/-/Properties" : kUnchanged));
        };
        check(CLSID_VorpexEncrypt, L"Vorpex Encrypt", item.encrypt);
        check(CLSID_VorpexShare, L"Vorpex Share", item.share);
        check(CLSID_VorpexDecrypt, L"Vorpex Decrypt", item.decrypt);
    }
}

TEST_CASE_FIXTURE(Host, "the entry is enabled, takes the first identifier and shows the bitmap") {
    const auto handler = HandlerWith(CLSID_VorpexShare, {L"a"});
    Menu menu;
    // The last identifier, 499, lies below the first, 500, and the entry is still expected under
    // 500.
    CHECK(handler->QueryContextMenu(menu.handle, 1, 500, 499, CMF_EXPLORE) == 1);
    const MENUITEMINFOW item = ItemAt(menu, 2);
    CHECK(item.wID == 500);
    CHECK(item.fState == MFS_ENABLED);
    CHECK(GetObjectType(item.hbmpItem) == OBJ_BITMAP);
}

TEST_CASE_FIXTURE(Host, "the entry appears without a bitmap that failed to load") {
    const auto failing = REDIRECT(*this, LoadImageW, [](auto...) { return nullptr; });
    Menu menu;
    CHECK(menu.Ask(HandlerWith(CLSID_VorpexShare, {L"a"})) == 1);
    CHECK(menu.Layout() == kWithShare);
    CHECK(ItemAt(menu, 2).hbmpItem == nullptr);
}

TEST_CASE_FIXTURE(Host, "a host that only wants the default command gets no entry") {
    Menu menu;
    // S_OK is 0 here: no identifier was used.
    CHECK(menu.Ask(HandlerWith(CLSID_VorpexShare, {L"a"}), 1, CMF_DEFAULTONLY | CMF_EXPLORE) ==
          S_OK);
    CHECK(menu.Layout() == kUnchanged);
}

TEST_CASE_FIXTURE(Host, "the three items stay together at a position past the end") {
    Menu menu;
    // Counting on from UINT_MAX would wrap to 0 and 1 and put the second and third items at the
    // top of the menu.
    CHECK(menu.Ask(HandlerWith(CLSID_VorpexShare, {L"a"}), UINT_MAX) == 1);
    CHECK(menu.Layout() == L"Open/Properties/-/Vorpex Share/-");
}

TEST_CASE_FIXTURE(Host, "a failed insertion is reported and leaves the menu as it was") {
    const auto handler = HandlerWith(CLSID_VorpexShare, {L"a"});
    // The start of the menu, the gap between its two items, and a place past the end.
    for (const UINT position : {0, 1, 50}) {
        for (const DWORD error : {ERROR_NOT_ENOUGH_MEMORY, ERROR_SUCCESS}) {
            // The number of insertions that succeed before one fails, so each of the three fails
            // in turn.
            for (const int granted : {0, 1, 2}) {
                CAPTURE(position);
                CAPTURE(granted);
                int calls = 0;
                const auto failing = REDIRECT(*this, InsertMenuItemW, [&](auto... arguments) {
                    SetLastError(error);
                    // With granted at 1 the separator goes in and the entry fails; the separator
                    // must then be taken out again.
                    return calls++ == granted ? FALSE : InsertMenuItemW(arguments...);
                });
                Menu menu;
                // An error code of 0 must come back as E_FAIL, since a plain conversion would make
                // it S_OK.
                CHECK(menu.Ask(handler, position) == (error ? HRESULT_FROM_WIN32(error) : E_FAIL));
                CHECK(menu.Layout() == kUnchanged);
            }
        }
    }
}
