/*
 * Lets doctest print wide strings in failed assertions, as UTF-8.
 */
#pragma once

#include "tools/windows_text.h"

#include <doctest/doctest.h>

template <>
struct doctest::StringMaker<std::wstring> {
    static String convert(const std::wstring& text) { return Narrow(text).c_str(); }
};
