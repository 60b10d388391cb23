#pragma once
// The error box's text and caption, whatever shows the box. Texts are UTF-8.

#include <string>
#include <string_view>

// The message with a full stop appended when its last character's code is above that
// of "." (a letter, accented ones included, a digit, ":" or "?"); as it is otherwise,
// and when empty.
std::string ErrorBoxText(std::string_view message);

// What the box shows of a text: a text of more than 4,000 characters keeps its first and
// last 2,000 around " […] ", and a run of more than 64 characters without a blank gets an
// invisible break opportunity (U+200B) after every 64, so that the box stays narrower
// than the screen.
std::string ErrorBoxDisplayText(std::string_view text);

// What every error box shows for a raised message: ErrorBoxDisplayText(ErrorBoxText(message)).
std::string ErrorBoxShownText(std::string_view message);

// The application title: the program file's name after its last "/", cut before its
// first ".", every character after the first in lower case ("/usr/games/Puissance" and
// "PUISSANCE.X" give "Puissance").
std::string ApplicationTitleFromPath(std::string_view programPath);
