/*
 * Draws a percentage bar as a window class that needs no C++ object: the percentage, the colour
 * and the font live in the window's extra words. The setters change a word and invalidate, and the
 * next WM_PAINT reads the words back. Paint builds the picture off screen, draws the text into a
 * second picture used as a mask, inverts the pixels the text covers and copies the result out in
 * one step. The font word holds a copy the gauge owns, replaced on WM_SETFONT and deleted at
 * WM_NCDESTROY.
 */
#include "Gauges.h"

#include "Accessibility.h"

#include "Controls.h"
#include "Form.h"
#include "Text.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// The window's extra words.
constexpr int PercentIndex = 0;
constexpr int ColorIndex = 1;
constexpr int FontIndex = 2; // the aliased copy of the font the window was given
constexpr int ExtraWords = 3;

LONG_PTR Word(HWND gauge, int index)
{
    // The offset is in bytes: with 8-byte words, index 2 is at 16. Windows zeroes the extra bytes,
    // so a new gauge stands at 0 percent, with colour 0 and no font.
    return GetWindowLongPtrW(gauge, index * static_cast<int>(sizeof(LONG_PTR)));
}

void SetWord(HWND gauge, int index, LONG_PTR value)
{
    SetWindowLongPtrW(gauge, index * static_cast<int>(sizeof(LONG_PTR)), value);
}

// An aliased copy of `font`.
HFONT AliasedCopy(HFONT font)
{
    LOGFONTW description = {};
    // A null font, or one that cannot be described, is replaced by the stock GUI font, so that the
    // copy still has a description to start from.
    if (!font || !GetObjectW(font, sizeof description, &description))
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof description, &description);
    description.lfQuality = NONANTIALIASED_QUALITY;
    return CreateFontIndirectW(&description);
}

// A top-down 32-bit picture of `width` × `height` selected into a new memory DC.
struct TPicture {
    HDC Dc = nullptr;
    HBITMAP Bitmap = nullptr;
    HGDIOBJ Old = nullptr;
    uint32_t* Pixels = nullptr;

    TPicture(HDC reference, int width, int height)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // The negative height puts the top row first, and 32-bit rows need no padding, so pixel
        // (x, y) is at Pixels[y * width + x].
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        Bitmap = CreateDIBSection(reference, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        Dc = CreateCompatibleDC(reference);
        Pixels = static_cast<uint32_t*>(bits);
        if (Bitmap && Dc)
            Old = SelectObject(Dc, Bitmap);
    }
    ~TPicture()
    {
        // A bitmap cannot be deleted while it is selected into a DC, hence the order: the old one
        // back, the DC deleted, then the bitmap.
        if (Dc) {
            if (Old)
                SelectObject(Dc, Old);
            DeleteDC(Dc);
        }
        if (Bitmap)
            DeleteObject(Bitmap);
    }
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;
    bool Valid() const { return Dc && Bitmap && Pixels; }
};

void Fill(HDC dc, const RECT& rect, COLORREF color)
{
    SetBkColor(dc, color);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

void Paint(HWND gauge, HDC target)
{
    RECT client;
    GetClientRect(gauge, &client);
    const int width = client.right, height = client.bottom;
    if (width <= 0 || height <= 0)
        return;
    TPicture image(target, width, height);
    TPicture mask(target, width, height);
    if (!image.Valid() || !mask.Valid())
        return;
    const UINT dpi = GetDpiForWindow(gauge);
    const int frame = GaugeFrameWidth((dpi ? dpi : 96) / 96.0);
    const int percent = static_cast<int>(Word(gauge, PercentIndex));
    Fill(image.Dc, client, ColorRef(GaugeFrameColor));
    const RECT inner = {frame, frame, width - frame, height - frame};
    // A gauge no larger than its two frame sides has no inside: with a frame of 1 and a height of
    // 2, inner runs from 1 to 1. Only the frame colour is shown.
    if (inner.right <= inner.left || inner.bottom <= inner.top) {
        BitBlt(target, 0, 0, width, height, image.Dc, 0, 0, SRCCOPY);
        return;
    }
    Fill(image.Dc, inner, ColorRef(GaugeBackColor));
    const int filled = GaugeFilledWidth(inner.right - inner.left, percent);
    if (filled > 0) {
        const RECT bar = {inner.left, inner.top, inner.left + filled, inner.bottom};
        Fill(image.Dc, bar, static_cast<COLORREF>(Word(gauge, ColorIndex)));
    }

    // The text in white on black in the mask, aliased: a pixel is covered or not.
    Fill(mask.Dc, client, RGB(0, 0, 0));
    HGDIOBJ oldFont = SelectObject(mask.Dc, reinterpret_cast<HFONT>(Word(gauge, FontIndex)));
    SetBkMode(mask.Dc, TRANSPARENT);
    SetTextColor(mask.Dc, RGB(255, 255, 255));
    std::wstring text = Wide(GaugeText(percent));
    RECT whole = client;
    DrawTextW(mask.Dc, text.c_str(), static_cast<int>(text.size()), &whole,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(mask.Dc, oldFont);
    // GDI may hold drawing calls back in a batch; they must reach the bitmaps before the loop
    // reads and writes the pixels directly.
    GdiFlush();
    for (int y = inner.top; y < inner.bottom; ++y) {
        const uint32_t* glyph = mask.Pixels + static_cast<size_t>(y) * width;
        uint32_t* pixel = image.Pixels + static_cast<size_t>(y) * width;
        for (int x = inner.left; x < inner.right; ++x) {
            // The top byte carries no colour and is left out of the test and the inversion. A
            // covered pixel 0x00FF8000 becomes 0x00007FFF; the loop stays inside inner, so the
            // text never alters the frame.
            if ((glyph[x] & 0x00FFFFFFu) != 0)
                pixel[x] ^= 0x00FFFFFFu;
        }
    }
    BitBlt(target, 0, 0, width, height, image.Dc, 0, 0, SRCCOPY);
}

LRESULT CALLBACK GaugeProc(HWND gauge, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(gauge, &paint);
        Paint(gauge, dc);
        EndPaint(gauge, &paint);
        return 0;
    }
    case WM_PRINTCLIENT: Paint(gauge, reinterpret_cast<HDC>(wParam)); return 0;
    case WM_ERASEBKGND: return 1; // the paint covers every pixel
    case WM_GETOBJECT: AccessibilityAsked(); break;
    case WM_SETFONT: {
        // The sender keeps its own font: only the gauge's previous copy is deleted here, so the
        // form can delete its font once this returns.
        if (HFONT old = reinterpret_cast<HFONT>(Word(gauge, FontIndex)))
            DeleteObject(old);
        SetWord(gauge, FontIndex, reinterpret_cast<LONG_PTR>(AliasedCopy(reinterpret_cast<HFONT>(wParam))));
        if (LOWORD(lParam))
            InvalidateRect(gauge, nullptr, FALSE);
        return 0;
    }
    case WM_NCDESTROY:
        if (HFONT old = reinterpret_cast<HFONT>(Word(gauge, FontIndex)))
            DeleteObject(old);
        SetWord(gauge, FontIndex, 0);
        break;
    default: break;
    }
    return DefWindowProcW(gauge, message, wParam, lParam);
}

} // namespace

const wchar_t* GaugeClassName()
{
    static const wchar_t* const name = [] {
        WNDCLASSEXW gaugeClass = {};
        gaugeClass.cbSize = sizeof gaugeClass;
        gaugeClass.lpfnWndProc = GaugeProc;
        gaugeClass.cbWndExtra = ExtraWords * static_cast<int>(sizeof(LONG_PTR));
        gaugeClass.hInstance = GetModuleHandleW(nullptr);
        gaugeClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
        gaugeClass.lpszClassName = L"PuissanceGauge";
        RegisterClassExW(&gaugeClass);
        return L"PuissanceGauge";
    }();
    return name;
}

void SetGaugeColor(HWND gauge, COLORREF color)
{
    if (static_cast<COLORREF>(Word(gauge, ColorIndex)) == color)
        return;
    SetWord(gauge, ColorIndex, static_cast<LONG_PTR>(color));
    InvalidateRect(gauge, nullptr, FALSE);
}

void SetGaugePercent(HWND gauge, int percent)
{
    // Clamping comes before the comparison, so 130 on a gauge already at 100 changes nothing and
    // causes no repaint.
    percent = std::clamp(percent, 0, 100);
    if (Word(gauge, PercentIndex) == percent)
        return;
    SetWord(gauge, PercentIndex, percent);
    InvalidateRect(gauge, nullptr, FALSE);
}

int GaugePercent(HWND gauge)
{
    return static_cast<int>(Word(gauge, PercentIndex));
}
