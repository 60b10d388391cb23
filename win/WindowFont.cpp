#include "WindowFont.h"

#include "Controls.h"
#include "Resources.h"
#include "Text.h"

#include <cwchar>
#include <string>

namespace {

// The layout's face, as the system names it.
const std::wstring& FaceName()
{
    static const std::wstring name = Wide(FontFace);
    return name;
}

// Loads the resource's face into the process once; false without the resource.
bool LoadFontResource()
{
    // A failed load is remembered too: later calls return false without retrying.
    static const bool loaded = [] {
        HMODULE module = GetModuleHandleW(nullptr);
        HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(IDR_WINDOW_FONT), MAKEINTRESOURCEW(10)); // RT_RCDATA
        if (!resource)
            return false;
        HGLOBAL data = LoadResource(module, resource);
        const DWORD size = SizeofResource(module, resource);
        void* bytes = data ? LockResource(data) : nullptr;
        if (!bytes || size == 0)
            return false;
        DWORD fonts = 0;
        return AddFontMemResourceEx(bytes, size, nullptr, &fonts) != nullptr && fonts > 0;
    }();
    return loaded;
}

// Whether the system gives the face asked for, not a substitute.
bool HasFace(HFONT font)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return FaceName() == face;
}

} // namespace

bool WindowFontResourceLoaded()
{
    return LoadFontResource();
}

HFONT CreateWindowFont(UINT dpi)
{
    LoadFontResource();
    LOGFONTW font = {};
    font.lfHeight = -Scale(FontPixelSize, dpi);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_TT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    static_assert(sizeof FontFace <= LF_FACESIZE, "the face's name fits LOGFONTW's");
    std::wcscpy(font.lfFaceName, FaceName().c_str());
    HFONT made = CreateFontIndirectW(&font);
    if (made && HasFace(made))
        return made;
    if (made)
        DeleteObject(made);
    // The default GUI font's face at the layout's size.
    LOGFONTW fallback = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof fallback, &fallback);
    fallback.lfHeight = font.lfHeight;
    fallback.lfWidth = 0;
    fallback.lfQuality = font.lfQuality;
    return CreateFontIndirectW(&fallback);
}
