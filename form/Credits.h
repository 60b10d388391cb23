#pragma once
// The about window's credits: six lines, with the names set at build time (the CMake
// cache variables PUISSANCE_AUTHOR_NAME, PUISSANCE_AUTHOR_EMAIL, PUISSANCE_CONTRIBUTOR1..3).

#include <string>

std::string CreditsText();
