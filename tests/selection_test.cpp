/*
 * Hands drop lists to the handlers and reads what they made of them from the command line of the
 * recorded start. Encrypt passes on the paths that are not yet encrypted, Decrypt the encrypted
 * ones and Share both, joined by a bar. The later tests break the list, the data object or the
 * memory supply, and then start the handler again to see that its earlier selection is intact.
 */
#include "tests/support/host.h"

TEST_CASE_FIXTURE(RecordingHost, "a path is encrypted when its last dot is followed by just vpx") {
    const std::wstring longName = L"C:\\" + std::wstring(300, L'n');
    // Only the text after the last dot of the whole path counts. In C:\a.vpx\notes that is
    // "vpx\notes", so the path is plain. Case is ignored, but full-width letters are no match.
    const struct {
        std::wstring path;
        bool encrypted;
    } cases[] = {
        {L"C:\\d\\a.vpx", true},      {L"C:\\d\\a.txt.VpX", true}, {L"C:\\d\\.vpx", true},
        {longName + L".vpx", true},   {longName + L".txt", false}, {L"C:\\d\\a.vpx.bak", false},
        {L"C:\\a.vpx\\notes", false}, {L"C:\\d\\a.vpxx", false},   {L"C:\\d\\a.vp", false},
        {L"C:\\d\\a.", false},        {L"C:\\d\\a.ｖｐｘ", false}, {L"vpx", false},
    };
    for (const auto& item : cases) {
        const std::wstring whole = L"-f\"" + item.path + L"\"";
        const std::wstring none = L"-f\"\"";
        CHECK(Picked(HandlerWith(CLSID_VorpexEncrypt, {item.path})) ==
              (item.encrypted ? none : whole) + L" -e\" \"");
        CHECK(Picked(HandlerWith(CLSID_VorpexDecrypt, {item.path})) ==
              (item.encrypted ? whole : none) + L" -d\" \"");
    }
}

TEST_CASE_FIXTURE(RecordingHost, "further selections are appended, and an empty one adds nothing") {
    const auto handler = Handler(CLSID_VorpexEncrypt);
    // An empty list fails only while the handler holds nothing; once it has paths, the same list
    // succeeds and changes nothing.
    CHECK(Selection(Paths{}).GiveTo(handler) == E_FAIL);
    CHECK(Selection({L"b", L"x.vpx", L"a"}).GiveTo(handler) == S_OK);
    CHECK(Selection(Paths{}).GiveTo(handler) == S_OK);
    CHECK(Selection(DropBlock({}, false)).GiveTo(handler) == S_OK);

    Selection again({L"b"});
    again.getDataResult = S_FALSE;
    CHECK(again.GiveTo(handler) == S_OK);
    CHECK(again.IsUnlockedAndReleased());
    CHECK(Picked(handler) == LR"(-f"b|a|b" -e" ")");
}

TEST_CASE_FIXTURE(RecordingHost, "a wide list is read in one pass, from wherever it starts") {
    Paths paths;
    std::wstring joined;
    for (int i = 0; i < 30'000; ++i) {
        paths.push_back(L"C:\\" + std::to_wstring(i));
        joined += (i > 0 ? L"|" : L"") + paths.back();
    }
    DropBlock block(paths);
    block.bytes.insert(sizeof(DROPFILES), "gap");
    // The list now starts at byte 20 + 3 = 23, so its wide characters lie at odd offsets and the
    // reader must go by pFiles, not by the size of the header.
    block.Header().pFiles += 3;

    const auto refused = REDIRECT(*this, DragQueryFileW, [](auto...) { return 0U; });
    const auto handler = Handler(CLSID_VorpexShare);
    CHECK(Selection(block).GiveTo(handler) == S_OK);
    CHECK((Picked(handler) == L"-f\"" + joined + L"\" -s\" \""));
}

TEST_CASE_FIXTURE(RecordingHost, "a selection that cannot be read fails and changes nothing") {
    const auto handler = HandlerWith(CLSID_VorpexShare, {L"kept"});
    const Paths paths{L"C:\\first", L"C:\\second"};
    const auto checkRefused = [&](const DropBlock& block, HRESULT getDataResult = S_OK) {
        Selection selection(block);
        selection.getDataResult = getDataResult;
        CHECK(selection.GiveTo(handler) == E_FAIL);
        CHECK(selection.IsUnlockedAndReleased());
    };

    SUBCASE("no data object") {
        ComPtr<IShellExtInit> init;
        handler.As(&init);
        CHECK(init->Initialize(nullptr, nullptr, nullptr) == E_INVALIDARG);
    }
    SUBCASE("no drop list") {
        checkRefused(DropBlock(paths), DV_E_FORMATETC);
    }
    SUBCASE("a block that cannot be locked") {
        const auto failing = REDIRECT(*this, GlobalLock, [](HGLOBAL) { return nullptr; });
        checkRefused(DropBlock(paths));
    }
    SUBCASE("a list that starts in the header or outside the block") {
        DropBlock block(paths);
        const auto size = static_cast<DWORD>(block.bytes.size());
        // These are the header itself, the end of the block, a place beyond it, and an offset that
        // wraps to 0 in 32 bits when 2 is added.
        for (const DWORD start : {0UL, size, size + 2, 0xFFFFFFFEUL}) {
            CAPTURE(start);
            block.Header().pFiles = start;
            checkRefused(block);
        }
    }
    SUBCASE("a block cut short at any byte") {
        for (const bool wide : {true, false}) {
            // Drops one byte per round, so the first round lacks just the last byte of the closing
            // terminator and the last round has a single byte left.
            for (DropBlock block(paths, wide); block.bytes.size() > 1;) {
                block.bytes.pop_back();
                CAPTURE(wide);
                CAPTURE(block.bytes.size());
                checkRefused(block);
            }
        }
    }
    SUBCASE("an 8-bit item that the shell cannot read") {
        const auto failing =
            REDIRECT(*this, DragQueryFileW, [](HDROP drop, UINT index, auto... buffer) {
                return index == 1 ? 0 : DragQueryFileW(drop, index, buffer...);
            });
        checkRefused(DropBlock(paths, false));
    }

    CHECK(Picked(handler) == LR"(-f"kept" -s" ")");
}

TEST_CASE_FIXTURE(RecordingHost, "memory running out at any point of a reading changes nothing") {
    Selection selection({L"C:\\docs\\plain.txt", L"C:\\docs\\secret.vpx", L"C:\\docs\\more.text"});
    for (int granted = 0;; ++granted) {
        CAPTURE(granted);
        const auto handler = HandlerWith(CLSID_VorpexShare, {L"a", L"b.vpx"});
        // The lambda ends the shortage before the checks and starts below, which need memory
        // themselves. Each round grants one allocation more, until the reading succeeds.
        const HRESULT hr = [&] {
            const ExhaustedHeap heap(*this, granted);
            return selection.GiveTo(handler);
        }();
        CHECK(selection.IsUnlockedAndReleased());
        if (hr == S_OK) {
            CHECK(granted > 0);
            break;
        }
        REQUIRE(hr == E_OUTOFMEMORY);
        // The verb decides the operation, whatever class the handler was made for, so one handler
        // can show both of its lists. The recorder joins the three command lines without a
        // separator.
        for (const PCWSTR verb : {L"Vorpex Share", L"Vorpex Encrypt", L"Vorpex Decrypt"}) {
            InvokeEx(handler, nullptr, verb);
        }
        CHECK(Started() == LR"(-f"a|b.vpx" -s" "-f"a" -e" "-f"b.vpx" -d" ")");
    }
}
