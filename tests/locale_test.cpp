// scripts/test runs this suite under several locales, and names the present one in TEST_LCID.

#include "tests/support/host.h"

#include <cstdlib>

namespace {

// Stops the test if the variable is missing or differs from the locale in force, since the
// expected texts are chosen by that locale.
LCID PresentLocale() {
    const char* expected = std::getenv("TEST_LCID");
    REQUIRE(expected);
    REQUIRE(GetUserDefaultLCID() == std::stoul(expected));
    return GetUserDefaultLCID();
}

} // namespace

TEST_SUITE_BEGIN("locale");

TEST_CASE_FIXTURE(RecordingHost, "texts and verbs are English under locale 1033, else Chinese") {
    const struct {
        CLSID clsid;
        std::wstring english, chinese, started;
    } kinds[] = {
        {CLSID_VorpexEncrypt, L"Vorpex Encrypt", L"Vorpex\u52A0\u5BC6", LR"(-f"a" -e" ")"},
        {CLSID_VorpexShare, L"Vorpex Share", L"Vorpex\u5BC6\u4EAB", LR"(-f"a|b.vpx" -s" ")"},
        {CLSID_VorpexDecrypt, L"Vorpex Decrypt", L"Vorpex\u89E3\u5BC6", LR"(-f"b.vpx" -d" ")"},
    };
    const bool english = PresentLocale() == 1033;
    for (const auto& kind : kinds) {
        const std::wstring& text = english ? kind.english : kind.chinese;
        const auto handler = HandlerWith(kind.clsid, {L"a", L"b.vpx"});

        Menu menu;
        menu.Ask(handler);
        // Position 2 comes after Open and the first separator. Only the Chinese caption starts
        // with an ampersand; the verb and the help text do not have it.
        CHECK(MenuCaption(menu.handle, 2) == (english ? text : L"&" + text));
        CHECK(CommandString(handler, GCS_VERBW) == text);
        CHECK(CommandString(handler, GCS_HELPTEXTW) == text);

        // Of all six verbs, only its own starts it.
        for (const auto& other : kinds) {
            for (const std::wstring& verb : {other.english, other.chinese}) {
                CAPTURE(verb);
                // Code page 936 can hold the Chinese verbs and is used under every locale. Just
                // one of the six matches the present text.
                CHECK(Invoke(handler, Narrow(verb, 936).c_str()) == (verb == text ? S_OK : E_FAIL));
            }
        }
        CHECK(Started() == kind.started);

        // The same kind's verb in the other language is refused as well.
        CHECK(InvokeEx(handler, nullptr, (english ? kind.chinese : kind.english).c_str()) ==
              E_FAIL);
        CHECK(InvokeEx(handler, nullptr, text.c_str()) == S_OK);
        CHECK(Started() == kind.started);
    }
}

TEST_CASE_FIXTURE(RecordingHost, "an 8-bit list is read whole, in the system's code page") {
    // The name has to survive conversion to 8 bits, so it is chosen to suit the locale's code
    // page.
    const std::wstring name = PresentLocale() == 2052 ? L"C:\\计划" : L"C:\\café";
    // More than 300 characters, so a buffer of MAX_PATH, which is 260, would cut it short.
    const std::wstring longPath = name + std::wstring(300, L'n') + L".vpx";
    const auto handler = Handler(CLSID_VorpexShare);
    CHECK(Selection(DropBlock({name, longPath}, false)).GiveTo(handler) == S_OK);
    CHECK(Picked(handler) == L"-f\"" + name + L"|" + longPath + L"\" -s\" \"");
}

TEST_SUITE_END();
