// The window font comes from the program itself (its resource, loaded privately), not
// from the system: in the run without the host's fonts (PUISSANCE_WINE_HOST_FONTS=none,
// scripts/wine-run.sh), wine finds no DejaVu face, and the windows still get the face
// the program carries, with the same captions' measures and the same pictures.
#include "ViewFixture.h"

#include "Picture.h"
#include "WindowFont.h"

#include <set>

namespace {

// The families of DejaVu faces the system offers to every program.
std::set<std::wstring> SystemDejaVuFamilies()
{
    std::set<std::wstring> families;
    HDC dc = GetDC(nullptr);
    LOGFONTW wanted = {};
    wanted.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(
        dc, &wanted,
        [](const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM found) -> int {
            const std::wstring family = font->lfFaceName;
            if (family.rfind(L"DejaVu", 0) == 0)
                reinterpret_cast<std::set<std::wstring>*>(found)->insert(family);
            return 1;
        },
        reinterpret_cast<LPARAM>(&families), 0);
    ReleaseDC(nullptr, dc);
    return families;
}

// No windows: the process starts with no font of the program's loaded.
class WindowFontTest : public ViewTest {
protected:
    void SetUp() override {}
    void TearDown() override {}
};

TEST_F(WindowFontTest, TheWindowsFaceIsTheOneTheProgramCarries)
{
    // Alone in its process, so that the families are read before the program's face is
    // loaded into it.
    if (!InOwnProcess())
        return RunInOwnProcess();
    const std::set<std::wstring> families = SystemDejaVuFamilies();
    if (HostFontsHidden())
        EXPECT_EQ(families, std::set<std::wstring>{}) << "the run without the host's fonts finds some";
    else
        EXPECT_TRUE(families.count(L"DejaVu Sans")) << "the host's DejaVu faces, through fontconfig";
    HFONT font = CreateWindowFont(96);
    EXPECT_TRUE(WindowFontResourceLoaded());
    EXPECT_EQ(FontDescription(font), "DejaVu Sans Condensed, " + std::to_string(FontPixelSize) + " px");
    DeleteObject(font);
}

} // namespace
