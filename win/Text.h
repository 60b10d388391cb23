#pragma once
// UTF-8, the model's texts, and UTF-16, the Win32 API's.

#include <string>
#include <string_view>

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);
