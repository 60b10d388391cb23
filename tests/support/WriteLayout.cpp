// Writes controls.json for the scripts that drive the desktop program, as the web build
// writes it for the page's tests (web/export_layout.mjs): both windows' rows and the main
// window's opening state (LayoutJson), the application title taken from the program's
// file name, and, which only the desktop program has, the point of the screen where the
// main window opens.
//   WriteLayout PROGRAM OUTPUT

#include "Controls.h"
#include "ErrorText.h"
#include "PageData.h"

#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: WriteLayout PROGRAM OUTPUT\n";
        return 2;
    }
    std::string json = LayoutJson(ApplicationTitleFromPath(argv[1]));
    json.pop_back(); // the layout's closing brace
    json += ",\"screenPlace\":{\"left\":" + std::to_string(MainWindow.Left)
            + ",\"top\":" + std::to_string(MainWindow.Top) + "}}\n";
    std::ofstream out(argv[2], std::ios::binary);
    out << json;
    return out.flush() ? 0 : 1;
}
