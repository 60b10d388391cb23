/*
 * Takes a window's painted pixels, reads and writes PNG files through WIC, and compares a picture
 * with its stored reference. ClientPicture copies the client area through a memory bitmap into a
 * TPicture, and CheckPicture sets that against what ReadPng loads. Pixels from both sources have
 * their top byte cleared, so plain equality decides the match. Reading and writing share one
 * imaging factory, made at its first use. A mismatch is written out as two pictures and reported
 * as one test failure, with the font described to help explain it.
 */
#include "Picture.h"

#include "Text.h"

#include <gtest/gtest.h>
#include <wincodec.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace {

// The system's imaging factory, COM started on this thread for it.
IWICImagingFactory* Factory()
{
    // The lambda runs on the first call only. A failed creation leaves null, which is kept too, so
    // ReadPng and WritePng both test the factory before using it.
    static IWICImagingFactory* const factory = [] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); // S_FALSE when already started
        IWICImagingFactory* made = nullptr;
        CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&made));
        return made;
    }();
    return factory;
}

// Releases a COM interface at the end of its scope.
template <typename T>
struct TReleased {
    T* Pointer = nullptr;
    ~TReleased()
    {
        if (Pointer)
            Pointer->Release();
    }
    // Lets &decoder and the like serve as the out parameter of a COM call. Use it only while
    // Pointer is null, because the call overwrites the pointer without releasing an earlier one.
    T** operator&() { return &Pointer; }
    T* operator->() const { return Pointer; }
    explicit operator bool() const { return Pointer != nullptr; }
};

// The picture in a PNG file; an empty picture when the file cannot be read.
TPicture ReadPng(const std::wstring& path)
{
    TPicture picture;
    IWICImagingFactory* factory = Factory();
    TReleased<IWICBitmapDecoder> decoder;
    TReleased<IWICBitmapFrameDecode> frame;
    TReleased<IWICFormatConverter> converter;
    UINT width = 0, height = 0;
    // The steps are chained with || so that the first failure stops the rest: each step uses the
    // object the one before it made. The picture returned is then still 0 x 0, which CheckPicture
    // takes as a missing reference.
    if (!factory
        || FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                     WICDecodeMetadataCacheOnDemand, &decoder))
        || FAILED(decoder->GetFrame(0, &frame)) || FAILED(factory->CreateFormatConverter(&converter))
        || FAILED(converter->Initialize(frame.Pointer, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                                        WICBitmapPaletteTypeCustom))
        || FAILED(converter->GetSize(&width, &height)))
        return picture;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    if (FAILED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size() * 4),
                                     reinterpret_cast<BYTE*>(pixels.data()))))
        return picture;
    // The fourth byte of 32bppBGR carries no colour and may hold anything; left in, it would make
    // equal colours compare as different.
    for (uint32_t& pixel : pixels)
        pixel &= 0x00FFFFFFu;
    picture.Width = static_cast<int>(width);
    picture.Height = static_cast<int>(height);
    picture.Pixels = std::move(pixels);
    return picture;
}

// Writes `picture` as a 24-bit PNG file, its folder made first; false on a failure.
bool WritePng(const TPicture& picture, const std::wstring& path)
{
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    IWICImagingFactory* factory = Factory();
    // Declared before the encoder so that it is released after it, since locals are destroyed in
    // reverse order.
    TReleased<IWICStream> stream;
    TReleased<IWICBitmapEncoder> encoder;
    TReleased<IWICBitmapFrameEncode> frame;
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    // SetPixelFormat may replace the requested format with the nearest one the encoder supports.
    // The comparison after it refuses that, because the rows below are laid out for three bytes
    // per pixel.
    if (!factory || FAILED(factory->CreateStream(&stream))
        || FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE))
        || FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder))
        || FAILED(encoder->Initialize(stream.Pointer, WICBitmapEncoderNoCache))
        || FAILED(encoder->CreateNewFrame(&frame, nullptr)) || FAILED(frame->Initialize(nullptr))
        || FAILED(frame->SetSize(static_cast<UINT>(picture.Width), static_cast<UINT>(picture.Height)))
        || FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat24bppBGR)
        return false;
    const UINT stride = static_cast<UINT>(picture.Width) * 3;
    std::vector<BYTE> rows(static_cast<size_t>(stride) * picture.Height);
    for (int y = 0; y < picture.Height; ++y) {
        for (int x = 0; x < picture.Width; ++x) {
            const uint32_t pixel = picture.At(x, y);
            // Rows follow each other without padding: in a picture 10 pixels wide the stride is
            // 30, and pixel (2, 1) starts at byte 36. Blue goes first, from the lowest byte of
            // 0x00RRGGBB.
            BYTE* bytes = &rows[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3];
            bytes[0] = static_cast<BYTE>(pixel);
            bytes[1] = static_cast<BYTE>(pixel >> 8);
            bytes[2] = static_cast<BYTE>(pixel >> 16);
        }
    }
    // The frame has to be committed before the encoder, which finishes the file.
    return SUCCEEDED(frame->WritePixels(static_cast<UINT>(picture.Height), stride, static_cast<UINT>(rows.size()),
                                        rows.data()))
           && SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

// Only the variable's presence is asked for, not its value: PUISSANCE_WRITE_REFERENCE=0 also
// writes the references.
bool WriteReference()
{
    return GetEnvironmentVariableW(L"PUISSANCE_WRITE_REFERENCE", nullptr, 0) > 0;
}

// The run without the host's fonts has references and pictures of its own.
std::wstring Subfolder()
{
    return HostFontsHidden() ? L"no-host-fonts/" : L"";
}

std::wstring ReferencePath(const std::string& name)
{
    return Wide(PUISSANCE_WIN_REFERENCE_DIR) + L"/" + Subfolder() + Wide(name) + L".png";
}

std::wstring OutputPath(const std::string& name)
{
    return Wide(PUISSANCE_WIN_PICTURE_OUTPUT_DIR) + L"/" + Subfolder() + Wide(name) + L".png";
}

std::string Colour(uint32_t pixel)
{
    // Room for "#", six digits and the closing zero, which is enough because the pixels' top byte
    // is clear.
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(pixel));
    return text;
}

// The reference faded, with the differing pixels in magenta.
TPicture DifferencePicture(const TPicture& actual, const TPicture& expected)
{
    TPicture picture;
    picture.Width = std::max(actual.Width, expected.Width);
    picture.Height = std::max(actual.Height, expected.Height);
    picture.Pixels.resize(static_cast<size_t>(picture.Width) * picture.Height);
    for (int y = 0; y < picture.Height; ++y) {
        for (int x = 0; x < picture.Width; ++x) {
            uint32_t& out = picture.Pixels[static_cast<size_t>(y) * picture.Width + x];
            // A pixel that only one picture has counts as different, so a change of size shows as
            // a magenta strip, and a missing reference gives magenta throughout.
            if (!actual.Valid(x, y) || !expected.Valid(x, y) || actual.At(x, y) != expected.At(x, y)) {
                out = 0xFF00FFu;
                continue;
            }
            const uint32_t pixel = expected.At(x, y);
            // Maps each channel from 0..255 to 192..255, so the copy stays pale: 0x008000 becomes
            // 0xC0E0C0, its green being 192 + 128 / 4 = 224.
            const auto faded = [pixel](int shift) { return (192u + ((pixel >> shift) & 0xFFu) / 4u) << shift; };
            out = faded(16) | faded(8) | faded(0);
        }
    }
    return picture;
}

} // namespace

bool HostFontsHidden()
{
    // Zeroed first, so that an unset variable reads as an empty text and gives false.
    wchar_t value[8] = {};
    GetEnvironmentVariableW(L"PUISSANCE_WINE_HOST_FONTS", value, 8);
    return lstrcmpW(value, L"none") == 0;
}

TPicture ClientPicture(HWND window)
{
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    // Hiding is counted by the system, so this call needs exactly one ShowCaret after the copy.
    HideCaret(nullptr);
    RECT client;
    GetClientRect(window, &client);
    TPicture picture;
    picture.Width = client.right;
    picture.Height = client.bottom;
    BITMAPINFO info = {};
    // The negative height asks for the top row first, as TPicture stores it. At 32 bits per pixel
    // rows need no padding, so the bits can be copied as one block.
    info.bmiHeader = {sizeof info.bmiHeader, picture.Width, -picture.Height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC source = GetDC(window);
    HDC dc = CreateCompatibleDC(source);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    BitBlt(dc, 0, 0, picture.Width, picture.Height, source, 0, 0, SRCCOPY);
    // GDI may batch its drawing; the bits can be read directly only once the BitBlt has been
    // carried out.
    GdiFlush();
    const auto* pixels = static_cast<const uint32_t*>(bits);
    picture.Pixels.assign(pixels, pixels + static_cast<size_t>(picture.Width) * picture.Height);
    for (uint32_t& pixel : picture.Pixels)
        pixel &= 0x00FFFFFFu;
    // The bitmap must leave the device context before it is deleted. Its bits go with it, which is
    // why the pixels were copied out above.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(window, source);
    ShowCaret(nullptr);
    return picture;
}

std::string FontDescription(HFONT font)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    DeleteDC(dc);
    // The face is the one the system selected, which may not be the one asked for. Height less
    // internal leading is the em size: 13 - 2 gives "11 px".
    return Utf8(face) + ", " + std::to_string(metrics.tmHeight - metrics.tmInternalLeading) + " px";
}

void CheckPicture(const std::string& name, const TPicture& picture, HFONT font)
{
    SCOPED_TRACE(name);
    const std::wstring referencePath = ReferencePath(name);
    if (WriteReference()) {
        ASSERT_TRUE(WritePng(picture, referencePath)) << Utf8(referencePath);
        GTEST_SKIP() << "reference written: " << Utf8(referencePath);
    }
    const TPicture reference = ReadPng(referencePath);
    const std::wstring actualPath = OutputPath(name + "-actual");
    const std::wstring differencePath = OutputPath(name + "-difference");
    // The width test keeps an empty picture from matching a reference that could not be read.
    if (reference.Width > 0 && picture == reference) {
        // No picture of an earlier failure left to mislead.
        DeleteFileW(actualPath.c_str());
        DeleteFileW(differencePath.c_str());
        return;
    }
    WritePng(picture, actualPath);
    WritePng(DifferencePicture(picture, reference), differencePath);
    std::ostringstream report;
    if (reference.Width == 0) {
        report << "no reference picture " << Utf8(referencePath) << " (PUISSANCE_WRITE_REFERENCE=1 writes it)";
    } else {
        int count = 0, firstX = 0, firstY = 0;
        // Starts inside out, so the first differing pixel sets all four sides. The scan goes row
        // by row: with differences at (5, 2) and (3, 4), the first is (5, 2) and the box is x
        // 3..5, y 2..4, both ends included.
        RECT box = {INT_MAX, INT_MAX, -1, -1};
        for (int y = 0; y < std::max(picture.Height, reference.Height); ++y) {
            for (int x = 0; x < std::max(picture.Width, reference.Width); ++x) {
                if (picture.Valid(x, y) && reference.Valid(x, y) && picture.At(x, y) == reference.At(x, y))
                    continue;
                if (count++ == 0)
                    firstX = x, firstY = y;
                box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x),
                       std::max<LONG>(box.bottom, y)};
            }
        }
        report << count << " pixels differ from " << Utf8(referencePath) << "\n  first at (" << firstX << ", " << firstY
               << ")";
        // Where the sizes differ, the first pixel may lie outside one picture and have no colour
        // to read there.
        if (picture.Valid(firstX, firstY) && reference.Valid(firstX, firstY))
            report << ": " << Colour(picture.At(firstX, firstY)) << " instead of "
                   << Colour(reference.At(firstX, firstY));
        report << "\n  all within x " << box.left << ".." << box.right << ", y " << box.top << ".." << box.bottom;
        if (picture.Width != reference.Width || picture.Height != reference.Height)
            report << "\n  size " << picture.Width << " x " << picture.Height << ", reference " << reference.Width
                   << " x " << reference.Height;
    }
    report << "\n  window font: " << FontDescription(font) << "\n  picture taken: " << Utf8(actualPath)
           << "\n  difference: " << Utf8(differencePath);
    ADD_FAILURE() << report.str();
}
